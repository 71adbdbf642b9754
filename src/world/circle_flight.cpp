#include "world/circle_flight.hpp"

#include "platform/engine.hpp"
#include "platform/transform.hpp"

#include <cmath>
#include <numbers>

namespace pc {

void CircleFlight::update() {
    if (radius <= 0) return;
    angle_ = std::fmod(angle_ + speed / radius * engine().time().delta_time(), 2 * std::numbers::pi_v<float>);
    const float c = std::cos(angle_), s = std::sin(angle_);
    transform().set_position(centre + Vec3{c * radius, 0, s * radius});
    // Moving anticlockwise seen from above, the heading is the tangent (-sin, cos).
    transform().set_rotation(Quat::euler(0, std::atan2(-s, c) * 180 / std::numbers::pi_v<float>, 0));
}

}  // namespace pc
