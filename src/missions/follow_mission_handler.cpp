/*
 * Exposes the win report under a bound name, so it can be invoked by name.
 */
#include "missions/follow_mission_handler.hpp"

#include "missions/objective_support.hpp"

namespace pc {

FollowMissionHandler::FollowMissionHandler() {
    bind_method(kMissionComplete, [this] { MissionComplete(); });
}

void FollowMissionHandler::MissionComplete() { objective::report_won(); }

}  // namespace pc
