/*
 * Measures a bike by riding it: each figure builds a Trial, sets the controller's input fields,
 * steps the engine in fixed slices and reads speed and position back. The Trial spawns ground and
 * bike and lets the bike settle before the run starts, and its destructor removes both. The trials
 * run one after another in the caller's engine, so whatever else lives in that engine is stepped
 * along with them.
 */
#include "platform/vehicles/motorbike_trial.hpp"

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

constexpr double kStep = 0.02;
constexpr float kKmh = 3.6f;
// 100 km/h is about 27.8 m/s, the unit in which forward_speed() reports.
constexpr float kHundred = 100 / kKmh;  // m/s
// Far from anything a scene holds, so the trials meet nothing but their own ground.
constexpr Vec3 kOrigin{0, -5000, 0};
constexpr float kGroundHalf = 6000;

class Trial {
public:
    Trial(Engine& engine, const MotorbikeTuning& tuning) : engine_(engine) {
        ground_ = &engine.create("MotorbikeTrialGround");
        // The box is 1 m thick, so lowering its centre by half a metre puts the top face at the
        // origin's height. The shift along z leaves 100 m behind the start and 11900 m ahead for
        // the long runs.
        ground_->transform().set_position(kOrigin - Vec3{0, 0.5f, 0} + Vec3{0, 0, kGroundHalf - 100});
        ground_->add_component<BoxCollider>().size = {kGroundHalf * 2, 1, kGroundHalf * 2};
        GameObject& g = engine.create("MotorbikeTrialBike");
        g.transform().set_position(kOrigin + Vec3{0, 0.8f, 0});
        bike_ = &add_motorbike(g, tuning);
        rb_ = g.get_component<Rigidbody>();
        run(1);  // settle on the springs
    }
    ~Trial() {
        engine_.destroy(bike_->game_object());
        engine_.destroy(*ground_);
        // One more frame runs after the destroy calls, before the next Trial spawns its objects in
        // the same place.
        engine_.frame(kStep);
    }
    // A copy would destroy the same bike and ground a second time.
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

    void run(double seconds) {
        for (double t = 0; t < seconds; t += kStep) engine_.frame(kStep);
    }
    void step() { engine_.frame(kStep); }
    [[nodiscard]] float speed() const { return bike_->forward_speed(); }
    [[nodiscard]] Vec3 position() const { return rb_->transform().position(); }
    // Flattened to the horizontal so that pitching on the springs does not count as turning in
    // circle().
    [[nodiscard]] Vec3 heading() const {
        Vec3 f = rb_->transform().forward();
        return Vec3{f.x, 0, f.z}.normalized();
    }
    MotorbikeController& bike() { return *bike_; }

    // Full throttle until `target` m/s; false when the bike stops gaining first.
    bool reach(float target, double limit = 120) {
        // The throttle is still fully open when this returns, so the caller sets the inputs it
        // needs next.
        bike_->forward_input = 1;
        bike_->reverse_input = 0;
        for (double t = 0; t < limit; t += kStep) {
            if (speed() >= target) return true;
            step();
        }
        return false;
    }

    // Holds `target` m/s with the throttle and brake while steering fully for `seconds`, and
    // returns the diameter of the circle ridden over the last part of it.
    float circle(float target, double seconds) {
        bike_->steer_input = 1;
        float turned = 0, path = 0;
        Vec3 last_heading = heading(), last_position = position();
        for (double t = 0; t < seconds; t += kStep) {
            // The 0.2 keeps some drive on at the target speed. A bike 1 m/s too slow gets 0.7
            // throttle; one 1 m/s too fast gets no throttle and 0.3 brake.
            float error = target - speed();
            bike_->forward_input = std::clamp(error * 0.5f + 0.2f, 0.0f, 1.0f);
            bike_->reverse_input = std::clamp(-error * 0.3f, 0.0f, 1.0f);
            step();
            // The first half of the time lets the bike lean in and settle into a steady circle
            // before anything is summed.
            if (t > seconds / 2) {
                Vec3 h = heading(), p = position();
                // Rounding can take the dot product of two unit vectors just past 1, where acos
                // gives NaN and would spoil the whole sum.
                turned += std::acos(std::clamp(dot(h, last_heading), -1.0f, 1.0f));
                path += (Vec3{p.x, 0, p.z} - Vec3{last_position.x, 0, last_position.z}).length();
            }
            last_heading = heading();
            last_position = position();
        }
        // Arc length over angle is the radius: 50 m ridden through 5 radians is a radius of 10 m,
        // so 20 m is returned. A bike that did not turn gives -1.
        return turned > 0 ? 2 * path / turned : -1;
    }

private:
    Engine& engine_;
    GameObject* ground_;
    MotorbikeController* bike_;
    Rigidbody* rb_;
};

float zero_to_100(Engine& engine, const MotorbikeTuning& tuning) {
    Trial trial(engine, tuning);
    trial.bike().forward_input = 1;
    for (double t = 0; t < 60; t += kStep) {
        // Tested before each step, so the time is that of the steps already taken, to the nearest
        // kStep.
        if (trial.speed() >= kHundred) return static_cast<float>(t);
        trial.step();
    }
    return -1;
}

float top_speed(Engine& engine, const MotorbikeTuning& tuning) {
    Trial trial(engine, tuning);
    trial.bike().forward_input = 1;
    float best = 0;
    for (double t = 0; t < 120; t += 2) {
        trial.run(2);
        // Top speed counts as reached once two seconds of full throttle gain less than 0.05 m/s
        // over the best so far.
        if (trial.speed() < best + 0.05f) break;
        best = std::max(best, trial.speed());
    }
    return std::max(best, trial.speed()) * kKmh;
}

float brake_from_100(Engine& engine, const MotorbikeTuning& tuning) {
    Trial trial(engine, tuning);
    if (!trial.reach(kHundred)) return -1;
    trial.bike().forward_input = 0;
    trial.bike().reverse_input = 1;
    Vec3 from = trial.position();
    // Ends just above zero because the same input drives the bike backwards once it has stopped,
    // which would alter the distance.
    for (double t = 0; t < 30 && trial.speed() > 0.2f; t += kStep) trial.step();
    Vec3 to = trial.position();
    return (Vec3{to.x, 0, to.z} - Vec3{from.x, 0, from.z}).length();
}

float circle_at(Engine& engine, const MotorbikeTuning& tuning, float kmh) {
    Trial trial(engine, tuning);
    float target = kmh / kKmh;
    if (!trial.reach(target)) return -1;
    // Of the 16 seconds, about the last 8 are measured.
    return trial.circle(target, 16);
}

}  // namespace

MotorbikeFigures measure_motorbike(Engine& engine, const MotorbikeTuning& tuning) {
    MotorbikeFigures f;
    f.zero_to_100_s = zero_to_100(engine, tuning);
    f.top_speed_kmh = top_speed(engine, tuning);
    f.brake_from_100_m = brake_from_100(engine, tuning);
    f.circle_at_30_m = circle_at(engine, tuning, 30);
    f.circle_at_60_m = circle_at(engine, tuning, 60);
    return f;
}

}  // namespace pc
