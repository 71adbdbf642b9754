/*
 * Rides simulated motorbikes and compares their motion with figures worked out from their tuning.
 * Most tests build a BikeWorld, which hands over a bike already at rest on its springs, then set a
 * velocity or hold inputs, step the world and read the bike and its rigidbody. Events that come
 * and go, such as a lifted wheel or a thrown rider, are gathered inside the stepping loop, since
 * the state at the end no longer shows them. The last tests check the tuning parser and the trial
 * that measures a bike's figures.
 */
#include "platform/vehicles/motorbike_controller.hpp"
#include "platform/vehicles/motorbike_trial.hpp"

#include "support/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace pc {
namespace {

// Each world holds one bike, so two bikes are compared by stepping two worlds for the same time.
// The ground is large because the longest run, 25 s at up to 45 m/s, covers nearly a kilometre.
struct BikeWorld : test::PhysicsWorld {
    explicit BikeWorld(MotorbikeTuning tuning = {}) {
        ground(2000);
        GameObject& g = spawn_inactive("Bike");
        g.transform().set_position({0, 0.8f, 0});
        bike = &add_motorbike(g, tuning);
        g.set_active(true);
        rb = g.get_component<Rigidbody>();
        run_for(1);  // settle on the springs
    }
    [[nodiscard]] Vec3 position() const { return rb->transform().position(); }
    MotorbikeController* bike;
    Rigidbody* rb;
};

MotorbikeTuning fastest() { return {.name = "fastest", .acceleration = 9, .top_speed = 45}; }

TEST(MotorbikeController, SettlesUprightOnItsSpringsWithTheChassisOffTheGround) {
    BikeWorld w;
    EXPECT_TRUE(w.bike->grounded());
    EXPECT_GT(w.position().y, 0.5f);
    // The bike is spawned at 0.8 m, so it must have sunk onto its springs, but not as far as 0.5
    // m.
    EXPECT_LT(w.position().y, 0.8f);
    EXPECT_NEAR(w.bike->lean_angle(), 0, 1);
    EXPECT_LT(w.rb->velocity().length(), 0.05f);
}

TEST(MotorbikeController, SpeedIsBodySpeedTimesTwoPointSevenEveryStep) {
    BikeWorld w;
    w.bike->forward_input = 1;
    for (int i = 0; i < 30; ++i) {
        Vec3 v = w.rb->velocity();
        w.steps(1);
        // Read at the start of this step, before the body moved on.
        EXPECT_NEAR(w.bike->speed, v.length() * 2.7f, 1e-4f);
    }
    // At 2.7 times the body's speed, 10 stands for about 3.7 m/s. This shows that the loop
    // compared a moving bike, not zeros.
    EXPECT_GT(w.bike->speed, 10);
}

TEST(MotorbikeController, FullThrottleReachesAboutTheTopSpeedAndNoMore) {
    BikeWorld w(fastest());
    w.bike->forward_input = 1;
    // The pull fades as the top speed nears, hence the long run: 45 · tanh(9 · 25 / 45) is within
    // 0.01 m/s of 45.
    w.run_for(25);
    float v = w.rb->velocity().length();
    EXPECT_GT(v, 42);
    EXPECT_LE(v, 45.01f);
    EXPECT_NEAR(w.position().x, 0, 0.5f);
    EXPECT_EQ(w.bike->recoveries(), 0);
}

TEST(MotorbikeController, BikesDifferByTheirTuning) {
    BikeWorld slow(MotorbikeTuning{.acceleration = 4, .top_speed = 25});
    BikeWorld fast(fastest());
    slow.bike->forward_input = fast.bike->forward_input = 1;
    slow.run_for(4);
    fast.run_for(4);
    // With the pull fading towards the top speed, four seconds give about 25 · tanh(0.64) = 14 m/s
    // against 45 · tanh(0.8) = 30 m/s, well over the 10 m/s asked for.
    EXPECT_GT(fast.rb->velocity().length(), slow.rb->velocity().length() + 10);
}

TEST(MotorbikeController, ShiftPullsHarder) {
    BikeWorld plain, shifted;
    plain.bike->forward_input = shifted.bike->forward_input = 1;
    shifted.bike->shift_input = true;
    plain.run_for(3);
    shifted.run_for(3);
    EXPECT_GT(shifted.rb->velocity().length(), plain.rb->velocity().length() * 1.3f);
}

TEST(MotorbikeController, ReverseThrottleBrakesToAStopThenBacksUp) {
    BikeWorld w;
    w.rb->set_velocity(w.rb->transform().forward() * 30);
    w.bike->reverse_input = 1;
    float start_z = w.position().z;
    w.run_for(2.4);  // 30 m/s at 14 m/s² takes about 2.1 s
    float braking_distance = w.position().z - start_z;
    // The ideal distance is 900 / 28, about 32 m, and 6 m are allowed on top.
    EXPECT_LT(braking_distance, 30.0f * 30 / (2 * 14) + 6);
    EXPECT_LT(w.bike->forward_speed(), 0.5f);
    w.run_for(2);
    EXPECT_LT(w.bike->forward_speed(), -1);
    // The same input that braked now drives backwards, so the speed is negative and its size is
    // held to the tuning's reverse speed.
    EXPECT_GE(w.bike->forward_speed(), -w.bike->tuning.reverse_speed - 0.1f);
}

TEST(MotorbikeController, SteeringTurnsTheBikeAndLeansItIntoTheTurnWithoutFalling) {
    BikeWorld w;
    w.bike->forward_input = 0.6f;
    w.run_for(3);
    w.bike->steer_input = 1;
    float max_lean = 0;
    for (int i = 0; i < 100; ++i) {
        w.steps(1);
        // Lean is positive to the right. Starting from 0, the maximum would stay there if the bike
        // leaned out of the turn, and the check for 10 degrees would fail.
        max_lean = std::max(max_lean, w.bike->lean_angle());
    }
    EXPECT_GT(w.position().x, 3);  // turned right
    EXPECT_GT(max_lean, 10);       // leaning right, into the turn
    EXPECT_LE(max_lean, w.bike->tuning.max_lean + 2);
    w.bike->steer_input = 0;
    w.run_for(2);
    EXPECT_NEAR(w.bike->lean_angle(), 0, 3);
    EXPECT_EQ(w.bike->recoveries(), 0);
    EXPECT_TRUE(w.bike->grounded());
}

TEST(MotorbikeController, GripHoldsTheBikeFromSlidingSideways) {
    BikeWorld w;
    // The bike has not been turned, so its right is the world's x axis and the sideways speed can
    // be read from x alone.
    w.rb->set_velocity(w.rb->transform().right() * 4);
    w.run_for(1);
    EXPECT_LT(std::abs(w.rb->velocity().x), 0.1f);
}

TEST(MotorbikeController, HeldEngineControlsRideTheBike) {
    BikeWorld w;
    // These values go in through the engine's named controls and leave the bike's own input fields
    // alone, so the test covers the player's route to the bike.
    w.engine.input().set_control("throttle", 1);
    w.engine.input().set_control("steer", -0.2f);
    w.run_for(2);
    EXPECT_GT(w.position().z, 5);
    EXPECT_LT(w.position().x, -0.3f);  // steered left
}

TEST(MotorbikeController, WithoutPlayerControlNoInputDrivesIt) {
    BikeWorld w;
    w.bike->player_control = false;
    // Both routes are fed, the bike's own field and the engine's control, and neither may reach
    // the throttle.
    w.bike->forward_input = 1;
    w.engine.input().set_control("throttle", 1);
    w.run_for(2);
    EXPECT_LT(w.rb->velocity().length(), 0.1f);
    EXPECT_FLOAT_EQ(w.bike->throttle(), 0);
}

class CrashTest : public testing::TestWithParam<float> {};

TEST_P(CrashTest, GetsBackUpFacingTheWayItLay) {
    BikeWorld w;
    // The parameter is the roll. Rolling about the bike's own length leaves its heading at 30
    // degrees, which is the heading it must still have once upright.
    w.rb->transform().set_rotation(Quat::euler(0, 30, GetParam()));
    w.run_for(3);
    EXPECT_NEAR(w.bike->lean_angle(), 0, 3);
    EXPECT_GT(dot(w.rb->transform().up(), Vec3::up()), 0.99f);
    EXPECT_TRUE(w.bike->grounded());
    EXPECT_NEAR(w.rb->transform().euler_angles().y, 30, 3);
}

// On its side the balance rights it; upside down it needs the get-up.
INSTANTIATE_TEST_SUITE_P(Rolls, CrashTest, testing::Values(90.0f, -80.0f, 180.0f));

struct WallHit {
    float speed;
    bool thrown;
};

class WallHitTest : public testing::TestWithParam<WallHit> {};

// Ridden into a wall across the road: a hard hit lays the bike over and takes the rider off,
// and within three seconds it stands on its wheels again, facing the way it rode, rider on.
TEST_P(WallHitTest, AHardHitThrowsTheBikeDownAndItIsUpAgainWithinThreeSeconds) {
    BikeWorld w(fastest());
    GameObject& rider = w.spawn("Rider", &w.rb->game_object());
    // The rider is a child object that the bike switches off when it is thrown and on again later,
    // so its active flag tells the test what happened.
    w.bike->rider = &rider;
    w.box("Wall", {0, 2, 12}, {12, 4, 0.5f});
    // Turned by 10 degrees, the bike meets the wall at a slant, about 12 · tan 10° = 2 m to the
    // side and still well within its width. The heading also gives the get-up something to
    // restore.
    w.rb->transform().set_rotation(Quat::euler(0, 10, 0));
    w.rb->set_velocity(w.rb->transform().forward() * GetParam().speed);
    float most_tilt = 0;
    bool rider_gone = false;
    for (int i = 0; i < 150; ++i) {  // three seconds
        w.steps(1);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
        // so it is clamped first.
        float tilt = std::acos(std::clamp(dot(w.rb->transform().up(), Vec3::up()), -1.0f, 1.0f)) * kRad2Deg;
        most_tilt = std::max(most_tilt, tilt);
        // Once set, the flag stays set. The rider is back on by the end, so a check after the loop
        // alone would miss the fall.
        rider_gone = rider_gone || !rider.active_self();
    }
    // Comparing two booleans checks both directions: a gentle hit must not tip the bike past 45
    // degrees, and a hard one must.
    EXPECT_EQ(most_tilt > 45, GetParam().thrown) << most_tilt;
    EXPECT_EQ(rider_gone, GetParam().thrown);
    EXPECT_FALSE(w.bike->down());
    EXPECT_TRUE(rider.active_self());
    EXPECT_GT(dot(w.rb->transform().up(), Vec3::up()), 0.98f);
    if (GetParam().thrown) {
        EXPECT_EQ(w.bike->recoveries(), 1);
        EXPECT_NEAR(w.rb->transform().euler_angles().y, 10, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, WallHitTest,
                         testing::Values(WallHit{4, false}, WallHit{20, true}, WallHit{40, true}));

// Reads the bike's speed value the moment the bike enters its trigger, as a speed gate does.
class GateProbe final : public Component {
public:
    std::vector<float> speeds;

private:
    void on_trigger_enter(Collider& other) override {
        // The collider that enters may belong to an object below the one holding the controller,
        // so the search goes up through the parents. Other bodies are ignored.
        if (auto* bike = other.game_object().get_component_in_parent<MotorbikeController>())
            speeds.push_back(bike->speed);
    }
};

// At 45 m/s the bike moves 0.9 m in a 0.02 s step, more than the gate's 0.5 m depth, so looking
// for overlap at the end of each step could miss the crossing.
TEST(MotorbikeController, ABikeAtFortyFiveCrossingAHalfMetreGateIsReportedOnceAtItsSpeed) {
    BikeWorld w(fastest());
    GameObject& gate = w.box("SpeedGate", {0, 2, 30}, {12, 4, 0.5f}, true);
    auto& probe = gate.add_component<GateProbe>();
    w.rb->set_velocity(w.rb->transform().forward() * 45);
    w.bike->forward_input = 1;
    w.run_for(1.5);
    ASSERT_GT(w.position().z, 40);
    ASSERT_EQ(probe.speeds.size(), 1u);
    // The expected value is 45 · 2.7 = 121.5, the bike's scaled speed and not metres per second.
    EXPECT_NEAR(probe.speeds[0], 45 * 2.7f, 2);
}

TEST(MotorbikeController, AtTopSpeedItStopsAtAThinWallAndHearsTheImpact) {
    BikeWorld w(fastest());
    w.box("Wall", {0, 2, 40}, {12, 4, 0.3f});
    std::vector<float> impacts;
    w.rb->on_collision_enter.connect(*w.bike, [&](const Collision& c) {
        // The wheels or body may also touch the ground, so impacts are kept by the name of what
        // was hit, after checking that there is another collider.
        if (c.other && c.other->game_object().name() == "Wall") impacts.push_back(c.impact);
    });
    w.rb->set_velocity(w.rb->transform().forward() * 45);
    w.bike->forward_input = 1;
    w.run_for(2);
    // A step of 0.9 m is three times the wall's thickness, so a body that was simply moved on
    // could end up behind it.
    EXPECT_LT(w.position().z, 40);
    ASSERT_GE(impacts.size(), 1u);
    EXPECT_GT(impacts[0], 35);
}

TEST(MotorbikeController, ClimbsARampOnItsWheels) {
    BikeWorld w;
    GameObject& ramp = w.box("Ramp", {0, 0, 30}, {8, 1, 30});
    ramp.transform().set_euler_angles({-10, 0, 0});  // rising ahead
    w.bike->forward_input = 1;
    float top = 0;
    for (int i = 0; i < 200; ++i) {
        w.steps(1);
        // The ramp's upper face comes out of the ground near z = 27 and ends near z = 45. The
        // window takes in the run-up and the climb but stops before the bike leaves the far end.
        if (w.position().z > 20 && w.position().z < 38) {
            EXPECT_TRUE(w.bike->grounded()) << w.position().z;
            top = std::max(top, w.position().y);
        }
    }
    EXPECT_GT(top, 2);
    EXPECT_EQ(w.bike->recoveries(), 0);
}

// The y part of the unit forward vector is the sine of the pitch, so the result is in degrees,
// positive with the nose up and negative with it down.
float nose_up(const Rigidbody& rb) { return std::asin(rb.transform().forward().y) * kRad2Deg; }

struct Wheelie {
    const char* what;
    float acceleration;
    bool weight_back;
    bool lifts;
};

class WheelieTest : public testing::TestWithParam<Wheelie> {};

// Full throttle from a standstill for three seconds: only a strong pull with the rider's weight
// back lifts the front, and never so far that the bike goes over or crashes.
TEST_P(WheelieTest, AHardPullWithTheWeightBackLiftsTheFrontWheel) {
    // The high top speed keeps the pull nearly steady: at 30 m/s it has lost 30² / 70², less than
    // a fifth.
    BikeWorld w({.acceleration = GetParam().acceleration, .top_speed = 70});
    w.bike->forward_input = 1;
    w.bike->shift_input = GetParam().weight_back;
    float most = 0, least = 90;
    int front_up = 0;
    for (int i = 0; i < 150; ++i) {
        w.steps(1);
        most = std::max(most, nose_up(*w.rb));
        least = std::min(least, nose_up(*w.rb));
        // A compression of 0 means the wheel carries nothing. Asking for a loaded rear wheel as
        // well keeps a bike with both wheels in the air from counting.
        if (w.bike->front_compression() == 0 && w.bike->rear_compression() > 0) ++front_up;
    }
    // More than 50 steps is over a second with the front wheel up, so a short bounce does not
    // count as a wheelie.
    EXPECT_EQ(front_up > 50, GetParam().lifts) << front_up << " steps with the front up";
    EXPECT_EQ(most > 8, GetParam().lifts) << most;
    EXPECT_LT(most, 32);
    EXPECT_GT(least, -3);
    EXPECT_EQ(w.bike->crashes(), 0);
    EXPECT_EQ(w.bike->recoveries(), 0);
    EXPECT_GT(w.position().z, 20);
}

INSTANTIATE_TEST_SUITE_P(Pulls, WheelieTest,
                         testing::Values(Wheelie{"StrongWeightBack", 10.6f, true, true},
                                         Wheelie{"StrongSeated", 10.6f, false, false},
                                         Wheelie{"WeakWeightBack", 3.5f, true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(MotorbikeController, LettingGoOfTheWeightBackPutsTheFrontDownAgain) {
    BikeWorld w({.acceleration = 10.6f, .top_speed = 70});
    w.bike->forward_input = 1;
    w.bike->shift_input = true;
    w.run_for(1.5);
    ASSERT_GT(w.bike->wheelie_angle(), 8);
    // The throttle stays held, so shifting the weight forward is the one thing that changes
    // between the two halves.
    w.bike->shift_input = false;
    w.run_for(1.5);
    EXPECT_FLOAT_EQ(w.bike->wheelie_angle(), 0);
    EXPECT_GT(w.bike->front_compression(), 0);
    EXPECT_NEAR(nose_up(*w.rb), 0, 2);
}

struct Stoppie {
    float brake_input;
    bool lifts;
};

class StoppieTest : public testing::TestWithParam<Stoppie> {};

// From 30 m/s: a full front brake on a bike with strong brakes lifts the rear, a gentle one
// does not; either way the bike stops on its wheels.
TEST_P(StoppieTest, HardBrakingFromSpeedLiftsTheRearWheel) {
    BikeWorld w({.top_speed = 60, .brake = 15});
    w.rb->set_velocity(w.rb->transform().forward() * 30);
    w.bike->reverse_input = GetParam().brake_input;
    float least = 90;
    int rear_up = 0;
    for (int i = 0; i < 250; ++i) {
        w.steps(1);
        least = std::min(least, nose_up(*w.rb));
        if (w.bike->rear_compression() == 0 && w.bike->front_compression() > 0) ++rear_up;
        // Reverse input backs the bike up once it has stopped, so the loop must end here. From 30
        // m/s at 15 m/s² the stop takes about 2 s, and roughly twice that at half brake; the cap
        // is 5 s.
        if (w.bike->forward_speed() < 0.3f) break;
    }
    EXPECT_EQ(rear_up > 10, GetParam().lifts) << rear_up;
    EXPECT_EQ(least < -5, GetParam().lifts) << least;
    // The nose may dip, but by less than 18 degrees, so the bike does not go over its front wheel.
    EXPECT_GT(least, -18);
    EXPECT_LT(w.bike->forward_speed(), 0.5f);
    EXPECT_EQ(w.bike->crashes(), 0);
    w.bike->reverse_input = 0;
    w.run_for(1);
    EXPECT_NEAR(nose_up(*w.rb), 0, 2);
}

INSTANTIATE_TEST_SUITE_P(Brakes, StoppieTest, testing::Values(Stoppie{1, true}, Stoppie{0.5f, false}));

struct Jump {
    const char* what;
    float speed;
    bool brake_in_air;  // drops the nose
    bool crashes;
};

class JumpTest : public testing::TestWithParam<Jump> {};

// Off the top of a 12 degree ramp three metres high. A bike left alone levels itself and the
// springs take the landing; held on the brake in the air it comes down nose first and is
// thrown.
TEST_P(JumpTest, ARampJumpLandsOnItsWheelsUnlessItComesDownNoseFirst) {
    BikeWorld w({.top_speed = 60});
    GameObject& ramp = w.box("Ramp", {0, 0, 25}, {8, 1, 28});
    ramp.transform().set_euler_angles({-12, 0, 0});
    w.rb->set_velocity(w.rb->transform().forward() * GetParam().speed);
    w.bike->forward_input = 0.6f;
    float air = 0, longest_air = 0, most_squeeze = 0;
    bool jumped = false;
    for (int i = 0; i < 320; ++i) {
        w.steps(1);
        // This is the time of the present flight, counted in steps of 0.02 s and set back to 0
        // whenever the bike is grounded.
        air = w.bike->grounded() ? 0 : air + 0.02f;
        longest_air = std::max(longest_air, air);
        jumped = jumped || w.position().y > 3;
        // Hops before the climb do not count, and after a crash the brake is let go so that it
        // does not hinder the recovery. The inputs set below act from the next step.
        const bool flying = !w.bike->grounded() && jumped && w.bike->crashes() == 0;
        w.bike->reverse_input = GetParam().brake_in_air && flying ? 1.0f : 0.0f;
        w.bike->forward_input = flying ? 0.0f : 0.6f;
        // The ramp ends near z = 39, so beyond 45 the squeeze comes from landing and not from
        // meeting the foot of the ramp.
        if (jumped && w.position().z > 45)
            most_squeeze = std::max({most_squeeze, w.bike->front_compression(), w.bike->rear_compression()});
    }
    ASSERT_TRUE(jumped);
    EXPECT_GT(longest_air, 0.6f);
    EXPECT_EQ(w.bike->crashes() > 0, GetParam().crashes);
    if (!GetParam().crashes) {
        EXPECT_GT(most_squeeze, 2 * MotorbikeController::rest_compression());
        EXPECT_GT(w.bike->forward_speed(), 5);
        // Still facing straight down the ramp's line.
        EXPECT_LT(std::abs(w.rb->transform().forward().x), 0.05f);
    }
    // The run lasts 6.4 s, long enough that even the bike that was thrown must be standing again.
    EXPECT_FALSE(w.bike->down());
    EXPECT_GT(dot(w.rb->transform().up(), Vec3::up()), 0.98f);
}

INSTANTIATE_TEST_SUITE_P(Landings, JumpTest,
                         testing::Values(Jump{"LeftAlone", 20, false, false},
                                         Jump{"Slower", 14, false, false}, Jump{"NoseFirst", 20, true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(MotorbikeController, WithoutARigidbodyItWarnsOnceAndDoesNothing) {
    test::PhysicsWorld w;
    w.spawn("Bare").add_component<MotorbikeController>();
    w.steps(5);
    EXPECT_EQ(w.log.count("has no rigidbody"), 1);
}

// An empty log text means that the document must produce no log lines at all, not merely that the
// text goes unchecked.
struct TuningCase {
    const char* json;
    std::size_t bikes;
    const char* log;
};
class TuningParse : public testing::TestWithParam<TuningCase> {};

TEST_P(TuningParse, ReadsGoodBikesAndSkipsBadOnesWithALogLine) {
    test::TestWorld w;
    auto list = parse_motorbike_tunings(GetParam().json);
    EXPECT_EQ(list.size(), GetParam().bikes);
    if (*GetParam().log)
        EXPECT_TRUE(w.log.contains(GetParam().log));
    else
        EXPECT_TRUE(w.log.lines().empty());
}

// One bad field drops its whole bike and leaves its neighbours. An empty object is a valid bike
// made of defaults, so [7, {}] gives one. A document that is cut short or is not an array gives
// none.
INSTANTIATE_TEST_SUITE_P(
    Documents, TuningParse,
    testing::Values(TuningCase{R"([{"name":"a","top_speed":30},{"name":"b","mass":180}])", 2, ""},
                    TuningCase{R"([{"top_speed":-3},{"name":"ok"}])", 1, "'top_speed' must be a number"},
                    TuningCase{R"([{"acceleration":"fast"}])", 0, "'acceleration' must be a number"},
                    TuningCase{R"([7, {}])", 1, "is not an object"},
                    TuningCase{R"({"name":"a"})", 0, "not a JSON array"},
                    TuningCase{R"([{"name":)", 0, "not a JSON array"}));

TEST(MotorbikeTuning, MissingFieldsKeepTheirDefaults) {
    auto list = parse_motorbike_tunings(R"([{"name":"city","top_speed":31.5}])");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "city");
    EXPECT_FLOAT_EQ(list[0].top_speed, 31.5f);
    EXPECT_FLOAT_EQ(list[0].mass, MotorbikeTuning{}.mass);
}

TEST(MotorbikeController, WheelsTurnAsFastAsTheGroundGoesBy) {
    BikeWorld w;
    w.bike->forward_input = 1;
    w.run_for(1);
    float turned = 0, last = w.bike->wheel_spin();
    float from_z = w.position().z;
    for (int i = 0; i < 100; ++i) {
        w.steps(1);
        float d = w.bike->wheel_spin() - last;
        // The spin angle wraps after a full turn. Going from 6.2 to 0.1 gives -6.1, and adding 2π
        // makes it the true 0.18. This holds as long as the wheel turns less than half way round
        // in a step.
        if (d < -std::numbers::pi_v<float>) d += 2 * std::numbers::pi_v<float>;
        turned += d;
        last = w.bike->wheel_spin();
    }
    float rolled = w.position().z - from_z;
    ASSERT_GT(rolled, 20);
    EXPECT_NEAR(turned * w.bike->wheel_radius, rolled, rolled * 0.03f);
}

TEST(MotorbikeController, TheBrakeLightIsOnOnlyWhileBrakingForward) {
    BikeWorld w;
    w.bike->forward_input = 1;
    w.run_for(2);
    EXPECT_FALSE(w.bike->braking());
    w.bike->forward_input = 0;
    w.bike->reverse_input = 1;
    w.steps(2);
    EXPECT_TRUE(w.bike->braking());
    // The reverse input is still held, so the light has to follow what the bike is doing and not
    // the input.
    w.run_for(4);  // stopped, now backing up
    EXPECT_FALSE(w.bike->braking());
}

// Full steering corners as hard as the tyres hold at any speed, so the circle grows with the
// square of the speed over the grip (and does not blow up at speed for a slow bike).
struct CornerCase {
    float grip;
    float top_speed;
};
class Cornering : public testing::TestWithParam<CornerCase> {};

TEST_P(Cornering, FullSteeringAtSixtyRidesTheCircleTheGripAllows) {
    test::PhysicsWorld w;
    // Balancing 0.95 · 1.8 = 1.71 g takes a lean of almost 60 degrees, so the limit is raised to
    // leave the grip in charge of the circle.
    MotorbikeTuning t{.top_speed = GetParam().top_speed, .grip = GetParam().grip, .max_lean = 60};
    MotorbikeFigures f = measure_motorbike(w.engine, t);
    float v = 60 / 3.6f;
    // This is a diameter, twice v² over the sideways acceleration. For a grip of 1.1 it is 555.6 /
    // 10.25, about 54 m; for 1.8 it is about 33 m.
    float ideal = 2 * v * v / (0.95f * GetParam().grip * 9.81f);
    EXPECT_NEAR(f.circle_at_60_m, ideal, ideal * 0.08f);
    // Doubling the speed would ideally make the circle four times as large; 2.5 leaves room for
    // other limits at low speed.
    EXPECT_GT(f.circle_at_60_m, f.circle_at_30_m * 2.5f);
}

// The first two cases share a grip but not a top speed, and so must ride the same circle.
INSTANTIATE_TEST_SUITE_P(Grips, Cornering,
                         testing::Values(CornerCase{1.1f, 30}, CornerCase{1.1f, 78}, CornerCase{1.8f, 78}));

TEST(MotorbikeTrial, FiguresMatchTheTuningTheyComeFrom) {
    test::PhysicsWorld w;
    MotorbikeTuning t{.acceleration = 8, .top_speed = 50, .brake = 12};
    MotorbikeFigures f = measure_motorbike(w.engine, t);
    // Pull falls with the square of the speed towards the top speed: t = T/a · atanh(v/T).
    float hundred = 100 / 3.6f;
    // That is 6.25 · atanh(0.556), about 3.9 s. Braking at 12 m/s² from 27.8 m/s then takes about
    // 32 m.
    EXPECT_NEAR(f.zero_to_100_s, 50 / 8.0f * std::atanh(hundred / 50), 0.25f);
    EXPECT_NEAR(f.top_speed_kmh, 180, 2);
    EXPECT_NEAR(f.brake_from_100_m, hundred * hundred / (2 * 12), 2.5f);
}

TEST(MotorbikeTrial, ABikeSlowerThanAHundredHasNoZeroToHundredOrBrakingFigure) {
    test::PhysicsWorld w;
    MotorbikeFigures f = measure_motorbike(w.engine, MotorbikeTuning{.top_speed = 25});
    // A top speed of 25 m/s is 90 km/h, so the bike cannot reach 100, and a negative figure marks
    // what could not be measured.
    EXPECT_LT(f.zero_to_100_s, 0);
    EXPECT_LT(f.brake_from_100_m, 0);
    EXPECT_NEAR(f.top_speed_kmh, 90, 2);
}

}  // namespace
}  // namespace pc
