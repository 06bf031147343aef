// .RIP files: loading a file into the scene's list of nodes, and saving the scene packed
// to the configured line length with its clearing prefix and end mark.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "scene/scene.h"

namespace qm {

// ClearFlags of a save.
constexpr uint8_t kClearTextWindow = 1;
constexpr uint8_t kClearGraphics = 2;
constexpr uint8_t kClearMouseFields = 4;

// Replaces the scene with the file's commands and plain-text lines. False (the scene
// unchanged) when the file cannot be read, with the reason in *error ("Is a directory").
bool LoadScene(Scene& scene, const std::string& path, std::string* error = nullptr);
// The same from bytes in memory.
void LoadSceneFromBytes(Scene& scene, std::span<const uint8_t> bytes);

// The bytes a save writes, for a maximum line length of 39 to 200.
std::string SceneFileBytes(Scene& scene, uint8_t clearFlags, int maxLineLength);

// Saves the scene. The file is written beside the target under a temporary name and
// put in its place only when every byte was written and the file closed; on failure the
// old file is left as it was, the temporary file removed, and false returned with the
// reason in *error.
bool SaveScene(Scene& scene, const std::string& path, uint8_t clearFlags, int maxLineLength,
               std::string* error = nullptr);

}  // namespace qm
