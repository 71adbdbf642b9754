#pragma once

#include "platform/component.hpp"
#include "platform/ui/ui_event.hpp"

#include <string_view>

namespace pc {

class Image;
class Text;

// Health of a vehicle: takes damage, raises a death event at zero and runs the bar down to
// the new value. A car controller on this object or below it damages it when the player's
// bike rams the car.
class HealthManager final : public Component {
public:
    static constexpr float kBarSpeed = 0.5f;  // of the full bar per second
    static constexpr std::string_view kHealthBarValueUpdate = "HealthBarValueUpdate";

    float MaxHealth = 100;
    float currentHealth = 100;
    Ref<Image> HealthBar;
    Ref<Text> HealthPercentageText;
    UiEvent<> OnDeath;

    HealthManager();

    void ApplyDamage(float damageValue);
    void OnDeathFunction();

private:
    void awake() override;
    void on_enable() override;
    void start() override;

    void ResetHealthValues();
    Routine HealthBarValueUpdate();
    void listen_to_cars();

    RoutineId bar_routine_ = 0;
};

}  // namespace pc
