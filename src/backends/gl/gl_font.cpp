/*
 * Bakes a fixed set of characters into one coverage atlas at a single size, then lays text out as
 * quads scaled from that size. load() reads the font, packs the glyphs and keeps their metrics;
 * glyph() maps a character to its slot, and layout() wraps, aligns and emits the quads.
 * fitting_size() finds a size by running layout() again at smaller and smaller ones.
 */
#include "backends/gl/gl_font.hpp"

#include "platform/log.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace pc {
namespace {

constexpr int kAtlasSize = 1024;
constexpr float kBakeSize = 48;
constexpr int kAsciiFirst = 32, kAsciiCount = 95, kLatinFirst = 160, kLatinCount = 96;
// Dashes, quotes, ellipsis and bullets, then the euro sign.
constexpr int kPunctFirst = 0x2010, kPunctCount = 24, kEuro = 0x20AC;
// The slots run 0-94 for ASCII, 95-190 for Latin-1, 191-214 for punctuation and 215 for the euro,
// 216 in all. The ranges in load() and the arithmetic in glyph() must agree on this order.
constexpr int kGlyphCount = kAsciiCount + kLatinCount + kPunctCount + 1;

std::vector<char32_t> decode_utf8(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        // The mask strips the length bits of the lead byte. For E2 82 AC, n is 3 and the mask
        // 0x0F, leaving 2; the next two bytes add six bits each and give 0x20AC, the euro sign.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : U'?');
        // After a bad sequence only the lead byte is skipped, so C3 followed by "a" gives "?" and
        // then "a".
        i += ok ? static_cast<std::size_t>(n) : 1;
    }
    return out;
}

}  // namespace

struct FontAtlas::Data {
    std::vector<unsigned char> file;
    stbtt_packedchar chars[kGlyphCount]{};
    float ascent = 0, descent = 0, line_gap = 0;  // pixels at the bake size
};

FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_error("renderer: cannot read the font {}; text is not drawn", path);
        return nullptr;
    }
    std::unique_ptr<FontAtlas> f(new FontAtlas());
    f->data_ = std::make_unique<Data>();
    Data& d = *f->data_;
    d.file.assign(std::istreambuf_iterator<char>(in), {});
    stbtt_fontinfo info;
    if (d.file.empty() ||
        !stbtt_InitFont(&info, d.file.data(), stbtt_GetFontOffsetForIndex(d.file.data(), 0))) {
        log_error("renderer: {} is not a TrueType font; text is not drawn", path);
        return nullptr;
    }
    // Scales so that ascent minus descent is 48 pixels; descent is normally negative, being below
    // the baseline.
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    d.ascent = static_cast<float>(ascent) * scale;
    d.descent = static_cast<float>(descent) * scale;
    d.line_gap = static_cast<float>(gap) * scale;

    std::vector<unsigned char>& alpha = f->coverage_;
    alpha.resize(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    stbtt_pack_context pack;
    // The 1 is a pixel of padding between glyphs, so filtered sampling does not pick up a
    // neighbour.
    if (!stbtt_PackBegin(&pack, alpha.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        log_error("renderer: cannot pack the font {}", path);
        return nullptr;
    }
    // Must come before the packing. Glyphs are stored at twice the resolution each way, while
    // their metrics stay in bake pixels.
    stbtt_PackSetOversampling(&pack, 2, 2);
    stbtt_pack_range ranges[4]{};
    ranges[0] = {kBakeSize, kAsciiFirst, nullptr, kAsciiCount, d.chars, 0, 0};
    ranges[1] = {kBakeSize, kLatinFirst, nullptr, kLatinCount, d.chars + kAsciiCount, 0, 0};
    ranges[2] = {kBakeSize, kPunctFirst, nullptr, kPunctCount, d.chars + kAsciiCount + kLatinCount, 0, 0};
    ranges[3] = {kBakeSize, kEuro, nullptr, 1, d.chars + kGlyphCount - 1, 0, 0};
    int packed = stbtt_PackFontRanges(&pack, d.file.data(), 0, ranges, 4);
    stbtt_PackEnd(&pack);
    if (!packed) log_warning("renderer: some glyphs of {} did not fit the atlas", path);
    // Laying out needs only the packed glyphs' metrics, not the font file.
    d.file = {};
    return f;
}

int FontAtlas::atlas_size() { return kAtlasSize; }

// "A" (65) gives 33 and U+00E9 (233) gives 95 + 233 - 160 = 168. Anything unlisted gives the slot
// of "?", so the result is always a valid index and advance() needs no check.
int FontAtlas::glyph(char32_t c) const {
    if (c >= kAsciiFirst && c < kAsciiFirst + kAsciiCount) return static_cast<int>(c) - kAsciiFirst;
    if (c >= kLatinFirst && c < kLatinFirst + kLatinCount)
        return kAsciiCount + static_cast<int>(c) - kLatinFirst;
    if (c >= kPunctFirst && c < kPunctFirst + kPunctCount)
        return kAsciiCount + kLatinCount + static_cast<int>(c) - kPunctFirst;
    if (c == kEuro) return kGlyphCount - 1;
    return '?' - kAsciiFirst;
}

float FontAtlas::advance(int g) const { return data_->chars[g].xadvance; }

void FontAtlas::layout(std::string_view utf8, const Rect& rect, float pixel_size, TextAlign align,
                       std::vector<Quad>& out) const {
    if (pixel_size <= 0 || utf8.empty()) return;
    const float k = pixel_size / kBakeSize;
    const float max_w = rect.w / k;  // in bake pixels
    std::vector<char32_t> text = decode_utf8(utf8);

    // Greedy word wrap into lines of glyphs, measured at the bake size.
    struct Line {
        std::vector<int> glyphs;
        float width = 0;
    };
    std::vector<Line> lines(1);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == U'\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != U' ' && text[j] != U'\n') ++j;
        float word_w = 0;
        for (std::size_t q = i; q < j; ++q) word_w += advance(glyph(text[q]));
        Line* line = &lines.back();
        // A space is added only in front of a following word, so runs of spaces shrink to one and
        // those at either end of a line vanish.
        float space = line->glyphs.empty() ? 0 : advance(glyph(U' '));
        // An empty line takes its word whatever the width, so a word wider than the rectangle is
        // neither split nor preceded by a blank line.
        if (!line->glyphs.empty() && line->width + space + word_w > max_w) {
            lines.emplace_back();
            line = &lines.back();
            space = 0;
        }
        if (space > 0) {
            line->glyphs.push_back(glyph(U' '));
            line->width += space;
        }
        for (std::size_t q = i; q < j; ++q) line->glyphs.push_back(glyph(text[q]));
        line->width += word_w;
        i = j;
        while (i < text.size() && text[i] == U' ') ++i;
    }

    const float line_h = (data_->ascent - data_->descent + data_->line_gap) * k;
    // The last line has no gap below it, so one gap comes off. A block taller than the rectangle
    // sticks out equally above and below.
    const float block_h = line_h * static_cast<float>(lines.size()) - data_->line_gap * k;
    const float top = rect.y + rect.h;
    float baseline = top - (rect.h - block_h) * 0.5f - data_->ascent * k;
    for (const Line& line : lines) {
        float w = line.width * k;
        float x0 = align == TextAlign::Left    ? rect.x
                   : align == TextAlign::Right ? rect.x + rect.w - w
                                               : rect.x + (rect.w - w) * 0.5f;
        float x = 0, y = 0;
        for (int g : line.glyphs) {
            stbtt_aligned_quad q;
            // Moves x on by the glyph's advance, even when no quad is emitted. Its y runs
            // downwards and ours upwards, so y1 becomes the lower edge and takes t1 with it.
            stbtt_GetPackedQuad(data_->chars, kAtlasSize, kAtlasSize, g, &x, &y, &q, 0);
            if (q.x1 > q.x0)
                out.push_back({x0 + q.x0 * k, baseline - q.y1 * k, x0 + q.x1 * k, baseline - q.y0 * k, q.s0,
                               q.t1, q.s1, q.t0});
        }
        baseline -= line_h;
    }
}

float FontAtlas::fitting_size(std::string_view utf8, const Rect& rect, float pixel_size,
                              float min_size) const {
    std::vector<Quad> quads;
    // Tests the quads themselves, with half a pixel of tolerance on each side. Text without quads
    // fits at once.
    auto fits = [&](float size) {
        quads.clear();
        layout(utf8, rect, size, TextAlign::Center, quads);
        const float slack = 0.5f;
        return std::all_of(quads.begin(), quads.end(), [&](const Quad& q) {
            return q.x0 >= rect.x - slack && q.x1 <= rect.x + rect.w + slack && q.y0 >= rect.y - slack &&
                   q.y1 <= rect.y + rect.h + slack;
        });
    };
    // Each try is 8% smaller, so 40 is followed by 36.8 and then about 33.9. `min_size` itself is
    // returned untested, and a `pixel_size` already below it comes back unchanged.
    for (float size = pixel_size; size > min_size; size *= 0.92f)
        if (fits(size)) return size;
    return std::min(min_size, pixel_size);
}

}  // namespace pc
