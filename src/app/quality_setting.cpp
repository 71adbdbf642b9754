/*
 * Keeps one RenderQuality object, published to the engine by address, and refreshes it in place
 * from begin_frame, so holders of that pointer see a change.
 */
#include "app/quality_setting.hpp"

#include "platform/engine.hpp"
#include "platform/prefs.hpp"

namespace pc {

QualitySetting::QualitySetting(Engine& engine, std::optional<RenderQuality::Level> forced,
                               bool dynamic_resolution)
    : engine_(engine), forced_(forced), dynamic_resolution_(dynamic_resolution) {
    quality_ = RenderQuality::preset(forced.value_or(RenderQuality::kDefault));
    quality_.dynamic_resolution = dynamic_resolution_;
    engine_.set_service<RenderQuality>(&quality_);
    engine_.add_system(*this);
}

QualitySetting::~QualitySetting() {
    engine_.remove_system(*this);
    // The service points into this object, so it is withdrawn before quality_ is destroyed.
    engine_.set_service<RenderQuality>(nullptr);
}

void QualitySetting::begin_frame(Engine& engine) {
    if (forced_ || frames_++ % kRereadFrames != 0) return;
    auto level = RenderQuality::from_pref(
        engine.prefs().get_int(RenderQuality::kPrefKey, static_cast<int>(RenderQuality::kDefault)));
    // frames_ is already 1 at the first read, which therefore always applies the preset.
    if (level == quality_.level && frames_ > 1) return;
    quality_ = RenderQuality::preset(level);
    quality_.dynamic_resolution = dynamic_resolution_;
}

}  // namespace pc
