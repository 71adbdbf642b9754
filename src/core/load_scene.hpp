#pragma once

#include "platform/component.hpp"

namespace pc {

// Placed in the start scene: sends the player on to the main menu through the loader.
class LoadScene final : public Component {
private:
    void start() override;
};

}  // namespace pc
