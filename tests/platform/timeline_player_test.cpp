/*
 * Checks that a timeline plays its cues by time and not by the order they were added, follows the
 * scaled game clock and starts over when enabled again. The fixture adds three cues to a disabled
 * player; a cue that fires appends its name to `fired`. A test then enables the player, runs the
 * world and compares that list.
 */
#include "platform/timeline_player.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::test {
namespace {

struct TimelineTest : ::testing::Test {
    TestWorld w;
    TimelinePlayer* timeline = nullptr;
    std::vector<std::string> fired;

    void SetUp() override {
        timeline = &w.spawn("Timeline").add_component<TimelinePlayer>();
        // Disabled before the cues go in, so the play starts at the test's own set_enabled(true).
        timeline->set_enabled(false);
        for (auto [at, name] : {std::pair{1.0, "late"}, std::pair{0.0, "first"}, std::pair{0.5, "middle"}})
            timeline->add_cue(at, name, [this, n = std::string(name)] { fired.push_back(n); });
    }
};

TEST_F(TimelineTest, EnablingPlaysTheCuesInTimeOrderOnTheScaledClock) {
    timeline->set_enabled(true);
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    w.run_for(0.6);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "middle"}));
    w.engine.time().set_time_scale(0);
    w.run_for(2.0);
    EXPECT_EQ(fired.size(), 2u);
    w.engine.time().set_time_scale(1);
    // The clock has counted 0.6 s so far, since the stopped 2 s add nothing; 0.5 s more passes the
    // cue at 1.0.
    w.run_for(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "middle", "late"}));
    EXPECT_FALSE(timeline->playing());
}

TEST_F(TimelineTest, DisablingStopsThePlayAndEnablingAgainStartsOver) {
    timeline->set_enabled(true);
    w.run_for(0.2);
    timeline->set_enabled(false);
    w.run_for(2.0);
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    timeline->set_enabled(true);
    w.run_for(1.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "first", "middle", "late"}));
}

}  // namespace
}  // namespace pc::test
