/*
 * Feeds key and axis events into an Input, lets ControlBindings::apply turn them into named
 * controls and menu keys, and reads the results back from the same Input. The order within a frame
 * matters: events first, then apply, then begin_frame, which ends the frame's key presses.
 * Bindings change through bind, through listen and the next fitting press, or through load from
 * stored preferences.
 */
#include "platform/control_bindings.hpp"

#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/gamepad.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace pc {
namespace {

// One row of the table: feed puts device events into a fresh Input, and the four numbers are what
// the controls must read after a single apply. Steer is signed, with left negative.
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

// A held key counts as 1 and an axis as its own value, and sources of the same control add up. The
// stick at 0.8 with D held would make 1.8 and is clamped to 1, left and right keys give -1 + 1 =
// 0, and a stick at 0.1 is inside the dead zone.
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
    // Idle devices must not write 0 over a value set from elsewhere. Together with the release
    // test above, this means that apply writes a control while a device drives it and once more
    // when the device lets go, and otherwise keeps off it.
    in.set_control("steer", -0.4f);
    bindings.apply(in);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("steer"), -0.4f);
}

// A frame's worth of input: the bindings see it, then the next frame starts.
void frame(Input& in, ControlBindings& bindings) {
    // apply has to come before begin_frame, which would otherwise wipe the key presses that apply
    // looks for.
    bindings.apply(in);
    in.begin_frame();
}

TEST(ControlBindings, ARemappedKeyDrivesItsActionAndTheOldKeyNoLonger) {
    Input in;
    ControlBindings bindings;
    // bind replaces the whole list of sources, which is why W stops working. In a source, 0 stands
    // for a key or button, while 1 and -1 pick the positive or negative half of an axis.
    ASSERT_TRUE(bindings.bind("throttle", {{"i", 0}}));
    in.key_event("w", true);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("throttle"), 0);
    in.key_event("i", true);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("throttle"), 1);
    EXPECT_FALSE(bindings.bind("wheelie", {{"q", 0}}));
}

TEST(ControlBindings, AnAxisBoundTheOtherWayRoundSteersTheOtherWay) {
    Input in;
    ControlBindings bindings;
    bindings.bind("steer left", {{std::string(gamepad::kLeftX), 1}});
    bindings.bind("steer right", {{std::string(gamepad::kLeftX), -1}});
    // At 0.7 the positive half of the axis feeds steer left and the negative half gives steer
    // right nothing, so steer is 0 - 0.7 = -0.7. The value is not rescaled for the dead zone.
    in.set_axis(gamepad::kLeftX, 0.7f);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("steer"), -0.7f);
}

TEST(ControlBindings, SourcesReadBackFromTheirStoredText) {
    struct Row {
        const char* text;
        bool readable;
        InputSource source;
    };
    // Text without the axis: prefix is the name of a key, so a lone - is a key and not a
    // direction. After the prefix, a name and a closing + or - are both required. The bar is
    // refused inside a source because a stored binding uses it to separate its sources.
    for (const Row& r :
         std::initializer_list<Row>{{"w", true, {"w", 0}},
                                    {"left shift", true, {"left shift", 0}},
                                    {"-", true, {"-", 0}},
                                    {"axis:gamepad left x-", true, {"gamepad left x", -1}},
                                    {"axis:gamepad right trigger+", true, {"gamepad right trigger", 1}},
                                    {"axis:gamepad left x", false, {}},
                                    {"axis:+", false, {}},
                                    {"", false, {}},
                                    {"w|s", false, {}}}) {
        auto parsed = InputSource::parse(r.text);
        ASSERT_EQ(parsed.has_value(), r.readable) << r.text;
        if (!r.readable) continue;
        EXPECT_EQ(*parsed, r.source) << r.text;
        EXPECT_EQ(parsed->text(), r.text);
    }
}

