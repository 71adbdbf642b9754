/*
 * Saves and loads window settings through an in-memory preference store and checks that defaults,
 * saved values and out-of-range values all come back as expected.
 */
#include "platform/window_settings.hpp"

#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/log.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(WindowSettings, AFreshProfileReadsTheDefaults) {
    auto prefs = SqlitePrefs::open_in_memory();
    EXPECT_EQ(WindowSettings::load(*prefs), WindowSettings{});
}

TEST(WindowSettings, SavedSettingsReadBack) {
    auto prefs = SqlitePrefs::open_in_memory();
    WindowSettings s{WindowMode::Fullscreen, {1920, 1080}, false, 144};
    s.save(*prefs);
    EXPECT_EQ(WindowSettings::load(*prefs), s);
}

TEST(WindowSettings, AStoredValueOutOfRangeReadsAsItsDefaultAndSaysSo) {
    struct Row {
        std::string_view key;
        int stored;
    };
    for (const Row& r : {Row{WindowSettings::kModeKey, 3}, Row{WindowSettings::kModeKey, -1},
                         Row{WindowSettings::kWidthKey, 0}, Row{WindowSettings::kHeightKey, 100000},
                         Row{WindowSettings::kVsyncKey, 2}, Row{WindowSettings::kMaxFpsKey, -5}}) {
        // Each row gets a fresh store holding just its one bad value, so the result must equal the
        // defaults in full. The log is captured only around the load, which must warn exactly once
        // and name the key.
        auto prefs = SqlitePrefs::open_in_memory();
        prefs->set_int(r.key, r.stored);
        LogCapture log;
        EXPECT_EQ(WindowSettings::load(*prefs), WindowSettings{}) << r.key << " = " << r.stored;
        EXPECT_EQ(log.count(LogLevel::Warning, std::string(r.key)), 1) << r.key;
    }
}

}  // namespace
}  // namespace pc
