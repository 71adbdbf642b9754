#include "menu/settings_menu.hpp"

#include "backends/headless/held_motion_sensor.hpp"

#include "content/scenes.hpp"
#include "core/player_settings.hpp"
#include "core/scene_names.hpp"
#include "gameplay/ride_camera_settings.hpp"
#include "platform/camera.hpp"
#include "platform/control_bindings.hpp"
#include "platform/prefs.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/follow_camera.hpp"
#include "platform/window_settings.hpp"
#include "support/input_feed.hpp"
#include "support/menu_fixture.hpp"
#include "support/settable_wall_clock.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// Keeps every settings value it is given, so a test can count the applications and inspect the
// latest. It reports success each time, so the failure path is not exercised here.
struct RecordingWindow final : WindowControl {
    std::vector<WindowSettings> applied;
    bool apply(const WindowSettings& s) override {
        applied.push_back(s);
        return true;
    }
    // 1920 x 1200 is the size that shows up in the stepping test because the display offers it;
    // 1280 x 720 must not appear twice in the cycle.
    [[nodiscard]] std::vector<WindowSize> display_sizes() const override {
        return {{1920, 1200}, {1280, 720}};
    }
};

struct SettingsMenuTest : ::testing::Test {
    MenuWorld mw;
    // Refers into mw, so mw must stay declared above it: members are initialised in declaration
    // order.
    TestWorld& w = mw.w;
    SettableWallClock clock;
    RecordingWindow window;
    ControlBindings bindings;
    std::unique_ptr<InputFeed> feed;  // the device: before the bindings, as in the game

    // The feed is created before the bindings are added as a system, and the services are set
    // before the scene loads so that its components can find them. A failed assertion here makes
    // gtest skip the test body.
    void SetUp() override {
        feed = std::make_unique<InputFeed>(w.engine);
        w.engine.set_service<WallClock>(&clock);
        w.engine.set_service<WindowControl>(&window);
        w.engine.set_service<ControlBindings>(&bindings);
        w.engine.add_system(bindings);
        register_scenes(w.engine.scenes());
        w.engine.scenes().load(scene_names::kMainMenu);
        w.step(2);
        ASSERT_TRUE(w.press("EnablePanel_Settings"));
        w.run_for(1.1);
    }
    // Members are destroyed in reverse order, so bindings goes before the world that holds the
    // engine. Taking the system out first keeps the engine from outliving a system it still lists.
    void TearDown() override {
        w.engine.remove_system(bindings);
        feed.reset();
    }
    // A control or Caption child that is not found yields a "<missing ...>" text, so the
    // comparison fails with the control's name in the message.
    std::string caption(std::string_view control) {
        GameObject* g = w.find(control);
        GameObject* c = g ? g->find_child("Caption") : nullptr;
        return c ? c->get_component<Text>()->text : "<missing " + std::string(control) + ">";
    }
    // The assertion returns from this helper only; the calling test carries on after a failed
    // press. The step lets the press take effect before captions are read.
    void press(std::string_view control) {
        ASSERT_TRUE(w.press(control)) << control;
        w.step();
    }
};

TEST_F(SettingsMenuTest, EachControlStepsItsSettingStoresItAndShowsIt) {
    struct Row {
        const char* control;
        const char* before;
        const char* after;
        std::string_view key;
        float stored;
    };
    // The rows share one world and run in order, each on its own key. The expected "before"
    // captions are therefore the defaults, and a row must not disturb a later one.
    for (const Row& r : {Row{"NextWindowMode", "WINDOWED", "BORDERLESS", WindowSettings::kModeKey, 1},
                         Row{"ToggleVsync", "ON", "OFF", WindowSettings::kVsyncKey, 0},
                         Row{"NextFrameCap", "NONE", "30 FPS", WindowSettings::kMaxFpsKey, 30},
                         Row{"NextQuality", "HIGH", "LOW", SettingsMenu::kQualityKey, 0},
                         Row{"ToggleUnits", "KM/H", "MPH", PlayerSettings::kUnitsKey, 1},
                         Row{"NextCameraDistance", "MEDIUM", "FAR", PlayerSettings::kCameraDistanceKey, 7},
                         Row{"NextCameraFov", "60\u00b0", "70\u00b0", PlayerSettings::kCameraFovKey, 70},
                         Row{"ToggleRumble", "ON", "OFF", PlayerSettings::kRumbleKey, 0},
                         Row{"NextTouchControls", "AUTO", "ON", PlayerSettings::kTouchControlsKey, 1},
                         Row{"NextSafeArea", "NONE", "3%", PlayerSettings::kSafeAreaKey, 0.03f}}) {
        EXPECT_EQ(caption(r.control), r.before) << r.control;
        press(r.control);
        EXPECT_EQ(caption(r.control), r.after) << r.control;
        auto v = w.prefs().get_any(r.key);
        ASSERT_TRUE(v) << r.key;
        // Some settings are stored as int and others as float; both are brought to float to fit
        // one column. Any other stored type makes std::get throw and fails the test.
        const float got =
            std::holds_alternative<int>(*v) ? static_cast<float>(std::get<int>(*v)) : std::get<float>(*v);
        EXPECT_FLOAT_EQ(got, r.stored) << r.key;
    }
}

