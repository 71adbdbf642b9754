#pragma once

#include "platform/texture.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Every PNG of a folder packed into one texture, so that a screen's icons draw in one batch:
// square cells in rows, each icon scaled into its cell, found by its file's name without the
// extension.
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
    [[nodiscard]] const TexturePtr& texture() const { return texture_; }
    [[nodiscard]] bool empty() const { return cells_.empty(); }
    // Frees the packed pixels once the renderer holds them; the cells stay.
    void drop_pixels() { std::vector<std::uint8_t>().swap(texture_->rgba); }

private:
    TexturePtr texture_ = std::make_shared<Texture>();
    std::map<std::string, Cell, std::less<>> cells_;
};

}  // namespace pc
