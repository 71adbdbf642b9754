#pragma once

#include "platform/wall_clock.hpp"

#include <cstdint>

namespace pc::test {

// A wall clock the test moves by hand; local time only, UTC an hour behind.
class SettableWallClock final : public WallClock {
public:
    // 2026-01-01 00:00, as ticks since year 1.
    static constexpr std::int64_t kStart = 639'028'224'000'000'000;

    [[nodiscard]] std::int64_t now_local_ticks() const override { return ticks; }
    [[nodiscard]] std::int64_t now_utc_ticks() const override { return ticks - 3600 * kTicksPerSecond; }
    void advance_ms(double ms) { ticks += static_cast<std::int64_t>(ms * kTicksPerMillisecond); }

    std::int64_t ticks = kStart;
};

}  // namespace pc::test
