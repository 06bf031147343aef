// Checks of what the editor's dialogs wrote: text in the 8 x 8 font compared pixel for
// pixel with the same text drawn on a fresh device, and a scratch directory that is the
// current directory while a test runs.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/graphics_device.h"

namespace qm::test {

// Whether the cells from (x, y) show text in colour fg on bg, exactly.
inline bool ShowsText(const GraphicsDevice& g, int page, int x, int y, std::string_view text, int fg, int bg) {
    GraphicsDevice ref;
    ref.InitGraph();
    const int x2 = x + 8 * static_cast<int>(text.size()) - 1;
    ref.SetFillStyle(SolidFill, bg);
    ref.Bar(x, y, x2, y + 7);
    ref.SetColor(fg);
    ref.SetTextStyle(DefaultFont, HorizDir, 1);
    ref.OutTextXY(x, y, text);
    for (int yy = y; yy <= y + 7; ++yy)
        for (int xx = x; xx <= x2; ++xx)
            if (ref.PixelAt(0, xx, yy) != g.PixelAt(page, xx, yy)) return false;
    return true;
}

// A scratch directory, the current directory while the object lives.
class ScratchDir {
public:
    ScratchDir() : old_(std::filesystem::current_path()) {
        dir_ = std::filesystem::temp_directory_path() /
               ("qm-editor-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    void Write(const std::string& name, std::string_view bytes) const {
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path old_, dir_;
    static inline int n_ = 0;
};

}  // namespace qm::test
