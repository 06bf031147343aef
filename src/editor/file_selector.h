// The file selector: a grey panel on the menu screen with the list of the files that match
// the file pattern (in the current directory unless the pattern names another), the
// filename, pattern and path fields, and in save mode the three clearing options of the
// written file. The name typed or picked is returned as the user left it, without a
// directory; the caller completes and checks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct Context;

constexpr int kLoadMode = 0, kSaveMode = 1;
constexpr size_t kMaxListing = 1000;  // names beyond these are not listed
constexpr int kListRows = 11;         // names shown at once

// The names the selector lists for a pattern: ordinary files only, at most 1000 in the
// order the search reports them, then sorted by character code; a name without an
// extension gets a trailing "." so that loading it adds none.
std::vector<std::string> ReadListing(const std::string& pattern);

// The y of the scroll thumb for the first name shown (from 1) of count names (count > 11).
int ThumbY(size_t top, size_t count);

// Opens the selector in load or save mode. name is the result, empty when the user
// cancelled; options receives the save options (bits of the clearing flags) in save mode
// only. Called with the pointer hidden; returns with it hidden.
void ChooseFile(Context& ctx, int mode, std::string& name, uint8_t& options);

}  // namespace qm
