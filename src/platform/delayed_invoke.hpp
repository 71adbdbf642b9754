#pragma once

#include "platform/component.hpp"

#include <functional>
#include <vector>

namespace pc {

// Calls a function once after a delay in real seconds, whatever the time scale. The call
// is kept by a runner object that lives across scene loads; it is dropped if the component
// that asked for it is destroyed first. It fires on the first frame whose real time has
// reached the moment of asking plus the delay.
class DelayedInvoke final : public Component {
public:
    static void after_real_seconds(Component& owner, double seconds, std::function<void()> fn);

    [[nodiscard]] std::size_t pending() const { return calls_.size(); }

private:
    void update() override;

    struct Call {
        Ref<Component> owner;
        double due;
        std::function<void()> fn;
    };
    std::vector<Call> calls_;
};

}  // namespace pc
