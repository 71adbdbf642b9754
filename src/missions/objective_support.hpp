#pragma once

namespace pc {

class Collider;

// What every objective shares: who counts as the bike, and how an outcome is reported.
namespace objective {

inline constexpr float kOutcomeDelay = 2.0f;

// The player's bike: a collider with a motorbike controller on its object or above it.
[[nodiscard]] bool is_bike(const Collider& other);
void report_won();
void report_lost();
void play_increase_cash();
void play_purchased_failed();

}  // namespace objective
}  // namespace pc
