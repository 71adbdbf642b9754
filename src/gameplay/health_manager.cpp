#include "gameplay/health_manager.hpp"

#include "core/percentage_label.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

namespace pc {

HealthManager::HealthManager() {
    bind_routine(kHealthBarValueUpdate, [this] { return HealthBarValueUpdate(); });
}

void HealthManager::awake() { listen_to_cars(); }

void HealthManager::on_enable() { ResetHealthValues(); }

// Components added after this one woke are in place by now.
void HealthManager::start() { listen_to_cars(); }

void HealthManager::listen_to_cars() {
    for (CarController* car : game_object().get_components_in_children<CarController>(true)) {
        Ref<CarController> ref(car);
        car->on_collision_damage.connect(*this, [this, ref](Collider& other, float impact) {
            // Only the health nearest above the car takes its blows, and only from the player's bike.
            if (!ref || ref->game_object().get_component_in_parent<HealthManager>() != this) return;
            if (!other.game_object().get_component_in_parent<MotorbikeController>()) return;
            ApplyDamage(impact / 2);
        });
    }
}

void HealthManager::ResetHealthValues() {
    currentHealth = MaxHealth;
    if (HealthBar) HealthBar->set_fill_amount(1);
    if (HealthPercentageText) HealthPercentageText->text = "100%";
}

void HealthManager::ApplyDamage(float damageValue) {
    currentHealth = currentHealth - damageValue;
    if (currentHealth <= 0) {
        currentHealth = 0;
        OnDeath.invoke();
    }
    // One animation at a time: the newest runs the bar on down to the newest health at the
    // same speed, and no earlier one holds it at an older value.
    stop_routine(bar_routine_);
    bar_routine_ = start_routine(kHealthBarValueUpdate);
}

void HealthManager::OnDeathFunction() { OnDeath.invoke(); }

Routine HealthManager::HealthBarValueUpdate() {
    log_info("Corontine started");
    float target = 0;
    if (MaxHealth > 0)
        target = currentHealth / MaxHealth;
    else
        log_warning("MaxHealth on '{}' is {}; it must be positive, the bar runs to empty",
                    game_object().name(), MaxHealth);
    while (HealthBar && HealthBar->fill_amount() != target) {
        log_info("Corontine continue");
        HealthBar->set_fill_amount(HealthBar->fill_amount() - kBarSpeed * engine().time().delta_time());
        if (HealthPercentageText) HealthPercentageText->text = percentage_label(HealthBar->fill_amount());
        if (HealthBar->fill_amount() < target) HealthBar->set_fill_amount(target);
        co_await end_of_frame();
        log_info("Corontine Ended");
    }
}

}  // namespace pc
