/*
 * Judges the bike's speed at the moment it enters the gate. Enabling clears the win flag and
 * fetches the controller from the current player, so a bike swapped in later is not noticed until
 * the next enable. A win sets the flag, and further entries are then ignored.
 */
#include "missions/speed_trap_handler.hpp"

#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/objective_support.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

namespace pc {

void SpeedTrapHandler::on_enable() {
    IsCheckpointCollected = false;
    const VehicleGameplayHandler* vehicles = VehicleGameplayHandler::Instance.get();
    GameObject* bike = vehicles ? vehicles->CurrentPlayer.get() : nullptr;
    bikeControl = bike ? bike->get_component<MotorbikeController>() : nullptr;
}

void SpeedTrapHandler::on_trigger_enter(Collider& other) {
    if (IsCheckpointCollected || !objective::is_bike(other)) return;
    if (!bikeControl) {
        log_warning("SpeedTrapHandler: '{}' has no bike controller to read the speed from",
                    game_object().name());
        return;
    }
    // The comparison is strict: with RequiredSpeed 80, a speed of 80 fails and 80.5 wins.
    if (bikeControl->speed > static_cast<float>(RequiredSpeed)) {
        objective::play_increase_cash();
        objective::report_won();
        IsCheckpointCollected = true;
        return;
    }
    objective::play_purchased_failed();
    if (TooSlowPopup) TooSlowPopup->set_active(true);
}

}  // namespace pc
