#include "core/percentage_label.hpp"

#include <fmt/format.h>
#include <cmath>

namespace pc {

std::string percentage_label(float fill) {
    float scaled = fill * 100.0f;
    // Garbage fill values must not reach an out-of-range conversion.
    if (!(std::abs(scaled) < 2e9f)) scaled = 0;
    return fmt::format("{}%", static_cast<int>(scaled));
}

}  // namespace pc
