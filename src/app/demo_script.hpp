#pragma once

#include <string>
#include <vector>

namespace pc {

struct GameContent;

// The bike a career tier expects: the fastest that the pay of every mission of the tiers before
// it buys (the starting bike in the first tier).
[[nodiscard]] int tier_bike(const GameContent& content, int tier);

// The attract mode as scenarios, one a mission: the career's missions in the order its tiers
// open them, each ridden on autopilot from its zone through its objectives to its pay. At the
// start of each tier the demo's own profile is handed the bike the tier expects and the ride
// restarts on it from the pause panel.
[[nodiscard]] std::vector<std::string> demo_scripts(const GameContent& content);

// Puts the ride back to a fresh start after a demo mission that did not go to plan.
[[nodiscard]] std::string demo_recovery_script();

}  // namespace pc
