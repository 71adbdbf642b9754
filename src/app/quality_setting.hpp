#pragma once

#include "platform/render_quality.hpp"
#include "platform/system.hpp"

#include <optional>

namespace pc {

// The player's quality level as the engine's RenderQuality service: read from the stored
// preference at the first frame (after a script's or a menu's writes before it) and again once
// a second, so that a change takes effect while the game runs; a level given on the command
// line wins over the stored one.
class QualitySetting final : public System {
public:
    QualitySetting(Engine& engine, std::optional<RenderQuality::Level> forced, bool dynamic_resolution);
    ~QualitySetting() override;
    QualitySetting(const QualitySetting&) = delete;
    QualitySetting& operator=(const QualitySetting&) = delete;

    void begin_frame(Engine& engine) override;
    [[nodiscard]] const RenderQuality& quality() const { return quality_; }

private:
    static constexpr int kRereadFrames = 60;

    Engine& engine_;
    std::optional<RenderQuality::Level> forced_;
    bool dynamic_resolution_;
    RenderQuality quality_;
    int frames_ = 0;
};

}  // namespace pc
