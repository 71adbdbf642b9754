/*
 * Checks when the on-screen riding pads appear and how large they are. The choice and the size are
 * first tested as static functions over tables. The fixture then runs the component in a world,
 * where the stored setting, the last input device and the HUD's active state together decide
 * whether the pads object is active after a step.
 */
#include "gameplay/touch_ride_controls.hpp"

#include "platform/prefs.hpp"
#include "platform/screen.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

using Mode = PlayerSettings::TouchControls;

TEST(TouchRideControls, ShowOnAutoOnlyForAPlayerWhoLastTouched) {
    struct Case {
        Mode mode;
        InputDevice last;
        bool shown;
    };
    for (Case c :
         {Case{Mode::Auto, InputDevice::Touch, true}, Case{Mode::Auto, InputDevice::None, false},
          Case{Mode::Auto, InputDevice::Keyboard, false}, Case{Mode::Auto, InputDevice::Gamepad, false},
          Case{Mode::Auto, InputDevice::Mouse, false}, Case{Mode::Shown, InputDevice::Gamepad, true},
          Case{Mode::Hidden, InputDevice::Touch, false}})
        EXPECT_EQ(TouchRideControls::wanted(c.mode, c.last), c.shown)
            << static_cast<int>(c.mode) << " " << static_cast<int>(c.last);
}

// 15 mm at the screen's density, kept between 13 % and 24 % of its height.
TEST(TouchRideControls, PadsAreSizedFromTheDensityWithinSharesOfTheHeight) {
    struct Case {
        float dpi;
        int height;
        float pixels;
    };
    // At 400 dpi 15 mm is 236 pixels, inside the 140 to 259 allowed at height 1080. A density of 0
    // falls back to the default, which stands at height 720 but is raised to the 13 % floor at
    // 1080. At 1000 dpi the 591 pixels are cut to 259.
    for (Case c : {Case{400, 1080, 15 * 400 / 25.4f}, Case{0, 720, 15 * Screen::kDefaultDpi / 25.4f},
                   Case{0, 1080, 0.13f * 1080}, Case{1000, 1080, 0.24f * 1080}}) {
        Screen s{1920, c.height, 1, c.dpi};
        EXPECT_NEAR(TouchRideControls::pad_pixels(s), c.pixels, 0.01f) << c.dpi << " dpi, " << c.height;
    }
}

struct Pads : ::testing::Test {
    test::TestWorld w;
    Screen screen{1920, 1080};
    GameObject* hud = nullptr;
    GameObject* pads = nullptr;

    void build() {
        w.engine.set_service<Screen>(&screen);
        hud = &w.spawn("Hud");
        // The root stays inactive until Hud and Pads are assigned, so the component first becomes
        // active with both references set.
        GameObject& root = w.spawn_inactive("TouchControls");
        auto& c = root.add_component<TouchRideControls>();
        pads = &w.spawn("Pads", &root);
        c.Hud = *hud;
        c.Pads = *pads;
        root.set_active(true);
        w.step();
    }
    // The finger is never lifted, so a later key() shows that the newest device wins even over a
    // touch still down.
    void touch() {
        w.engine.input().begin_frame();
        w.engine.input().touch_event(0, TouchPhase::Began, {5, 5});
        w.step();
    }
    void key() {
        w.engine.input().begin_frame();
        w.engine.input().key_event("w", true);
        w.step();
    }
};

TEST_F(Pads, FollowTheLastDeviceAndHideWithTheHud) {
    build();
    EXPECT_FALSE(pads->active_self()) << "nothing touched yet";
    touch();
    EXPECT_TRUE(pads->active_self());
    hud->set_active(false);
    w.step();
    EXPECT_FALSE(pads->active_self()) << "a panel or the pause is up";
    hud->set_active(true);
    w.step();
    EXPECT_TRUE(pads->active_self());
    key();
    EXPECT_FALSE(pads->active_self()) << "the player took the keyboard";
}

TEST_F(Pads, TheStoredSettingShowsOrHidesThemWhateverTheDevice) {
    // Stored before build(), so the setting is already in place when the component is switched on.
    w.prefs().set_int(PlayerSettings::kTouchControlsKey, static_cast<int>(Mode::Shown));
    build();
    key();
    EXPECT_TRUE(pads->active_self());
}

TEST_F(Pads, TheStoredSettingOffKeepsThemHiddenUnderAFinger) {
    w.prefs().set_int(PlayerSettings::kTouchControlsKey, static_cast<int>(Mode::Hidden));
    build();
    touch();
    EXPECT_FALSE(pads->active_self());
}

}  // namespace
}  // namespace pc
