#include "backends/sdl/sdl_window.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(SdlWindow, AppliedSettingsResizeTheDrawable) {
    std::string error;
    auto window = SdlWindow::open({.title = "test", .width = 400, .height = 300, .offscreen = true}, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->screen().width, 400);
    WindowSettings s;
    s.size = {640, 360};
    s.vsync = false;
    s.max_fps = 30;
    window->apply(s);
    EXPECT_EQ(window->screen().width, 640);
    EXPECT_EQ(window->screen().height, 360);
    // An off-screen context stays a window of the asked size whatever mode is asked for.
    s.mode = WindowMode::Borderless;
    s.size = {800, 450};
    window->apply(s);
    EXPECT_EQ(window->screen().width, 800);
}

}  // namespace
}  // namespace pc
