#pragma once

#include <string>

namespace pc {

// A fill amount f shown as f × 100 with the fraction dropped, then "%": 0.456 shows "45%".
[[nodiscard]] std::string percentage_label(float fill);

}  // namespace pc
