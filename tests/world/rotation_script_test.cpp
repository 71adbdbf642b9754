/*
 * Checks how RotationScript turns an object around a vehicle from touch input and how it changes
 * the main camera's field of view. Each test builds its own TurntableFixture, so turn rate, view
 * and touches start afresh. Input is queued first and takes effect in the next w.step, after which
 * the tests read the script's x, the camera and the pivot's transform. The expected values restate
 * the easing by hand: x closes 3 × dt of its gap per frame, which is 0.05 at 60 frames a second.
 */
#include "world/rotation_script.hpp"

#include "platform/camera.hpp"
#include "support/input_feed.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

// A pivot 5 m behind a vehicle at the origin, and the main camera at 60 degrees.
struct TurntableFixture {
    test::TestWorld w;
    test::InputFeed feed{w.engine};
    GameObject* vehicle = nullptr;
    GameObject* pivot = nullptr;
    RotationScript* script = nullptr;
    Camera* camera = nullptr;

    TurntableFixture() {
        GameObject& cam = w.spawn("Main Camera");
        cam.set_tag("MainCamera");
        camera = &cam.add_component<Camera>();
        camera->field_of_view = 60;
        vehicle = &w.spawn("Vehicle");
        // The pivot stays inactive until its position and vehicleRoot are set, so the script is
        // never active here without them.
        pivot = &w.spawn_inactive("Pivot");
        pivot->transform().set_position({0, 0, -5});
        script = &pivot->add_component<RotationScript>();
        script->vehicleRoot = vehicle;
        pivot->set_active(true);
    }

    // Call this before the step that should see the touches. The list is moved into the callback,
    // which therefore doesn't depend on the argument still existing when it runs.
    void touches(std::vector<Touch> t) {
        feed.next_frame([t = std::move(t)](Input& in) { in.set_touches(t); });
    }
    // Position and delta agree, as if the finger began the frame at x = 100: a dx of 40 ends at
    // 140, where the resting touches below stay.
    void finger_moves(float dx) { touches({Touch{0, {100 + dx, 100}, {dx, 0}, TouchPhase::Moved}}); }
};

TEST(RotationScript, FingerMovementCountsAtMostTwoPixelsEachWay) {
    struct Case {
        float dx, counted;
    };
    // A dx of 40 counts as 2, so the target is 10 and one frame brings x to 10 × 0.05 = 0.5.
    // Values within the limit, such as 1.5, pass unchanged, and 2 tests the limit itself.
    const std::vector<Case> cases = {{40, 2}, {-40, -2}, {1.5f, 1.5f}, {2, 2}, {-0.5f, -0.5f}};
    for (const Case& c : cases) {
        TurntableFixture f;
        f.finger_moves(c.dx);
        f.w.step(1, kDt);
        // x goes from 0 towards 5 × counted by 3 × dt.
        EXPECT_NEAR(f.script->x, 5 * c.counted * 3 * static_cast<float>(kDt), kEps) << c.dx;
        EXPECT_FLOAT_EQ(f.camera->field_of_view, 35) << "the view snaps while dragging";
    }
}

TEST(RotationScript, RestingFingerKeepsTheTurnRateAndLeavesTheView) {
    TurntableFixture f;
    f.finger_moves(40);
    f.w.step(1, kDt);
    float rate = f.script->x;
    // 50 is neither the dragged view of 35 nor the starting 60, so either a snap or an ease during
    // the resting frames would show.
    f.camera->field_of_view = 50;
    f.touches({Touch{0, {140, 100}, {}, TouchPhase::Stationary}});
    f.w.step(1, kDt);
    f.touches({Touch{0, {140, 100}, {}, TouchPhase::Stationary}});
    // Taken after one resting frame, so the last step alone accounts for the movement: x is the
    // number of degrees turned per frame, here 0.5.
    Vec3 before = f.pivot->transform().position();
    f.w.step(1, kDt);
    EXPECT_FLOAT_EQ(f.script->x, rate);
    EXPECT_FLOAT_EQ(f.camera->field_of_view, 50);
    // The turn still goes on at the kept rate.
    Vec3 want = Quat::angle_axis(rate, Vec3::up()) * before;
    EXPECT_NEAR(f.pivot->transform().position().x, want.x, kEps);
    EXPECT_NEAR(f.pivot->transform().position().z, want.z, kEps);
}

