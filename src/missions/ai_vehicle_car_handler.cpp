/*
 * Readies the AI car on each activation; drag and waypoint are set even when no car controller is
 * linked.
 */
#include "missions/ai_vehicle_car_handler.hpp"

#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/car_controller.hpp"

namespace pc {

void AIVehicleCarHandler::on_enable() {
    if (Rigidbody* body = get_component<Rigidbody>()) body->drag = kRunningDrag;
    if (AiDriver* driver = get_component<AiDriver>()) driver->current_waypoint = StartWayPoint;
    CarController* car = carController.get();
    if (!car) {
        log_warning("AIVehicleCarHandler: '{}' has no car controller to start", game_object().name());
        return;
    }
    // Only these two calls need the controller, which is why the check comes after the other
    // setup.
    car->start_engine();
    car->repair();
}

}  // namespace pc
