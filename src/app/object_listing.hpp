#pragma once

#include <string>

namespace pc {

class Scene;

// Every object of a scene, one a line: its path, its components and, for controls, the
// operations they are bound to.
[[nodiscard]] std::string list_objects(const Scene& scene);

}  // namespace pc
