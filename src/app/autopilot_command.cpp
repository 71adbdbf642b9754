#include "app/autopilot_command.hpp"

#include "app/scenario_runner.hpp"
#include "content/autopilot.hpp"
#include "content/content_data.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <fmt/format.h>

#include <charconv>
#include <memory>
#include <set>

namespace pc {
namespace {

using Outcome = ScenarioRunner::Outcome;

// A ride may take its way at walking pace, plus the time to get going and round the traffic.
constexpr double kSlowestPace = 4;  // m/s
constexpr double kSpareSeconds = 30;
// A target that drives is followed until it stops, however long its own route is.
constexpr double kChaseSeconds = 300;
// What a rider presses to ride on when the game stops the bike on the way: another mission's
// offer, turned down, and the empty tank's refill. A ride gives up after this many stops.
constexpr const char* kRideOn[] = {"DeclineMission", "FuelRefilledContinue"};
constexpr int kStopsRiddenOn = 6;
// An offer shows once its camera has flown over its mission.
constexpr double kPanelWait = 10;  // s
// A panel takes the pointer once it has started to fade in; the rider reads it first.
constexpr double kPanelRead = 0.3;  // s

const char* shown(Engine& engine) {
    for (const char* name : kRideOn)
        if (GameObject* g = engine.find(name); g && g->active_in_hierarchy()) return name;
    return nullptr;
}

struct Rides {
    std::set<std::string> arrived;
};

}  // namespace

void add_autopilot_commands(ScenarioRunner& runner, Engine& engine) {
    auto rides = std::make_shared<Rides>();
    runner.add_command("autopilot", [&runner, &engine, rides](const ScriptLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() < 2 || w.size() > 7) {
            error = "autopilot takes a target, then optionally a speed in km/h, ram, through and for SECONDS";
            return Outcome::ScriptError;
        }
        GameObject* target = engine.find(w[1]);
        if (!target) {
            error = fmt::format("object not found: {}", w[1]);
            return Outcome::ScriptError;
        }
        float kmh = 0;
        bool ram = false, through = false;
        double ride_for = 0;  // a ride cut short on purpose, as a screenshot or a demo wants
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "ram") {
                ram = true;
                continue;
            }
            if (w[i] == "through") {
                through = true;
                continue;
            }
            if (w[i] == "for") {
                const std::string& n = i + 1 < w.size() ? w[++i] : w[i];
                auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), ride_for);
                if (ec != std::errc{} || end != n.data() + n.size() || ride_for <= 0) {
                    error = fmt::format("autopilot: not a number of seconds: {}", n);
                    return Outcome::ScriptError;
                }
                continue;
            }
            auto [end, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), kmh);
            if (ec != std::errc{} || end != w[i].data() + w[i].size() || kmh < 0) {
                error = fmt::format("autopilot: not a speed in km/h: {}", w[i]);
                return Outcome::ScriptError;
            }
        }
        GameObject* player = engine.find_with_tag("Player");
        auto* bike = player ? player->get_component_in_parent<MotorbikeController>() : nullptr;
        if (!bike) {
            error = "no active bike tagged Player to ride";
            return Outcome::ScriptError;
        }
        GameObject& rider = bike->game_object();
        auto* pilot = rider.get_component<Autopilot>();
        if (!pilot) pilot = &rider.add_component<Autopilot>();
        pilot->set_enabled(false);
        const auto& plan = game_content().city.plan;
        pilot->city = plan ? &generated_city(*plan) : nullptr;
        pilot->target = *target;
        pilot->top_speed = kmh / 3.6f;
        pilot->ram = ram;
        pilot->through = through;
        pilot->set_enabled(true);
        rides->arrived.erase(w[1]);
        const bool chase = target->get_component<Rigidbody>() != nullptr;
        const double limit = ride_for > 0 ? ride_for
                             : chase      ? kChaseSeconds
                                          : kSpareSeconds + pilot->route_length() / kSlowestPace;
        Ref<Autopilot> ref(pilot);
        double left = limit;
        bool done = false;
        for (int stops = 0;; ++stops) {
            const double before = ref ? ref->seconds() : 0;
            done = runner.frames_until([&] { return !ref || ref->arrived() || ref->halted(); }, left);
            left -= ref ? ref->seconds() - before : left;
            // Stopped short of a still target by another mission's offer or an empty tank: the
            // rider turns the offer down or fills up, as one passing by would, and rides on. (A
            // driving target's ride ends with its mission.)
            if (!done || !ref || ref->arrived() || chase || stops >= kStopsRiddenOn) break;
            const char* ride_on = nullptr;
            if (!runner.frames_until([&] { return (ride_on = shown(engine)) != nullptr; }, kPanelWait)) break;
            (void)runner.frames_until([] { return false; }, kPanelRead);
            std::string why;
            if (runner.press(ride_on, why) != Outcome::Ok) {
                log_warning("autopilot: {} could not be pressed: {}", ride_on, why);
                break;
            }
            (void)runner.frames_until([&] { return shown(engine) == nullptr; }, 1);
            log_info("autopilot: pressed {} on the way to {}", ride_on, w[1]);
            ref->set_enabled(false);
            ref->set_enabled(true);
        }
        const bool arrived = ref && ref->arrived();
        const bool halted = ref && ref->halted();
        const float seconds = ref ? ref->seconds() : 0;
        if (ref) ref->set_enabled(false);
        if (arrived) rides->arrived.insert(w[1]);
        log_info("autopilot: {} {} after {:.1f} s", w[1],
                 arrived ? "reached" : (halted ? "ride stopped by the game" : "not reached"), seconds);
        if (!done && ride_for > 0) return Outcome::Ok;
        if (!done) {
            error = fmt::format("autopilot did not reach {} within {:.0f} s", w[1], limit);
            return Outcome::Failed;
        }
        // A driving target is followed until the game ends the ride (its mission is over).
        if (!arrived && !chase) {
            error = fmt::format("autopilot: the game stopped the bike short of {}", w[1]);
            return Outcome::Failed;
        }
        return Outcome::Ok;
    });
    runner.add_probe("arrived", [rides](const std::string& name, std::string& value, std::string&) {
        value = rides->arrived.contains(name) ? "true" : "false";
        return Outcome::Ok;
    });
}

}  // namespace pc