TEST_F(SettingsMenuTest, WindowChangesApplyAtOnceAndSizesStepThroughWhatTheDisplayOffers) {
    press("NextResolution");
    ASSERT_EQ(window.applied.size(), 1u);
    EXPECT_EQ(window.applied.back().size, (WindowSize{1600, 900}));
    EXPECT_EQ(caption("NextResolution"), "1600 x 900");
    // Together with the first press this walks the whole cycle of five sizes. After 2560 x 1440
    // the list wraps to 1280 x 720, which is also the size that must be found in the preferences
    // at the end.
    for (WindowSize want :
         {WindowSize{1920, 1080}, WindowSize{1920, 1200}, WindowSize{2560, 1440}, WindowSize{1280, 720}}) {
        press("NextResolution");
        EXPECT_EQ(window.applied.back().size, want);
    }
    EXPECT_EQ(WindowSettings::load(w.prefs()).size, (WindowSize{1280, 720}));
}

TEST_F(SettingsMenuTest, ARebindTakesTheNextKeyStoresItAndShowsIt) {
    EXPECT_EQ(caption("Rebind1"), "S / LT");
    press("Rebind1");
    EXPECT_EQ(caption("Rebind1"), "PRESS A KEY");
    feed->tap("k");
    w.step(2);
    EXPECT_EQ(caption("Rebind1"), "K / LT");
    // Rebinding replaces both keys, s and down, with k but keeps the trigger axis. The caption
    // names just the first key and the trigger, so the second default key shows only in the stored
    // string.
    EXPECT_EQ(w.prefs().get_string(ControlBindings::pref_key("brake")), "k|axis:gamepad left trigger+");
    press("ResetControls");
    EXPECT_EQ(caption("Rebind1"), "S / LT");
    EXPECT_EQ(w.prefs().get_string(ControlBindings::pref_key("brake")), "s|down|axis:gamepad left trigger+");
}

// Tilt steering turns on only where the device reports an accelerometer held upright enough,
// and turning it on, or calibrating, takes the pose held then as riding straight.
TEST_F(SettingsMenuTest, TiltSteeringNeedsASensorAndTakesThePoseHeldAsStraight) {
    press("ToggleTiltSteering");
    EXPECT_EQ(caption("ToggleTiltSteering"), "OFF");
    EXPECT_EQ(caption("CalibrateTilt"), "NO SENSOR");
    EXPECT_FALSE(PlayerSettings::tilt_steering(w.prefs()));
    HeldMotionSensor sensor;
    w.engine.set_service<MotionSensor>(&sensor);
    sensor.hold(Vec3{0.3f, 0.2f, 9.8f});  // lying on a table
    press("ToggleTiltSteering");
    EXPECT_EQ(caption("ToggleTiltSteering"), "OFF");
    EXPECT_EQ(caption("CalibrateTilt"), "HOLD UPRIGHT");
    // The roll is the angle of gravity from +x towards +y, so gravity wholly along y gives a
    // neutral of 90, and along x, as held further down, gives 0.
    sensor.hold(Vec3{0, 9.8f, 0});  // upright in its natural pose: 90 degrees from landscape
    press("ToggleTiltSteering");
    EXPECT_EQ(caption("ToggleTiltSteering"), "ON");
    EXPECT_EQ(caption("CalibrateTilt"), "CENTRED");
    EXPECT_TRUE(PlayerSettings::tilt_steering(w.prefs()));
    EXPECT_NEAR(PlayerSettings::tilt_neutral(w.prefs()), 90, 1e-3f);
    sensor.hold(Vec3{9.8f, 0, 0});
    press("CalibrateTilt");
    EXPECT_NEAR(PlayerSettings::tilt_neutral(w.prefs()), 0, 1e-3f);
    sensor.hold(Vec3{0, 0, 9.8f});
    press("CalibrateTilt");
    EXPECT_EQ(caption("CalibrateTilt"), "HOLD UPRIGHT");
    EXPECT_NEAR(PlayerSettings::tilt_neutral(w.prefs()), 0, 1e-3f);  // the good pose is kept
    press("ToggleTiltSteering");
    EXPECT_FALSE(PlayerSettings::tilt_steering(w.prefs()));
    EXPECT_EQ(caption("CalibrateTilt"), "CALIBRATE");
    // The sensor is a local of this test and dies before the fixture, so the engine must drop its
    // pointer first.
    w.engine.set_service<MotionSensor>(nullptr);
}

TEST(RideCameraSettings, TheStoredDistanceAndViewAngleReachTheFollowCamera) {
    struct Row {
        float distance, fov;
        float want_distance, want_fov;
    };
    // Values in range pass through unchanged. The last row, 12 and 5, is out of range and yields
    // 5.5 and 60 rather than the nearest limit.
    for (const Row& r : {Row{7, 80, 7, 80}, Row{4.5f, 55, 4.5f, 55}, Row{12, 5, 5.5f, 60}}) {
        TestWorld w;
        w.prefs().set_float(PlayerSettings::kCameraDistanceKey, r.distance);
        w.prefs().set_float(PlayerSettings::kCameraFovKey, r.fov);
        // The camera is activated only after the preferences and all three components are in
        // place, as the values are expected right after activation, with no step.
        GameObject& cam = w.spawn_inactive("Main Camera");
        auto& camera = cam.add_component<Camera>();
        auto& follow = cam.add_component<FollowCamera>();
        cam.add_component<RideCameraSettings>();
        cam.set_active(true);
        EXPECT_FLOAT_EQ(follow.distance, r.want_distance);
        EXPECT_FLOAT_EQ(camera.field_of_view, r.want_fov);
    }
}

}  // namespace
}  // namespace pc::test
