#pragma once

#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/transform.hpp"

#include <string_view>

namespace pc {

// A named part of a model below an object, with the local rotation it rests at; the rigs
// turn parts relative to that rest.
struct PosedPart {
    Transform* transform = nullptr;
    Quat rest = Quat::identity();
    Vec3 rest_position{};
};

// The first descendant of `root` called `name`, depth first; null when there is none.
inline GameObject* find_descendant(GameObject& root, std::string_view name) {
    for (std::size_t i = 0; i < root.child_count(); ++i) {
        GameObject* c = root.child(i);
        if (c->name() == name) return c;
        if (GameObject* d = find_descendant(*c, name)) return d;
    }
    return nullptr;
}

inline PosedPart posed_part(GameObject& root, std::string_view name) {
    PosedPart p;
    if (GameObject* g = find_descendant(root, name)) {
        p.transform = &g->transform();
        p.rest = g->transform().local_rotation();
        p.rest_position = g->transform().local_position();
    }
    return p;
}

}  // namespace pc
