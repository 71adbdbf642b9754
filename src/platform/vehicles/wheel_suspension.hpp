#pragma once

#include "platform/math.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace pc {

class Physics;
class Rigidbody;
class Transform;

struct WheelSprings {
    float ray_length;        // suspension travel plus wheel radius
    float rest_compression;  // metres the springs sink under the vehicle's weight
    float damping;           // fraction of critical damping
};

struct GroundContact {
    static constexpr std::size_t kMaxWheels = 4;
    bool grounded = false;
    Vec3 normal = Vec3::up();  // mean normal under the wheels that touch
    // Metres each spring is pressed in, by mount (the first kMaxWheels); 0 for a wheel off
    // the ground.
    std::array<float, kMaxWheels> compression{};
};

// Pushes the body up on each wheel mount (local to `body_frame`) whose ray along `down` finds
// the ground, each wheel carrying an equal share of the weight.
GroundContact apply_wheel_springs(Physics& physics, Rigidbody& rb, const Transform& body_frame,
                                  std::span<const Vec3> mounts, Vec3 down, const WheelSprings& springs);

}  // namespace pc