TEST(ControlBindings, ListeningTakesTheNextKeyInPlaceOfTheKeyboardSourcesOnly) {
    Input in;
    ControlBindings bindings;
    bindings.listen("brake");
    frame(in, bindings);  // nothing pressed: still listening
    EXPECT_EQ(bindings.listening(), "brake");
    in.key_event("k", true);
    frame(in, bindings);
    EXPECT_EQ(bindings.listening(), "");
    EXPECT_FLOAT_EQ(in.control("brake"), 0) << "the key that makes a binding does not also brake";
    std::vector<InputSource> want{{"k", 0}, {std::string(gamepad::kLeftTrigger), 1}};
    EXPECT_EQ(bindings.sources("brake"), want);
    // Only the frame that made the binding swallows the key; from the next one on it works like
    // any held key.
    bindings.apply(in);  // k still held
    EXPECT_FLOAT_EQ(in.control("brake"), 1);
}

TEST(ControlBindings, ListeningTakesAStickMovedFarEnoughInPlaceOfTheGamepadSources) {
    Input in;
    ControlBindings bindings;
    bindings.listen("shift");
    in.set_axis(gamepad::kRightY, -0.3f);  // a nudge is not a choice
    frame(in, bindings);
    EXPECT_EQ(bindings.listening(), "shift");
    // Past the threshold, which lies somewhere between 0.3 and 0.9, the direction of the push is
    // stored with the axis, here -1. The two keyboard sources stay behind it in the list.
    in.set_axis(gamepad::kRightY, -0.9f);
    frame(in, bindings);
    std::vector<InputSource> want{{std::string(gamepad::kRightY), -1}, {"left shift", 0}, {"right shift", 0}};
    EXPECT_EQ(bindings.sources("shift"), want);
}

TEST(ControlBindings, EscapeCancelsListeningAndKeepsTheBinding) {
    Input in;
    ControlBindings bindings;
    bindings.listen("throttle");
    in.key_event("escape", true);
    frame(in, bindings);
    EXPECT_EQ(bindings.listening(), "");
    EXPECT_EQ(bindings.sources("throttle"), ControlBindings::defaults("throttle"));
}

TEST(ControlBindings, TheKeyThatMakesABindingDoesNotReachTheMenuBehind) {
    Input in;
    ControlBindings bindings;
    for (const char* k : {"escape", "return"}) {
        // Escape cancels and return is taken as the new source, yet apply has to swallow both
        // presses, or the menu behind would act on them at the same moment.
        bindings.listen("throttle");
        in.key_event(k, true);
        bindings.apply(in);
        EXPECT_FALSE(in.get_key_down(k)) << k;
        in.key_event(k, false);
        in.begin_frame();
    }
}

TEST(ControlBindings, ARemappedMenuKeyStandsForTheKeyTheMenusReadAndTheOldOneNoLonger) {
    // The menus read one fixed key per action, menu_key, whatever is bound. For menu confirm that
    // is return, although the source being replaced is the pad's A button.
    struct Row {
        const char* action;
        const char* new_key;
        const char* old_key;
        const char* menu_key;
    };
    for (const Row& r :
         {Row{"menu back", "backspace", "escape", "escape"},
          Row{"menu confirm", "gamepad x", "gamepad a", "return"}, Row{"menu up", "k", "up", "up"}}) {
        Input in;
        ControlBindings bindings;
        ASSERT_TRUE(bindings.bind(r.action, {{r.new_key, 0}})) << r.action;
        in.key_event(r.old_key, true);
        bindings.apply(in);
        EXPECT_FALSE(in.get_key_down(r.old_key)) << r.action << ": the old key still acts";
        in.key_event(r.old_key, false);
        in.begin_frame();
        in.key_event(r.new_key, true);
        bindings.apply(in);
        EXPECT_TRUE(in.get_key_down(r.menu_key)) << r.action;
        // begin_frame ends the press but the new key is still down, so another apply must keep
        // menu_key held.
        in.begin_frame();
        bindings.apply(in);
        EXPECT_TRUE(in.get_key(r.menu_key)) << r.action << ": held while the new key is";
        in.key_event(r.new_key, false);
        bindings.apply(in);
        EXPECT_FALSE(in.get_key(r.menu_key)) << r.action << ": released with the new key";
    }
}

TEST(ControlBindings, TheDefaultMenuKeysActAsTheyAlwaysDid) {
    Input in;
    ControlBindings bindings;
    in.key_event("escape", true);
    in.key_event(gamepad::kA, true);
    bindings.apply(in);
    EXPECT_TRUE(in.get_key_down("escape"));
    EXPECT_TRUE(in.get_key_down(gamepad::kA));
}

