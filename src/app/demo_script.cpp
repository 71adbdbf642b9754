/*
 * Builds the attract mode as plain scenario text, one string a mission. demo_scripts sorts the
 * missions by tier, asks tier_bike which bike the rider should have by then and writes the
 * commands that ride from the zone to the pay. The strings belong in the returned order on one
 * profile, because a bike is set only where it differs from the one before.
 */
#include "app/demo_script.hpp"

#include "content/content_data.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace pc {

// Adds up the pay of the missions in lower tiers, then keeps the fastest bike whose price is
// within that sum. The search starts from bike 0 without a look at its price, so 0 is also the
// answer for an empty list; on equal speeds the earlier bike stays.
int tier_bike(const GameContent& c, int tier) {
    int earned = 0;
    for (const MissionContent& m : c.missions)
        if (m.tier < tier) earned += m.win;
    int best = 0;
    for (std::size_t i = 0; i < c.bikes.size(); ++i)
        if (c.bikes[i].price <= earned && c.bikes[i].tuning.top_speed > c.bikes[best].tuning.top_speed)
            best = static_cast<int>(i);
    return best;
}

std::vector<std::string> demo_scripts(const GameContent& c) {
    std::vector<std::string> out;
    std::vector<std::size_t> order(c.missions.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so missions of one tier keep their content order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return c.missions[a].tier < c.missions[b].tier; });
    int bike = 0;
    for (const std::size_t i : order) {
        const MissionContent& m = c.missions[i];
        std::string s = "wait-until scene 03_GameplayScene 10\nframes 2\n";
        if (const int wanted = c.bikes.empty() ? 0 : tier_bike(c, m.tier); wanted != bike) {
            bike = wanted;
            s += fmt::format(
                "pref-set Vehicle{0} int 1\npref-set VehicleSelected int {0}\npress PauseResumeGame_Pause\n"
                "wait 0.5\npress RestartGame\nwait-until scene 03_GameplayScene 10\nwait 3\n",
                bike);
        }
        // The zone takes the mission's index in the content, not its place in the sorted order.
        s += fmt::format("autopilot MissionZone{}\nwait-until active MissionInfoPanel true 15\n", i);
        // The tank may run dry at the zone, under the offer.
        s += "press-if-shown FuelRefilledContinue\nwait 1\npress AcceptMission\nwait 1\n";
        if (m.kind == "follow" || m.kind == "ram") {
            for (const MissionObject* car : m.with_role("car"))
                s += fmt::format("autopilot {}{}\n", car->name, m.kind == "ram" ? " ram" : "");
        } else {
            const char* role = m.kind == "checkpoints" ? "checkpoint"
                               : m.kind == "collect"   ? "parcel"
                                                       : "gate";
            for (const MissionObject* o : m.with_role(role))
                s += fmt::format("autopilot {}{}\n", o->name, m.kind == "speed_gate" ? " through" : "");
        }
        s += "wait-until active MissionCompletePanel true 10\nwait 0.3\npress Continue\nwait 2\n";
        out.push_back(std::move(s));
    }
    return out;
}

std::string demo_recovery_script() {
    return "press-if-shown Continue\nwait 1\npress-if-shown PauseResumeGame_Pause\nwait 0.5\n"
           "press RestartGame\nwait-until scene 03_GameplayScene 10\nwait 3\n";
}

}  // namespace pc
