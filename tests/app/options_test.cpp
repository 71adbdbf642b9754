/*
 * Feeds argument lists straight to parse_options and reads the options and the error text it
 * returns, without starting the game. An empty error stands for an accepted list, so the first
 * test insists on that before it looks at a field.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Options, ParsesFlagsAndValues) {
    auto r = parse_options({"--headless", "--fps", "30", "--size", "800x600", "--scene", "02_MainMenu",
                            "--data-dir", "d", "--trace", "--script", "s.txt", "--quality", "low",
                            "--scene-timings"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.trace);
    EXPECT_EQ(r.options.fps, 30);
    EXPECT_EQ(r.options.width, 800);
    EXPECT_EQ(r.options.height, 600);
    EXPECT_EQ(r.options.scene, "02_MainMenu");
    EXPECT_EQ(r.options.data_dir, "d");
    EXPECT_EQ(r.options.script, "s.txt");
    EXPECT_EQ(r.options.quality, "low");
    EXPECT_TRUE(r.options.scene_timings);
}

TEST(Options, RejectsBadInputWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // The reason is only a fragment of the message, so the wording around it may change. A list
    // that was wrongly accepted fails too, because its empty error cannot contain the fragment.
    for (const Case& c :
         {Case{{"--fps", "0"}, "--fps"}, Case{{"--fps", "6x"}, "--fps"}, Case{{"--size", "800"}, "--size"},
          Case{{"--size", "1x1"}, "--size"}, Case{{"--scene"}, "needs a value"},
          Case{{"--bogus"}, "unknown option"}, Case{{"--quality", "ultra"}, "low, medium or high"},
          Case{{"--demo", "--script", "a.txt"}, "--demo or --script"}}) {
        auto r = parse_options(c.args);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << ": " << r.error;
    }
}

}  // namespace
}  // namespace pc
