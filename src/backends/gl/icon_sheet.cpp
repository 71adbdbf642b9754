/*
 * Packs a folder's PNG files into a single grid of coverage bytes and records each icon's texture
 * coordinates under its file stem. load() lists and sorts the paths, sizes the grid for all of
 * them, then fills one cell for each file that decodes. find() afterwards only reads the recorded
 * cells, so it still works once the coverage has been taken.
 */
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
    // The error code keeps a missing folder from throwing; the list is then empty. The extension
    // must match in case.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    if (files.empty()) {
        log_warning("renderer: no icons in {}; controls show their captions only", folder.string());
        return sheet;
    }
    // Directory order is unspecified, so sorting makes the layout repeatable.
    std::sort(files.begin(), files.end());
    // Room for every file; each is decoded, packed and freed in turn, so that no more than one
    // decoded picture is held at a time.
    const int rows = (static_cast<int>(files.size()) + kColumns - 1) / kColumns;
    const int width = sheet.width();
    // Rows are rounded up: 9 files need 2 rows, 256 pixels.
    sheet.height_ = kCell * rows;
    sheet.coverage_.assign(static_cast<std::size_t>(width) * sheet.height_, 0);
    const auto w = static_cast<float>(width), h = static_cast<float>(sheet.height_);
    int i = 0;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        std::string error;
        TexturePtr t = decode_image(bytes, error);
        if (!t) {
            log_warning("renderer: icon {} not read: {}", f.string(), error);
            continue;
        }
        const Texture& src = *t;
        const int cx = (i % kColumns) * kCell, cy = (i / kColumns) * kCell;
        // Nearest sampling into the cell: the icons are drawn at the cell's size.
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const int sx = x * src.width / kCell, sy = y * src.height / kCell;
                const auto* p = &src.rgba[(static_cast<std::size_t>(sy) * src.width + sx) * 4];
                const int bright = std::max({p[0], p[1], p[2]});
                // Adding 127 rounds to the nearest value.
                sheet.coverage_[static_cast<std::size_t>(cy + y) * width + cx + x] =
                    static_cast<std::uint8_t>((bright * p[3] + 127) / 255);
            }
        sheet.cells_[f.stem().string()] = {static_cast<float>(cx) / w, static_cast<float>(cy) / h,
                                           static_cast<float>(cx + kCell) / w,
                                           static_cast<float>(cy + kCell) / h};
        // Reached only after a successful decode, so a failed file leaves no gap; spare cells stay
        // blank at the end.
        ++i;
    }
    return sheet;
}

std::optional<IconSheet::Cell> IconSheet::find(std::string_view name) const {
    auto it = cells_.find(name);
    if (it == cells_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pc
