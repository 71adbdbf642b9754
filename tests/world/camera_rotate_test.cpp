/*
 * Checks the orbit camera by feeding it input, stepping frames and comparing its public angles,
 * distances and idle state with values worked out by hand. The fixture activates a configured
 * camera, which gives it a target straight ahead. The tests then cover set-up, the angle limits,
 * zoom, drag by mouse and finger, the automatic turn when idle, and the loss of the target. Many
 * of them step once before acting, so that the first start, which runs the set-up again, does not
 * mix with the effect under test.
 */
#include "world/camera_rotate.hpp"

#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "support/input_feed.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pc {
namespace {

constexpr float kEps = 1e-4f;

// An orbit camera at (0, 0, -10) looking along +z; input is queued frame by frame.
struct OrbitFixture {
    test::TestWorld w;
    test::InputFeed feed{w.engine};
    GameObject* cam = nullptr;
    CameraRotate* orbit = nullptr;

    // The camera is configured while inactive because activation runs the set-up, which reads the
    // rotation and `averageDistance`. `targetObject` is therefore already there when the
    // constructor returns.
    explicit OrbitFixture(float average_distance = 5, Quat start = Quat::identity()) {
        cam = &w.spawn_inactive("Main Camera");
        cam->transform().set_position({0, 0, -10});
        cam->transform().set_rotation(start);
        orbit = &cam->add_component<CameraRotate>();
        orbit->averageDistance = average_distance;
        cam->set_active(true);
    }

