#pragma once

#include <functional>
#include <string>

namespace pc {

class GameObject;

// A recipe for a scene object that can be made any number of times, as a scene's authored
// template would be copied.
class ObjectTemplate {
public:
    using Build = std::function<void(GameObject& root)>;

    ObjectTemplate() = default;
    ObjectTemplate(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}

    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(build_); }
    [[nodiscard]] const std::string& name() const { return name_; }

    // A new copy under `parent`: built inactive, then activated, so awake sees its fields.
    GameObject& instantiate(GameObject& parent) const;

private:
    std::string name_;
    Build build_;
};

}  // namespace pc
