/*
 * Keeps a value inside an editable range, passing every write through one clamp.
 */
#pragma once

#include "platform/component.hpp"
#include "platform/ui/ui_event.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

class Slider final : public Component {
public:
    float min_value = 0;
    float max_value = 1;
    bool whole_numbers = false;
    bool interactable = true;
    UiEvent<float> on_value_changed;

    [[nodiscard]] float value() const { return value_; }
    // Clamps into the range and tells the handlers when the value changes.
    void set_value(float v) {
        float c = clamp(v);
        // A repeated value ends here, so a handler that sets the same value again does not
        // recurse.
        if (c == value_) return;
        value_ = c;
        on_value_changed.invoke(value_);
    }
    void set_value_without_notify(float v) { value_ = clamp(v); }
    [[nodiscard]] float normalized_value() const {
        // An empty or reversed range reads as 0, which also avoids dividing by zero.
        return max_value > min_value ? (value_ - min_value) / (max_value - min_value) : 0.0f;
    }

private:
    [[nodiscard]] float clamp(float v) const {
        // Clamping does not catch NaN, because every comparison with it is false.
        if (std::isnan(v)) v = min_value;
        // `std::clamp` needs ordered bounds, and the public fields may be reversed.
        v = std::clamp(v, std::min(min_value, max_value), std::max(min_value, max_value));
        return whole_numbers ? std::round(v) : v;
    }
    float value_ = 0;
};

}  // namespace pc
