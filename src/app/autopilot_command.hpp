#pragma once

namespace pc {

class Engine;
class ScenarioRunner;

// The scenario commands that ride the player's bike on its own: `autopilot TARGET [SPEED]
// [ram]` and the probe `arrived TARGET`.
void add_autopilot_commands(ScenarioRunner& runner, Engine& engine);

}  // namespace pc
