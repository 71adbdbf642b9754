/*
 * Turns the CameraPosition object towards the target every frame and reads the arrow's angle and
 * the distance from it. Without a target or pointer it hides its graphics and waits for a later
 * frame to bring them back.
 */
#include "missions/mission_2d_arrow_direction.hpp"

#include "platform/game_object.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

#include <string>

namespace pc {

void Mission2DArrowDirection::awake() { Instance = this; }

void Mission2DArrowDirection::update() {
    // Done ahead of the early return so that a cleared target reaches the overlay too.
    if (NavigationOverlay* nav = Overlay.get()) nav->target = target;
    if (!target || !CameraPosition) {
        DisableChilderns();
        return;
    }
    Transform& pointer = CameraPosition->transform();
    const Vec3 goal = target->transform().position();
    const float d = pc::distance(goal, pointer.position());
    if (distance) distance->text = std::to_string(static_cast<int>(d)) + "m";
    pointer.look_at(goal, Vec3::up());
    // The yaw is relative to the pointer's parent; a yaw of 90 gives the arrow a z angle of 270.
    const float yaw = pointer.local_euler_angles().y;
    if (Arrow) Arrow->transform().set_local_euler_angles({0, 0, 360.0f - yaw});
    EnableChilderns();
}

void Mission2DArrowDirection::EnableChilderns() { show_all(true); }

void Mission2DArrowDirection::DisableChilderns() { show_all(false); }

// Switches the image and the children but leaves this object itself active, so update can show
// them again later.
void Mission2DArrowDirection::show_all(bool on) {
    if (Image* image = get_component<Image>()) image->set_enabled(on);
    GameObject& self = game_object();
    for (std::size_t i = 0; i < self.child_count(); ++i) self.child(i)->set_active(on);
}

}  // namespace pc
