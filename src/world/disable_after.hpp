#pragma once

#include "platform/component.hpp"

#include <string_view>

namespace pc {

// Hides its own object a set time of game time after each time the object is shown.
class DisableAfter final : public Component {
public:
    static constexpr std::string_view kDisableObject = "DisableObject";

    DisableAfter();

    float DisableAfterSeconds = 0;

private:
    void on_enable() override;

    void DisableObject();
};

}  // namespace pc
