/*
 * Polls the bike's down state each frame and fires one rumble on the change from up to down, so a
 * bike that stays down does not shake the pad again.
 */
#include "gameplay/crash_rumble.hpp"

#include "core/player_settings.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/rumble.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

namespace pc {

void CrashRumble::update() {
    VehicleGameplayHandler* handler = VehicleGameplayHandler::Instance.get();
    GameObject* bike = handler ? handler->CurrentPlayer.get() : nullptr;
    MotorbikeController* controller = bike ? bike->get_component<MotorbikeController>() : nullptr;
    const bool down = controller && controller->down();
    if (down && !was_down_ && PlayerSettings::rumble(engine().prefs()))
        if (auto* pads = engine().service<Rumble>()) pads->rumble(kStrength, kSeconds);
    // Stored even with rumble off, so turning it on during a fall fires nothing.
    was_down_ = down;
}

}  // namespace pc
