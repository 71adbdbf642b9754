#pragma once

#include "platform/component.hpp"

namespace pc {

// A trigger volume below the city: a bike that falls into it is lifted back above the
// point where it fell, still moving as it was.
class ResetBikeOnFalling final : public Component {
public:
    static constexpr float kResetHeight = 20.0f;

private:
    void on_trigger_enter(Collider& other) override;
};

}  // namespace pc
