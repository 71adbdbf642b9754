#pragma once

#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A TrueType font rasterised once into an atlas (ASCII, Latin-1, common punctuation, the euro
// sign; anything else shows as '?'), laid out into
// quads at any size: words wrap at the rectangle's width and the block is centred vertically.
class FontAtlas {
public:
    struct Quad {
        float x0, y0, x1, y1;  // screen pixels, y up
        float u0, v0, u1, v1;
    };

    // Null and a log line when the file cannot be read or is not a font.
    [[nodiscard]] static std::unique_ptr<FontAtlas> load(const std::string& path);
    ~FontAtlas();

    // The atlas: one coverage byte a pixel, `atlas_size()` square, rows from the top. Taken
    // once, by whoever uploads it; the layout keeps working without it.
    [[nodiscard]] std::vector<unsigned char> take_coverage() { return std::move(coverage_); }
    [[nodiscard]] static int atlas_size();
    void layout(std::string_view utf8, const Rect& rect, float pixel_size, TextAlign align,
                std::vector<Quad>& out) const;
    // The largest size from `pixel_size` down to `min_size` at which the wrapped text stays
    // inside `rect`; `min_size` when none does.
    [[nodiscard]] float fitting_size(std::string_view utf8, const Rect& rect, float pixel_size,
                                     float min_size) const;

private:
    FontAtlas() = default;
    [[nodiscard]] int glyph(char32_t c) const;
    [[nodiscard]] float advance(int glyph) const;

    struct Data;
    std::unique_ptr<Data> data_;
    std::vector<unsigned char> coverage_;
};

}  // namespace pc
