/*
 * Picks one bike from the list by the stored selection, activates it and shares it through
 * CurrentPlayer and bikeControl. Other components reach these through Instance, set in awake
 * before start fills them. StopBike and StartBike then act on that bike by switching player
 * control and drag, and do nothing to it while the references are empty.
 */
#include "gameplay/vehicle_gameplay_handler.hpp"

#include "gameplay/gameplay_manager.hpp"

#include "core/user_profile_manager.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/follow_camera.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

namespace pc {

void VehicleGameplayHandler::awake() { Instance = this; }

int VehicleGameplayHandler::selected_index() const {
    int i = UserProfileManager::Instance ? UserProfileManager::Instance->VehicleSelected() : 0;
    // With three bikes, a stored 3 or -1 falls back to bike 0. The caller must have ruled out an
    // empty list, as start does.
    if (i < 0 || i >= static_cast<int>(Vehicles.size())) {
        log_warning("stored VehicleSelected {} is not one of the {} bikes; using bike 0", i, Vehicles.size());
        return 0;
    }
    return i;
}

void VehicleGameplayHandler::start() {
    if (Vehicles.empty()) {
        log_warning("VehicleGameplayHandler has no bikes to put into the scene");
        return;
    }
    int i = selected_index();
    const VehicleInfo& info = Vehicles[static_cast<std::size_t>(i)];
    CurrentPlayer = info.VehicleModel;
    if (!CurrentPlayer) {
        log_warning("bike {} has no VehicleModel", i);
        return;
    }
    if (auto* nav = engine().find_object_of_type<NavigationOverlay>()) nav->player = CurrentPlayer;
    CurrentPlayer->set_active(true);
    if (bikeCamera) {
        bikeCamera->target = CurrentPlayer;
        bikeCamera->rider = info.VehicleRider;
    }
    // Stays null when the model has no controller; users of bikeControl must check it.
    bikeControl = CurrentPlayer->get_component<MotorbikeController>();
}

// Every on-screen input back to zero, through the camera as the touch controls feed it.
void VehicleGameplayHandler::StopBike() {
    // Inputs are cleared first, then control is cut and the high drag brings the body to rest.
    if (GameplayManager::Instance) GameplayManager::Instance->ResetBikeValues();
    if (bikeControl) bikeControl->player_control = false;
    set_drag(kStoppedDrag);
}

void VehicleGameplayHandler::StartBike() {
    if (bikeControl) bikeControl->player_control = true;
    set_drag(kRunningDrag);
}

void VehicleGameplayHandler::set_drag(float drag) {
    Rigidbody* rb = CurrentPlayer ? CurrentPlayer->get_component<Rigidbody>() : nullptr;
    if (rb) rb->drag = drag;
}

}  // namespace pc
