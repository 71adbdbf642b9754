#pragma once

#include <cstdint>

namespace pc {

// Calendar time as 100-nanosecond ticks since 00:00 on 1 January of year 1.
class WallClock {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;

    virtual ~WallClock() = default;
    // Local date and time.
    [[nodiscard]] virtual std::int64_t now_local_ticks() const = 0;
    // Universal time.
    [[nodiscard]] virtual std::int64_t now_utc_ticks() const = 0;
};

// The machine's clock.
class SystemWallClock final : public WallClock {
public:
    [[nodiscard]] std::int64_t now_local_ticks() const override;
    [[nodiscard]] std::int64_t now_utc_ticks() const override;
    // Ticks of a point given as seconds since 1970-01-01 UTC.
    [[nodiscard]] static std::int64_t ticks_from_unix_seconds(double seconds);
};

}  // namespace pc
