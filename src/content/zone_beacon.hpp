#pragma once

#include "platform/material.hpp"
#include "platform/math.hpp"
#include "platform/ref.hpp"

#include <map>
#include <string>
#include <string_view>

namespace pc {

class GameObject;
class Scene;

// What makes a mission's zone stand out down a street: a ring of light on the ground, a column
// of light above it that shows over the roofs from a few hundred metres, and the mission's icon
// on a sign that turns to face the camera. All unlit; the zones of one scene share their meshes
// and materials (one icon material per mission kind).
class ZoneBeacons {
public:
    ZoneBeacons(Scene& s, Color colour, Ref<GameObject> camera);
    // `ground` is the ground's height in the zone's own space.
    void add(GameObject& zone, float ground, std::string_view icon);

private:
    Scene& s_;
    Color colour_;
    Ref<GameObject> camera_;
    MaterialPtr ring_, column_, disc_;
    std::map<std::string, MaterialPtr, std::less<>> icons_;
};

}  // namespace pc