TEST(RotationScript, WithoutOneFingerTheRateEasesBackToTheSlowTurn) {
    // Two moving fingers must act like none, even though each reports a delta of 40. From 0.5 the
    // first frame gives 0.5 + (0.1 - 0.5) × 0.05 = 0.48.
    for (int fingers : {0, 2}) {
        TurntableFixture f;
        f.finger_moves(40);
        f.w.step(1, kDt);
        float x = f.script->x;
        float fov = f.camera->field_of_view;
        for (int i = 0; i < 5; ++i) {
            std::vector<Touch> t;
            for (int id = 0; id < fingers; ++id) t.push_back(Touch{id, {}, {40, 0}, TouchPhase::Moved});
            f.touches(t);
            f.w.step(1, kDt);
            x = x + (0.1f - x) * 3 * static_cast<float>(kDt);
            fov = fov + (35 - fov) * static_cast<float>(kDt);
            EXPECT_NEAR(f.script->x, x, kEps) << fingers << " finger(s), frame " << i;
        }
        f.w.step(600, kDt);
        EXPECT_NEAR(f.script->x, 0.1f, kEps) << fingers;  // 0.02 × 5 degrees a frame
    }
}

TEST(RotationScript, ViewEasesTowardsItsValueByTheFrameTime) {
    TurntableFixture f;
    float fov = 60;
    // Unequal frame times show that the step scales with dt: 60 goes to about 59.58, then 53.44,
    // then 51.59.
    for (double dt : {kDt, 0.25, 0.1}) {
        f.w.step(1, dt);
        fov += (35 - fov) * static_cast<float>(dt);
        EXPECT_NEAR(f.camera->field_of_view, fov, kEps) << dt;
    }
}

TEST(RotationScript, TurnsItsObjectAroundTheVehicleAboutWorldUp) {
    TurntableFixture f;
    f.vehicle->transform().set_position({2, 0, 0});
    f.pivot->transform().set_position({2, 1, -5});
    // From 0 the rate climbs towards 0.1 degrees a frame, so 300 frames turn the pivot by about 28
    // degrees, enough to tell the direction.
    f.script->x = 0;
    f.w.step(300, kDt);
    Vec3 offset = f.pivot->transform().position() - Vec3{2, 0, 0};
    EXPECT_NEAR(offset.y, 1, kEps);
    EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), 5, 1e-3f);
    // A positive turn about up goes clockwise seen from above: from -z towards -x.
    EXPECT_LT(offset.x, -0.5f) << "turned the wrong way or not at all";
    // The object turns with its position: it still faces the same way relative to the vehicle.
    Vec3 fwd = f.pivot->transform().forward();
    // The vehicle's point is raised to the pivot's height of 1, because a turn about world up
    // keeps the forward direction level.
    Vec3 to_vehicle = (Vec3{2, 1, 0} - f.pivot->transform().position()).normalized();
    EXPECT_NEAR(dot(fwd, to_vehicle), 1, 1e-3f);
}

TEST(RotationScript, WithoutAVehicleOrACameraItSaysSoOnceAndCarriesOn) {
    TurntableFixture f;
    f.script->vehicleRoot = nullptr;
    f.camera->game_object().set_active(false);
    Vec3 at = f.pivot->transform().position();
    // A drag normally snaps the view, so this input runs that case with the camera's object
    // inactive.
    f.finger_moves(10);
    f.w.step(10, kDt);
    EXPECT_EQ(f.pivot->transform().position(), at);
    EXPECT_EQ(f.w.log.count(LogLevel::Warning, "no vehicleRoot"), 1);
}

}  // namespace
}  // namespace pc
