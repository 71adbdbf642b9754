/*
 * Reads the system clock in 100-nanosecond ticks and moves the count from the Unix epoch to year 1
 * by adding a fixed offset; local time adds the zone's offset to that.
 */
#include "platform/wall_clock.hpp"

#include <chrono>
#include <ctime>

namespace pc {
namespace {

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kUnixEpochTicks = 719'162LL * 86'400LL * WallClock::kTicksPerSecond;

std::int64_t now_unix_ticks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

}  // namespace

std::int64_t SystemWallClock::now_utc_ticks() const { return kUnixEpochTicks + now_unix_ticks(); }

std::int64_t SystemWallClock::now_local_ticks() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: two hours ahead adds 7200 ×
    // 10'000'000 ticks.
    return now_utc_ticks() + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::int64_t SystemWallClock::ticks_from_unix_seconds(double seconds) {
    // A fraction smaller than one tick is cut off towards zero.
    return kUnixEpochTicks + static_cast<std::int64_t>(seconds * static_cast<double>(kTicksPerSecond));
}

}  // namespace pc
