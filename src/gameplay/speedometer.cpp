/*
 * Redraws the dial from whatever bike the gameplay handler holds, rewriting a label only when its
 * value changed. Enabling picks the unit and forgets the speed last shown, so the next update
 * writes it afresh in that unit. With no bike, the dial keeps its last reading.
 */
#include "gameplay/speedometer.hpp"

#include "core/player_settings.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "platform/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <cmath>
#include <string>

namespace pc {

int Speedometer::shown_speed(float bike_speed, bool miles) {
    // Reversing reads as a positive speed; 10 m/s shows 36 km/h or 22 mph.
    const float body = std::abs(bike_speed) / MotorbikeController::kSpeedFactor;
    return static_cast<int>(std::lround(body * (miles ? kMphPerMetrePerSecond : kKmhPerMetrePerSecond)));
}

std::string Speedometer::gear_caption(int gear, int gears) {
    if (gear < 0) return "R";
    if (gear == 0) return "N";
    return gears <= 1 ? "D" : std::to_string(gear);
}

void Speedometer::on_enable() {
    miles_ = PlayerSettings::miles(engine().prefs());
    if (UnitText) UnitText->text = miles_ ? MphCaption : KmhCaption;
    // No shown speed is negative, so -1 forces a rewrite.
    shown_speed_ = -1;
}

void Speedometer::update() {
    const VehicleGameplayHandler* handler = VehicleGameplayHandler::Instance.get();
    const MotorbikeController* bike = handler ? handler->bikeControl.get() : nullptr;
    if (!bike) return;
    // Whole numbers, rewritten only when they change, so the label is not re-laid out each frame.
    const int speed = shown_speed(bike->speed, miles_);
    if (speed != shown_speed_ && SpeedText) SpeedText->text = std::to_string(speed);
    shown_speed_ = speed;
    const GearState& g = bike->gear_state();
    // Reverse is tested first; neutral needs both a near standstill and a closed throttle, so
    // opening it shows the gear at once.
    const int gear =
        bike->forward_speed() < -0.5f ? -1 : (bike->speed < 1 && bike->throttle() == 0 ? 0 : g.gear);
    if (gear != shown_gear_ && GearText) GearText->text = gear_caption(gear, bike->tuning.gears);
    shown_gear_ = gear;
    if (RevBar) {
        const float range = bike->tuning.redline_rpm - bike->tuning.idle_rpm;
        // Empty at idle, full at the redline; equal limits would divide by zero.
        RevBar->set_fill_amount(range > 0 ? (g.rpm - bike->tuning.idle_rpm) / range : 0);
    }
}

}  // namespace pc
