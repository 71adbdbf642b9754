#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/vehicles/posed_part.hpp"

namespace pc {

class MotorbikeController;
class Transform;

// Poses a jointed rider sitting on the bike whose controller is on an ancestor: the body
// leans with the bike (it rides on it), the torso tucks in towards the top speed, the head
// turns into the corner and the left foot goes down to the ground when the bike stops.
// The joints are the rider's descendants "Torso", "Head" and "LeftLeg"; their rest pose is
// the one they have when the rider starts.
//
// While the bike is down the rider is thrown off: flung on with the bike's speed, head over
// heels, coming to rest on its back on the ground the physics finds below; when the bike is
// back up the rider is on the seat again.
class RiderPose final : public Component {
public:
    float tuck = 22;       // degrees the torso bends further forward at top speed
    float head_turn = 30;  // degrees at full steering
    // The left leg's rotation with the foot on the ground, relative to its parent.
    Quat foot_down = Quat::identity();

    // 0 seated with the feet up, 1 the left foot on the ground.
    [[nodiscard]] float foot_down_amount() const { return foot_; }
    [[nodiscard]] float tuck_amount() const { return tuck_now_; }
    // Off the bike, flying or lying.
    [[nodiscard]] bool thrown() const { return thrown_; }

private:
    void start() override;
    void late_update() override;
    void fly(const MotorbikeController& bike, float dt);
    void sit();

    PosedPart torso_, head_, leg_;
    float foot_ = 0;
    float tuck_now_ = 0;
    Vec3 seat_ = {};
    Quat seat_rotation_ = Quat::identity();
    bool thrown_ = false;
    Vec3 velocity_ = {};
    float spin_ = 0;  // degrees a second, head over heels
    float tumbled_ = 0;
};

}  // namespace pc
