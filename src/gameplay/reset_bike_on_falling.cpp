/*
 * Catches a motorbike entering the trigger and moves the gameplay handler's current bike up to
 * kResetHeight, keeping its x and z.
 */
#include "gameplay/reset_bike_on_falling.hpp"

#include "gameplay/vehicle_gameplay_handler.hpp"
#include "platform/collider.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

namespace pc {

void ResetBikeOnFalling::on_trigger_enter(Collider& other) {
    if (!other.game_object().get_component_in_parent<MotorbikeController>()) return;
    auto handler = VehicleGameplayHandler::Instance;
    GameObject* bike = handler ? handler->CurrentPlayer.get() : nullptr;
    if (!bike) {
        log_warning("a bike fell into '{}' but there is no current player to lift", game_object().name());
        return;
    }
    // Only the position is written, so speed and rotation are left as they were: a bike at (5,
    // -30, 8) goes to (5, 20, 8).
    Vec3 p = bike->transform().position();
    bike->transform().set_position({p.x, kResetHeight, p.z});
}

}  // namespace pc
