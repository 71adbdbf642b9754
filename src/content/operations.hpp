#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Scene;
class GameObject;

// The operations a control can call, by their "Component.Operation" names (what
// --list-objects prints as a control's binding). A binding finds its component on the
// scene's object of the same name when it is made, and reads null once that is gone.
struct OperationArgument {
    int value = 0;
};

// The call `name` makes in `scene`, with `argument` for the operations that take one
// (EnablePanel's panel, PauseResumeGame's pause flag); empty when the name is not registered
// or its component is not in the scene. The operations of a component each control carries
// (a banner's press) find it on `self`, the control.
[[nodiscard]] std::function<void()> bind_operation(Scene& scene, std::string_view name,
                                                   std::optional<int> argument = std::nullopt,
                                                   GameObject* self = nullptr);

// Every registered name, for content checks.
[[nodiscard]] std::vector<std::string> operation_names();
// Whether the operation of that name takes an argument (a panel, a flag, an action).
[[nodiscard]] bool operation_takes_argument(std::string_view name);

}  // namespace pc
