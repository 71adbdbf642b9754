/*
 * Scales the turn by the frame's time, so the rotor's speed does not depend on the frame rate.
 */
#include "world/rotate_heli_wings.hpp"

#include "platform/engine.hpp"
#include "platform/transform.hpp"

namespace pc {

void RotateHeliWings::update() {
    float step = Speed * engine().time().delta_time();
    transform().rotate(MoveRight ? Vec3{step, 0, 0} : Vec3{0, step, 0});
}

}  // namespace pc
