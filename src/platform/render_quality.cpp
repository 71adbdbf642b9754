#include "platform/render_quality.hpp"

#include <algorithm>

namespace pc {

// Every level draws the 3D view at the screen's size: on the software rasteriser the game is
// measured on, stretching a smaller view over the screen costs more than the smaller view
// saves (BM_RenderCityAtQuality). The dynamic resolution still lowers it where that pays.
RenderQuality RenderQuality::preset(Level level) {
    switch (level) {
        case Level::Low:
            return {.level = level,
                    .draw_distance = 0.5f,
                    .prop_density = 0.4f,
                    .shadows = false,
                    .resolution_scale = 1};
        case Level::Medium:
            return {.level = level,
                    .draw_distance = 0.75f,
                    .prop_density = 0.7f,
                    .shadows = true,
                    .resolution_scale = 1};
        case Level::High:
            break;
    }
    return {.level = Level::High};
}

std::optional<RenderQuality::Level> RenderQuality::parse(std::string_view name) {
    if (name == "low") return Level::Low;
    if (name == "medium") return Level::Medium;
    if (name == "high") return Level::High;
    return std::nullopt;
}

RenderQuality::Level RenderQuality::from_pref(int value) {
    return value >= 0 && value <= 2 ? static_cast<Level>(value) : kDefault;
}

bool RenderQuality::keeps_prop(int index) const {
    if (prop_density >= 1) return true;
    if (prop_density <= 0 || index < 0) return false;
    // Prop i is kept when the running count of kept props steps up at i.
    auto kept = [this](int n) { return static_cast<int>(static_cast<float>(n) * prop_density); };
    return kept(index + 1) > kept(index);
}

float DynamicResolution::frame(double seconds, float max_scale) {
    max_scale = std::clamp(max_scale, kMinScale, 1.0f);
    scale_ = std::min(scale_, max_scale);
    sum_ += seconds;
    if (++frames_ < kWindow) return scale_;
    double mean = sum_ / frames_;
    frames_ = 0;
    sum_ = 0;
    if (held_ > 0) --held_;
    // A step down that did not make frames faster is taken back: where the upscaling pass
    // costs what the smaller view saves (a software rasteriser drawing cheap pixels), a lower
    // size only blurs. It is tried again after a while, as the scene may have changed.
    if (stepped_down_from_ > 0 && mean > 0.95 * stepped_down_from_) {
        scale_ = std::min(scale_ + kDown, max_scale);
        held_ = kHoldWindows;
        stepped_down_from_ = 0;
        return scale_;
    }
    stepped_down_from_ = 0;
    if (mean > budget_ && held_ == 0 && scale_ > kMinScale) {
        scale_ = std::max(scale_ - kDown, kMinScale);
        stepped_down_from_ = mean;
    } else if (mean < 0.7 * budget_) {
        scale_ = std::min(scale_ + kUp, max_scale);
    }
    return scale_;
}

}  // namespace pc
