#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Every PNG of a folder packed into one sheet, so that a screen's icons draw in one batch:
// square cells in rows, each icon scaled into its cell, found by its file's name without the
// extension. The icons are drawn in white to be tinted, so the sheet keeps one coverage byte a
// pixel: alpha times brightness, which turns an icon's darker details into see-through ones.
class IconSheet {
public:
    struct Cell {
        float u0, v0, u1, v1;  // v from the top row
    };
    static constexpr int kCell = 128;
    static constexpr int kColumns = 8;

    // Unreadable files are logged and left out; a missing folder gives an empty sheet.
    [[nodiscard]] static IconSheet load(const std::filesystem::path& folder);

    [[nodiscard]] std::optional<Cell> find(std::string_view name) const;
    [[nodiscard]] bool empty() const { return cells_.empty(); }
    [[nodiscard]] int width() const { return kCell * kColumns; }
    [[nodiscard]] int height() const { return height_; }
    // The coverage, `width()` x `height()` from the top row; taken once, by the upload.
    [[nodiscard]] std::vector<std::uint8_t> take_coverage() { return std::move(coverage_); }

private:
    int height_ = 0;
    std::vector<std::uint8_t> coverage_;
    std::map<std::string, Cell, std::less<>> cells_;
};

}  // namespace pc
