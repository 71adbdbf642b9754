#include "backends/gl/gl_font.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace pc {
namespace {

// The shipped font, laid out without a GL context: text that does not fit its box at its size
// comes out smaller, and all of it inside the box, down to the minimum size.
TEST(FontFit, TextThatDoesNotFitShrinksIntoItsBoxDownToTheMinimum) {
    // The build copies the font beside the game.
    auto path = std::filesystem::path(PELLACOURT_BINARY).parent_path() / "assets/fonts/DejaVuSans.ttf";
    auto font = FontAtlas::load(path.string());
    ASSERT_TRUE(font);
    const Rect box{100, 100, 300, 60};
    EXPECT_FLOAT_EQ(font->fitting_size("PLAY", box, 40, 10), 40) << "what fits keeps its size";
    const float size = font->fitting_size("Watch 3 Videos To Unlock", box, 40, 10);
    EXPECT_LT(size, 40);
    EXPECT_GE(size, 10);
    std::vector<FontAtlas::Quad> quads;
    font->layout("Watch 3 Videos To Unlock", box, size, TextAlign::Center, quads);
    ASSERT_FALSE(quads.empty());
    for (const auto& q : quads) {
        EXPECT_GE(q.x0, box.x - 0.5f);
        EXPECT_LE(q.x1, box.x + box.w + 0.5f);
        EXPECT_GE(q.y0, box.y - 0.5f);
        EXPECT_LE(q.y1, box.y + box.h + 0.5f);
    }
    EXPECT_FLOAT_EQ(
        font->fitting_size("An extremely long notice that can never fit this box", {0, 0, 40, 10}, 40, 12),
        12);
}

}  // namespace
}  // namespace pc