    // Looks at the scene's root objects only; a match nested under another object would not be
    // counted.
    [[nodiscard]] int count_named(std::string_view name) {
        int n = 0;
        for (auto& root : w.engine.active_scene().roots()) n += root->name() == name ? 1 : 0;
        return n;
    }
    // Queues the wheel movement for the next frame; the camera reacts in the step() that follows.
    void scroll(float amount) {
        feed.next_frame([amount](Input& in) { in.mouse_wheel(amount); });
    }
    void move_mouse(Vec2 delta) {
        feed.next_frame([delta](Input& in) { in.mouse_move({}, delta); });
    }
    Input& input() { return w.engine.input(); }
};

void expect_near(Vec3 got, Vec3 want, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST(CameraRotate, WithoutATargetMakesOneCamTargetAheadAndNoSecondOnReenable) {
    OrbitFixture f;
    ASSERT_TRUE(f.orbit->targetObject);
    EXPECT_EQ(f.orbit->targetObject->name(), "Cam Target");
    // Five metres, the fixture's default distance, ahead of z = -10.
    expect_near(f.orbit->targetObject->transform().position(), {0, 0, -5});
    f.w.step();  // first start runs the set-up again
    f.cam->set_active(false);
    f.cam->set_active(true);
    f.w.step();
    EXPECT_EQ(f.count_named("Cam Target"), 1);

    // A target that has gone is replaced on the next enable.
    f.w.engine.destroy(*f.orbit->targetObject);
    // Lets the destruction finish, so that the one target counted below is the replacement and not
    // the old object.
    f.w.step();
    f.cam->set_active(false);
    f.cam->set_active(true);
    EXPECT_EQ(f.count_named("Cam Target"), 1);
    EXPECT_TRUE(f.orbit->targetObject);
}

TEST(CameraRotate, CamTargetIsPlacedAlongTheCameraForwardAtTheAverageDistance) {
    // A yaw of 90 degrees turns forward to +x, so eight metres ahead of (0, 0, -10) is (8, 0,
    // -10).
    OrbitFixture f(8, Quat::euler(0, 90, 0));
    expect_near(f.orbit->targetObject->transform().position(), {8, 0, -10});
}

TEST(CameraRotate, SetUpReadsUnsignedAnglesAndLeavesTheCameraWhereItIs) {
    // The names cross over: `xDeg` holds the yaw, which is euler.y, and `yDeg` the pitch, which is
    // euler.x. Euler {20, 30, 0} is thus expected as x 30 and y 20.
    struct Case {
        Vec3 euler;
        float x_deg, y_deg;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, 0, 0},   {{0, 30, 0}, 30, 0},   {{0, -30, 0}, 30, 0},  // unsigned
        {{20, 0, 0}, 0, 20}, {{20, 30, 0}, 30, 20}, {{0, 180, 0}, 180, 0},
    };
    for (const Case& c : cases) {
        OrbitFixture f(5, Quat::euler(c.euler));
        EXPECT_NEAR(f.orbit->xDeg, c.x_deg, 1e-2f) << c.euler.x << "," << c.euler.y;
        EXPECT_NEAR(f.orbit->yDeg, c.y_deg, 1e-2f) << c.euler.x << "," << c.euler.y;
        expect_near(f.cam->transform().position(), {0, 0, -10});
        Vec3 target = f.orbit->targetObject->transform().position();
        // Worked out from the camera's real forward and not from `xDeg`, so it also holds for the
        // yaw of -30 that is read as 30.
        expect_near(f.orbit->position, target - f.cam->transform().forward() * 5.0f);
    }
}

TEST(CameraRotate, ClampAngleBringsBackOneTurnThenClamps) {
    struct Case {
        float angle, min, max, want;
    };
    // At most one turn is added or taken off: -400 becomes -40 and is in range, while 720 becomes
    // 360 and is then clamped to 80. With limits of ±400, exactly 360 and -360 come back
    // unchanged, so a turn is removed only beyond 360.
    const std::vector<Case> cases = {
        {100, -80, 80, 80}, {-400, -80, 80, -40}, {370, -80, 80, 10},    {-30, -80, 80, -30},
        {720, -80, 80, 80}, {-90, -80, 80, -80},  {360, -400, 400, 360}, {-360, -400, 400, -360},
        {50, 80, -80, 80},  // limits the wrong way round: no undefined clamp
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST(CameraRotate, PitchBeyondTheLimitsIsClampedInTheNextFrame) {
    OrbitFixture f;
    f.w.step();
    f.orbit->yDeg = 100;
    f.w.step();
    EXPECT_FLOAT_EQ(f.orbit->yDeg, 80);

    f.orbit->yDeg = -400;
    // One turn is added before clamping, so -400 ends at -40 and not at the lower limit of -80.
    // The ten further frames show that the result is stable.
    f.w.step();
    EXPECT_FLOAT_EQ(f.orbit->yDeg, -40);
    f.w.step(10);
    EXPECT_FLOAT_EQ(f.orbit->yDeg, -40);
}

TEST(CameraRotate, ScrollZoomsByItsShareOfTheDistanceThenClamps) {
    struct Case {
        float scroll, want;
    };
    // 0.02 × 40 × |10| = 8 m per axis unit at 10 m.
    const std::vector<Case> cases = {{1, 2}, {-1, 18}, {0.5f, 6}, {2, 0.6f}, {-2, 20}, {0, 10}};
    // From 10 m, a scroll of 1 gives 10 - 8 = 2 m. A scroll of 2 would give -6 and stops at the
    // lower limit of 0.6, and -2 would give 26 and stops at 20.
    for (const Case& c : cases) {
        OrbitFixture f(10);
        f.w.step();
        f.scroll(c.scroll);
        f.w.step();
        // The two distances differ on purpose: after a scroll of 1 the desired one is 2 at once,
        // while the current one has only reached 9.2.
        EXPECT_NEAR(f.orbit->desiredDistance, c.want, kEps) << c.scroll;
        // The distance used moves a tenth of the way (0.02 × 5).
        EXPECT_NEAR(f.orbit->currentDistance, 10 + (c.want - 10) * 0.1f, kEps) << c.scroll;
    }
}

TEST(CameraRotate, ZoomDragNeedsMiddleButtonAltAndControlAndTakesTheFrameAlone) {
    OrbitFixture f(10);
    f.w.step();
    // Buttons and keys sent here stay held over the following frames until a release event is
    // sent, so the second half only has to add left ctrl.
    f.input().mouse_button_event(Input::kMiddleButton, true);
    f.input().mouse_button_event(Input::kPrimaryButton, true);
    f.input().key_event("left alt", true);
    f.move_mouse({3, 1});
    f.w.step();
    // 1 × 0.02 × 40 × 0.125 × 10 = 1 m; no orbit although the primary button is held too.
    EXPECT_NEAR(f.orbit->desiredDistance, 10, kEps) << "zoomed without left ctrl";
    // 3 × 200 × 0.02 = 12 degrees from the horizontal part of the movement.
    EXPECT_NEAR(f.orbit->xDeg, 12, kEps) << "without left ctrl it is an orbit drag";

    f.input().key_event("left ctrl", true);
    float idle = f.orbit->idleTimer;
    f.move_mouse({3, 1});
    f.w.step();
    // With all three held, the vertical movement of 1 takes off the metre worked out above. The
    // yaw stays at 12 and the idle timer keeps its value, so neither the drag nor the idle branch
    // ran in this frame.
    EXPECT_NEAR(f.orbit->desiredDistance, 9, kEps);
    EXPECT_NEAR(f.orbit->xDeg, 12, kEps);
    EXPECT_FLOAT_EQ(f.orbit->idleTimer, idle);
}

TEST(CameraRotate, OrbitDragTurnsByAFixedStepPerFrameWhateverTheFrameRate) {
    for (double dt : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0}) {
        OrbitFixture f;
        f.w.step(1, dt);
        f.input().mouse_button_event(Input::kPrimaryButton, true);
        // Values other than zero, so that the zeros checked below prove a reset by the drag.
        f.orbit->idleTimer = 3;
        f.orbit->idleSmooth = 0.5f;
        Quat before = f.cam->transform().rotation();
        f.move_mouse({1, 0.5f});
        f.w.step(1, dt);
        EXPECT_NEAR(f.orbit->xDeg, 4, kEps) << dt;   // 1 × 200 × 0.02
        EXPECT_NEAR(f.orbit->yDeg, -2, kEps) << dt;  // 0.5 × 200 × 0.02, subtracted
        EXPECT_EQ(f.orbit->idleTimer, 0);
        EXPECT_EQ(f.orbit->idleSmooth, 0);
        // A tenth of the way (0.02 × 5) from the present rotation to the aimed one.
        Quat want = lerp(before, Quat::euler(-2, 4, 0), 0.1f);
        EXPECT_LT(angle(f.cam->transform().rotation(), want), 1e-2f) << dt;
    }
}

// Clicking a menu button is no drag of the camera behind the menu, even when the pointer moves
// between the press and the release; a drag that starts beside the button turns it.
TEST(CameraRotate, APressOnAControlLeavesTheOrbitAlone) {
    for (bool on_button : {true, false}) {
        OrbitFixture f;
        Screen screen{1920, 1080};
        UiEventSystem ui;
        f.w.engine.set_service<Screen>(&screen);
        f.w.engine.set_service<UiEventSystem>(&ui);
        f.w.engine.add_system(ui);
        GameObject& canvas = test::ui_canvas(f.w);
        test::ui_image(f.w, canvas, "Play", {800, 400}, {320, 280}, Color::white())
            .game_object()
            .add_component<Button>();
        // The image spans x 800 to 1120 and y 400 to 680, so the first point lies on the button
        // and the second clear of it.
        const Vec2 at = on_button ? Vec2{960, 540} : Vec2{200, 200};
        f.w.step();
        f.feed.next_frame([at](Input& in) {
            in.mouse_move(at, {});
            in.mouse_button_event(Input::kPrimaryButton, true);
        });
        f.w.step();
        // This also puts the pointer at (0, 0), off the button. What counts is where the press
        // began, not where the pointer is during the movement.
        f.move_mouse({5, 2});
        f.w.step();
        EXPECT_EQ(f.orbit->xDeg != 0, !on_button) << (on_button ? "on the button" : "beside it");
        // `ui` is declared after the fixture and is destroyed before the fixture's engine, so it
        // has to leave the engine's system list first.
        f.w.engine.remove_system(ui);
    }
}

TEST(CameraRotate, IdleTurnStartsAfterAboutFiftyFramesAndEasesIn) {
    OrbitFixture f;
    f.w.step();
    // One frame with the button held resets the idle timer, which gives the frame count below a
    // known start.
    f.input().mouse_button_event(Input::kPrimaryButton, true);
    f.w.step();
    f.input().mouse_button_event(Input::kPrimaryButton, false);
    float x0 = f.orbit->xDeg;
    f.w.step(49);
    EXPECT_FLOAT_EQ(f.orbit->xDeg, x0) << "turning before the idle time has passed";
    int frame = 49;
    // `idleSmooth` leaves zero in the first frame past the threshold. The limit of 60 ends the
    // loop if the turn never starts.
    while (f.orbit->idleSmooth == 0 && frame < 60) {
        f.w.step();
        ++frame;
    }
    EXPECT_GE(frame, 50);
    EXPECT_LE(frame, 51);
    // Past the threshold, idleSmooth after n frames is 0.02 × (1.005^n − 1).
    for (int n = 1; n <= 400; ++n) {
        // The frame that ended the loop above is n = 1, so the check comes before the step: 0.02 ×
        // 0.005 = 0.0001. The tolerance is a thousandth of the value, plus a small floor for the
        // first tiny ones.
        float want = 0.02f * (std::pow(1.005f, static_cast<float>(n)) - 1);
        ASSERT_NEAR(f.orbit->idleSmooth, want, want * 1e-3f + 1e-7f) << n;
        f.w.step();
    }
    // Full speed needs 1.005^n = 51, which is reached near n = 789; the loop ended at 401, so this
    // brings n to 801.
    f.w.step(400);  // about 790 frames in all reach full speed
    EXPECT_FLOAT_EQ(f.orbit->idleSmooth, 1);
    float x = f.orbit->xDeg;
    f.w.step();
    EXPECT_NEAR(f.orbit->xDeg - x, 0.2f, kEps);  // 200 × 0.001 × 1
}

TEST(CameraRotate, AutomaticTurnSwitchedOffStillSettlesOnYawAndPitch) {
    OrbitFixture f;
    // Keeps the yaw from creeping on when idle, so that the aim stays fixed while the camera
    // settles.
    f.orbit->rotateOnOff = 0;
    f.w.step();
    f.orbit->xDeg = 30;
    f.orbit->yDeg = 10;
    Quat want = Quat::euler(10, 30, 0);
    Quat before = f.cam->transform().rotation();
    f.w.step();
    // Idle settles a fifth of the way per frame (0.04 × 5), twice the drag's share.
    EXPECT_LT(angle(f.cam->transform().rotation(), lerp(before, want, 0.2f)), 1e-2f);
    float last = angle(f.cam->transform().rotation(), want);
    for (int i = 0; i < 60; ++i) {
        f.w.step();
        float now = angle(f.cam->transform().rotation(), want);
        // The small allowance is for rounding once the camera has all but arrived.
        EXPECT_LE(now, last + 1e-3f);
        last = now;
    }
    EXPECT_FLOAT_EQ(f.orbit->xDeg, 30);
    // Each frame leaves four fifths of the remaining angle; over sixty frames that is a factor of
    // about 0.0000015.
    EXPECT_LT(last, 0.05f);
    Vec3 target = f.orbit->targetObject->transform().position();
    expect_near(f.cam->transform().position(),
                target - f.cam->transform().rotation() * Vec3::forward() * f.orbit->currentDistance, 1e-3f);
}

TEST(CameraRotate, YawPastAFullTurnKeepsTurningTheShortWay) {
    OrbitFixture f;
    f.orbit->rotateOnOff = 0;
    f.w.step();
    f.orbit->xDeg = 361;  // one degree to the right of where the camera looks
    // A quaternion holds half the angle: at 180.5 degrees its w is close to -1, while the camera's
    // is +1. The two describe nearly the same view, and a blend that ignored the sign would swing
    // the long way round.
    Quat want = Quat::euler(0, 361, 0);
    float last = angle(f.cam->transform().rotation(), want);
    for (int i = 0; i < 30; ++i) {
        f.w.step();
        float now = angle(f.cam->transform().rotation(), want);
        ASSERT_LE(now, last + 1e-3f) << "turned away from its aim in frame " << i;
        last = now;
    }
}

TEST(CameraRotate, CameraSitsAtTheTargetMinusTheOffsetAndTheDistanceAlongItsView) {
    OrbitFixture f;
    f.orbit->targetOffset = {0, -1, 0};
    f.orbit->rotateOnOff = 0;
    f.w.step(200);
    Vec3 target = f.orbit->targetObject->transform().position();
    const CameraRotate& o = *f.orbit;
    // The offset is subtracted together with the view vector, so an offset of -1 in y raises the
    // camera: (0, 0, -5) - (0, -1, 5) = (0, 1, -10).
    Vec3 want = target - (o.rotation * Vec3::forward() * o.currentDistance + o.targetOffset);
    expect_near(f.cam->transform().position(), want);
    expect_near(f.cam->transform().position(), {0, 1, -10}, 1e-3f);
}

TEST(CameraRotate, FingerDragOrbitsLikeTheMouse) {
    OrbitFixture f;
    f.w.step();
    f.feed.next_frame([](Input& in) { in.touch_event(0, TouchPhase::Began, {100, 100}); });
    f.w.step();
    f.feed.next_frame([](Input& in) { in.touch_event(0, TouchPhase::Moved, {110, 100}); });
    f.w.step();
    // The finger moved ten pixels in x; they are first turned into axis units and then treated
    // like mouse movement.
    EXPECT_NEAR(f.orbit->xDeg, 10 * Input::kAxisPerPixel * 200 * 0.02f, kEps);
    EXPECT_EQ(f.orbit->idleTimer, 0);
}

TEST(CameraRotate, LostTargetLeavesTheCameraInPlace) {
    OrbitFixture f;
    f.w.step(5);
    Vec3 at = f.cam->transform().position();
    // The steps after this run with the target gone, so they check both that the camera stays put
    // and that the missing target is not followed.
    f.w.engine.destroy(*f.orbit->targetObject);
    f.w.step(5);
    expect_near(f.cam->transform().position(), at);
}

}  // namespace
}  // namespace pc
