#include "backends/gl/icon_sheet.hpp"

#include "backends/stb/stb_image_decoder.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace pc {

IconSheet IconSheet::load(const std::filesystem::path& folder) {
    IconSheet sheet;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    if (files.empty()) {
        log_warning("renderer: no icons in {}; controls show their captions only", folder.string());
        return sheet;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, TexturePtr>> icons;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        std::string error;
        TexturePtr t = decode_image(bytes, error);
        if (!t) {
            log_warning("renderer: icon {} not read: {}", f.string(), error);
            continue;
        }
        icons.emplace_back(f.stem().string(), std::move(t));
    }
    const int count = static_cast<int>(icons.size());
    const int rows = (count + kColumns - 1) / kColumns;
    Texture& out = *sheet.texture_;
    out.width = kCell * kColumns;
    out.height = kCell * std::max(rows, 1);
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    out.version = 1;
    for (int i = 0; i < count; ++i) {
        const Texture& src = *icons[static_cast<std::size_t>(i)].second;
        const int cx = (i % kColumns) * kCell, cy = (i / kColumns) * kCell;
        // Nearest sampling into the cell: the icons are drawn at the cell's size.
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const int sx = x * src.width / kCell, sy = y * src.height / kCell;
                const auto* from = &src.rgba[(static_cast<std::size_t>(sy) * src.width + sx) * 4];
                auto* to = &out.rgba[(static_cast<std::size_t>(cy + y) * out.width + cx + x) * 4];
                std::copy(from, from + 4, to);
            }
        const auto w = static_cast<float>(out.width), h = static_cast<float>(out.height);
        sheet.cells_[icons[static_cast<std::size_t>(i)].first] = {
            static_cast<float>(cx) / w, static_cast<float>(cy) / h, static_cast<float>(cx + kCell) / w,
            static_cast<float>(cy + kCell) / h};
    }
    return sheet;
}

std::optional<IconSheet::Cell> IconSheet::find(std::string_view name) const {
    auto it = cells_.find(name);
    if (it == cells_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pc
