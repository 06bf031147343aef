// Icon files (.ICN): an image block stored as it is, the header words width - 1 and
// height - 1, then the planar rows. "1W" writes the clipboard to one, "1I" draws one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct Context;

// Readers take at most this many bytes of a file.
constexpr size_t kIconFileCap = 65519;

// The bytes of an icon file, at most kIconFileCap of them; nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> ReadIconFile(const std::string& path);

// The width - 1 and height - 1 of a block (its first two words); false when it is
// shorter than four bytes.
bool IconDimensions(const std::vector<uint8_t>& block, uint16_t& widthMinusOne, uint16_t& heightMinusOne);

// Where an icon file named in a scene is: the program's directory first, then the icon
// directory of the configuration (an empty one meaning the current directory); ".icn"
// appended when the name has no extension; names matched without regard to case.
// nullopt when neither place holds it.
std::optional<std::string> FindIconFile(const Context& ctx, const std::string& name);

// Whether a name taken from a scene is a bare file name: no directory part, no drive,
// not "." or "..", not empty. Scenes come from strangers; only such names are used.
bool IsBareFileName(const std::string& name);

// Whether a name ends in ".icn", in any case: the only files a scene's "1W" may write.
bool HasIconExtension(const std::string& name);

void WriteIconCommand(Context& ctx);  // "1W"
void LoadIconCommand(Context& ctx);   // "1I"

}  // namespace qm
