// Rides every bike of a content folder through the standard trials on real Bullet physics
// and prints its figures, for tuning bikes.json:
//   bike_figures [ASSETS_DIR]
#include "backends/bullet/bullet_physics.hpp"
#include "backends/sqlite/sqlite_prefs.hpp"
#include "content/content_data.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/vehicles/motorbike_trial.hpp"

#include <fmt/format.h>

#include <memory>

namespace {

// A negative value means there is no figure to show and prints as dashes; zero still prints as a
// number.
std::string figure(float v, const char* unit) {
    return v < 0 ? std::string("   --   ") : fmt::format("{:6.1f} {}", v, unit);
}

}  // namespace

int main(int argc, char** argv) {
    pc::GameContent content = pc::load_content(argc > 1 ? argv[1] : pc::default_content_folder());
    // Content errors are reported but don't stop the run as long as at least one bike was loaded.
    for (const std::string& e : content.errors) fmt::print(stderr, "{}\n", e);
    if (content.bikes.empty()) return 1;
    fmt::print("{:<14} {:<10} {:>9} {:>11} {:>13} {:>13} {:>13}\n", "bike", "class", "0-100", "top",
               "brake 100-0", "circle @30", "circle @60");
    for (const pc::BikeContent& bike : content.bikes) {
        pc::LogCapture quiet;
        // Every bike gets its own prefs, engine and physics, so nothing in them carries over from
        // the bike before. The order matters: locals are destroyed in reverse, so physics goes
        // before the engine it was built on, and the prefs outlast both.
        auto prefs = pc::SqlitePrefs::open_in_memory();
        pc::Engine engine;
        engine.set_prefs(*prefs);
        pc::BulletPhysics physics(engine);
        pc::MotorbikeFigures f = pc::measure_motorbike(engine, bike.tuning);
        fmt::print("{:<14} {:<10} {:>9} {:>11} {:>13} {:>13} {:>13}\n", bike.name, bike.bike_class,
                   figure(f.zero_to_100_s, "s"), figure(f.top_speed_kmh, "km/h"),
                   figure(f.brake_from_100_m, "m"), figure(f.circle_at_30_m, "m"),
                   figure(f.circle_at_60_m, "m"));
    }
    // Incomplete content still gets its table, but the exit code of 1 lets a calling script
    // notice.
    return content.complete() ? 0 : 1;
}
