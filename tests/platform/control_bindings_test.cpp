#include "platform/control_bindings.hpp"

#include "platform/gamepad.hpp"
#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace pc {
namespace {

struct Case {
    const char* name;
    std::function<void(Input&)> feed;
    float throttle, brake, steer, shift;
};

class ControlBindingsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ControlBindingsTest, DevicesFeedTheHeldControls) {
    const Case& c = GetParam();
    Input in;
    ControlBindings bindings;
    c.feed(in);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("throttle"), c.throttle);
    EXPECT_FLOAT_EQ(in.control("brake"), c.brake);
    EXPECT_FLOAT_EQ(in.control("steer"), c.steer);
    EXPECT_FLOAT_EQ(in.control("shift"), c.shift);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ControlBindingsTest,
    ::testing::Values(
        Case{"WKey", [](Input& i) { i.key_event("w", true); }, 1, 0, 0, 0},
        Case{"DownArrow", [](Input& i) { i.key_event("down", true); }, 0, 1, 0, 0},
        Case{"LeftAndRightCancel", [](Input& i) { i.key_event("a", true), i.key_event("right", true); }, 0, 0,
             0, 0},
        Case{"LeftArrow", [](Input& i) { i.key_event("left", true); }, 0, 0, -1, 0},
        Case{"LeftShift", [](Input& i) { i.key_event("left shift", true); }, 0, 0, 0, 1},
        Case{"Triggers",
             [](Input& i) {
                 i.set_axis(gamepad::kRightTrigger, 0.6f), i.set_axis(gamepad::kLeftTrigger, 0.3f);
             },
             0.6f, 0.3f, 0, 0},
        Case{"StickInsideDeadZone", [](Input& i) { i.set_axis(gamepad::kLeftX, 0.1f); }, 0, 0, 0, 0},
        Case{"StickAndKeyClamped",
             [](Input& i) { i.set_axis(gamepad::kLeftX, 0.8f), i.key_event("d", true); }, 0, 0, 1, 0},
        Case{"RightShoulder", [](Input& i) { i.key_event(gamepad::kRightShoulder, true); }, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlBindings, ReleasingTheKeyReleasesTheControl) {
    Input in;
    ControlBindings bindings;
    in.key_event("w", true);
    bindings.apply(in);
    in.key_event("w", false);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("throttle"), 0);
}

TEST(ControlBindings, AControlHeldByAScriptIsLeftAloneWhileTheDevicesAreIdle) {
    Input in;
    ControlBindings bindings;
    in.set_control("steer", -0.4f);
    bindings.apply(in);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("steer"), -0.4f);
}

}  // namespace
}  // namespace pc
