#pragma once

#include "platform/audio_pause.hpp"

#include <vector>

namespace pc::test {

// The global audio pause as a flag, with every change kept in order.
class RecordingAudioPause final : public AudioPause {
public:
    void set_paused(bool on) override {
        paused_ = on;
        changes.push_back(on);
    }
    [[nodiscard]] bool paused() const override { return paused_; }

    std::vector<bool> changes;

private:
    bool paused_ = false;
};

}  // namespace pc::test
