#pragma once

#include <algorithm>
#include <cstdint>

namespace pc {

// The engine's two clocks. Scaled values follow time_scale; real values never stop.
class Clock {
public:
    static constexpr double kMaxDelta = 1.0 / 3.0;
    static constexpr double kFixedDelta = 0.02;

    [[nodiscard]] float delta_time() const {
        return static_cast<float>(in_fixed_step_ ? kFixedDelta : delta_);
    }
    [[nodiscard]] float unscaled_delta_time() const { return static_cast<float>(unscaled_delta_); }
    [[nodiscard]] float fixed_delta_time() const { return static_cast<float>(kFixedDelta); }
    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] double unscaled_time() const { return unscaled_time_; }
    [[nodiscard]] double real_time() const { return real_time_; }
    [[nodiscard]] float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = std::max(0.0f, s); }
    [[nodiscard]] std::uint64_t frame_count() const { return frame_; }
    [[nodiscard]] bool in_fixed_step() const { return in_fixed_step_; }

    // Advances both clocks by one frame of `real_dt` seconds; returns the scaled delta.
    double advance(double real_dt) {
        real_dt = std::max(0.0, real_dt);
        real_time_ += real_dt;
        unscaled_delta_ = std::min(real_dt, kMaxDelta);
        unscaled_time_ += unscaled_delta_;
        delta_ = unscaled_delta_ * time_scale_;
        time_ += delta_;
        ++frame_;
        return delta_;
    }
    // A frame the game does not see (it is suspended): only the real clock moves.
    void advance_real_only(double real_dt) {
        real_time_ += std::max(0.0, real_dt);
        delta_ = 0;
        unscaled_delta_ = 0;
    }
    void set_in_fixed_step(bool on) { in_fixed_step_ = on; }

private:
    double delta_ = 0, unscaled_delta_ = 0;
    double time_ = 0, unscaled_time_ = 0, real_time_ = 0;
    float time_scale_ = 1;
    std::uint64_t frame_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace pc
