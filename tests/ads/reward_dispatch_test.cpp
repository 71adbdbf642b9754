/*
 * Checks how RewardDispatch maps a reward code to one receiver and calls it. A receiver is
 * registered with an owning component, and give() reports whether anyone was paid. The table is
 * static, so the fixture empties it before and after each test.
 */
#include "ads/reward_dispatch.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// An empty component that serves only as the owner of a registration.
class Receiver final : public Component {};

class RewardDispatchTest : public ::testing::Test {
protected:
    RewardDispatchTest() { RewardDispatch::clear_all(); }
    ~RewardDispatchTest() override { RewardDispatch::clear_all(); }
    test::TestWorld w;
};

// Of the six codes given, 0, 4 and -1 have no receiver, leaving 3, 1, 2 in the order they were
// given.
TEST_F(RewardDispatchTest, EachCodeReachesItsOwnReceiverAndOthersReachNone) {
    std::vector<int> paid;
    auto& r = w.spawn("r").add_component<Receiver>();
    for (int code : {1, 2, 3}) RewardDispatch::set_receiver(code, r, [&paid, code] { paid.push_back(code); });
    for (int code : {0, 3, 1, 4, -1, 2}) RewardDispatch::give(code);
    EXPECT_EQ(paid, (std::vector<int>{3, 1, 2}));
}

TEST_F(RewardDispatchTest, AReceiverThatIsGoneIsNotCalled) {
    int paid = 0;
    auto& r = w.spawn("r").add_component<Receiver>();
    RewardDispatch::set_receiver(kRewardDoubleFuel, r, [&] { ++paid; });
    w.engine.destroy(r.game_object());
    w.step();
    EXPECT_FALSE(RewardDispatch::give(kRewardDoubleFuel));
    EXPECT_EQ(paid, 0);
}

TEST_F(RewardDispatchTest, TheNewestReceiverOfACodeIsPaidAndAnOldOneCannotUnregisterIt) {
    int old_paid = 0, new_paid = 0;
    auto& old_one = w.spawn("old").add_component<Receiver>();
    auto& new_one = w.spawn("new").add_component<Receiver>();
    RewardDispatch::set_receiver(kRewardMenuCash, old_one, [&] { ++old_paid; });
    RewardDispatch::set_receiver(kRewardMenuCash, new_one, [&] { ++new_paid; });
    // The entry now belongs to new_one, so clearing it in the name of old_one must change nothing.
    RewardDispatch::clear_receiver(kRewardMenuCash, old_one);
    EXPECT_TRUE(RewardDispatch::give(kRewardMenuCash));
    RewardDispatch::clear_receiver(kRewardMenuCash, new_one);
    EXPECT_FALSE(RewardDispatch::give(kRewardMenuCash));
    EXPECT_EQ(old_paid, 0);
    EXPECT_EQ(new_paid, 1);
}

// Registering code 9 logs a warning and stores nothing, so giving it later pays nobody.
TEST_F(RewardDispatchTest, ACodeOutsideTheTableCannotGetAReceiver) {
    auto& r = w.spawn("r").add_component<Receiver>();
    int paid = 0;
    RewardDispatch::set_receiver(9, r, [&] { ++paid; });
    EXPECT_EQ(w.log.count(LogLevel::Warning, "Reward code 9 has no place in the reward table"), 1);
    EXPECT_FALSE(RewardDispatch::give(9));
    EXPECT_EQ(paid, 0);
}

}  // namespace
}  // namespace pc
