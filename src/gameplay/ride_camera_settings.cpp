/*
 * Copies the stored camera distance and field of view once, at awake, so a setting changed later
 * needs another awake to show; either component may be absent.
 */
#include "gameplay/ride_camera_settings.hpp"

#include "core/player_settings.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/vehicles/follow_camera.hpp"

namespace pc {

void RideCameraSettings::awake() {
    Prefs& prefs = engine().prefs();
    if (auto* follow = get_component<FollowCamera>())
        follow->distance = PlayerSettings::camera_distance(prefs);
    if (auto* camera = get_component<Camera>()) camera->field_of_view = PlayerSettings::camera_fov(prefs);
}

}  // namespace pc
