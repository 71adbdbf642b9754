#pragma once

#include <limits>

namespace pc {

// Cash sums stop at the ends of int instead of overflowing.
[[nodiscard]] constexpr int saturating_add(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace pc
