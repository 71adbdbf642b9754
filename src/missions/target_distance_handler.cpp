/*
 * Measures the distance from player to target each update, then either reports a loss or refreshes
 * the readout. The player is taken once, in start, and without it updates do nothing. Enabling
 * begins a new attempt.
 */
#include "missions/target_distance_handler.hpp"

#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/objective_support.hpp"
#include "platform/game_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

#include <string>

namespace pc {

void TargetDistanceHandler::start() {
    if (const VehicleGameplayHandler* vehicles = VehicleGameplayHandler::Instance.get())
        Player = vehicles->CurrentPlayer;
}

void TargetDistanceHandler::on_enable() { IsInMission = true; }

void TargetDistanceHandler::update() {
    if (!Target || !IsInMission || !Player) return;
    const float d = distance(Player->transform().position(), Target->transform().position());
    if (d > SafeDistance) {
        // Cleared so the loss is reported once, not on every later update.
        IsInMission = false;
        objective::report_lost();
        return;
    }
    // The cast drops the fraction: 25.7 of a safe 100 shows "25m" and fills 0.743 of the image.
    if (DistanceText) DistanceText->text = std::to_string(static_cast<int>(d)) + "m";
    if (DistaceImage) DistaceImage->set_fill_amount(1.0f - d / SafeDistance);
}

}  // namespace pc