TEST(ControlBindings, AMenuActionTakesOnlyAKeyOrButtonWhenListening) {
    Input in;
    ControlBindings bindings;
    bindings.listen("menu down");
    // The same -0.9 is enough to bind shift, but a menu action waits for a press and ignores axes.
    in.set_axis(gamepad::kLeftY, -0.9f);
    frame(in, bindings);
    EXPECT_EQ(bindings.listening(), "menu down");
    in.key_event(gamepad::kY, true);
    frame(in, bindings);
    EXPECT_EQ(bindings.sources("menu down"),
              (std::vector<InputSource>{{std::string(gamepad::kY), 0}, {"down", 0}}));
}

TEST(ControlBindings, RemappingsSurviveReopeningTheProfileAndResetRestoresTheDefaults) {
    auto file =
        std::filesystem::temp_directory_path() /
        ("controls-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".sqlite3");
    // A file left by an earlier run with the same seed would bring its own bindings, so it is
    // removed first.
    std::filesystem::remove(file);
    {
        auto prefs = SqlitePrefs::open(file);
        ControlBindings bindings;
        bindings.bind("steer left", {{"j", 0}, {std::string(gamepad::kRightX), -1}});
        bindings.save(*prefs);
    }
    auto prefs = SqlitePrefs::open(file);
    ControlBindings bindings;
    bindings.load(*prefs);
    std::vector<InputSource> want{{"j", 0}, {std::string(gamepad::kRightX), -1}};
    EXPECT_EQ(bindings.sources("steer left"), want);
    EXPECT_EQ(bindings.sources("throttle"), ControlBindings::defaults("throttle"));
    bindings.reset_to_defaults();
    EXPECT_EQ(bindings.sources("steer left"), ControlBindings::defaults("steer left"));
    std::filesystem::remove(file);
}

TEST(ControlBindings, AnUnreadableStoredBindingKeepsTheDefaultAndSaysSo) {
    auto prefs = SqlitePrefs::open_in_memory();
    // axis:broken has no direction and cannot be read, and one such part rejects the entire list:
    // the readable s is not used either.
    prefs->set_string(ControlBindings::pref_key("brake"), "s|axis:broken");
    prefs->set_string(ControlBindings::pref_key("throttle"), "");
    LogCapture log;
    ControlBindings bindings;
    bindings.load(*prefs);
    EXPECT_EQ(bindings.sources("brake"), ControlBindings::defaults("brake"));
    EXPECT_EQ(bindings.sources("throttle"), ControlBindings::defaults("throttle"));
    EXPECT_EQ(log.count("stored binding \"s|axis:broken\" of brake is not readable"), 1);
}

// The on-screen pads hold their actions' touch keys; no remapping of the keyboard moves them.
TEST(ControlBindings, TouchKeysDriveTheirActionsWhateverTheKeysAreBoundTo) {
    Input in;
    ControlBindings bindings;
    bindings.bind("throttle", {{"k", 0}});
    // Even an action with no sources left must still answer to its touch key.
    bindings.bind("steer left", {});
    in.key_event(ControlBindings::touch_key("throttle"), true);
    in.key_event(ControlBindings::touch_key("steer left"), true);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("throttle"), 1);
    EXPECT_FLOAT_EQ(in.control("steer"), -1);
    in.key_event(ControlBindings::touch_key("throttle"), false);
    bindings.apply(in);
    EXPECT_FLOAT_EQ(in.control("throttle"), 0);
}

TEST(ControlBindings, ATouchKeyIsNotTakenAsANewBinding) {
    Input in;
    ControlBindings bindings;
    bindings.listen("brake");
    // Listening passes over touch keys and goes on waiting, so a pad held on the screen cannot end
    // up as a binding.
    in.key_event(ControlBindings::touch_key("throttle"), true);
    bindings.apply(in);
    EXPECT_EQ(bindings.listening(), "brake");
    EXPECT_EQ(bindings.sources("brake"), ControlBindings::defaults("brake"));
}

}  // namespace
}  // namespace pc
