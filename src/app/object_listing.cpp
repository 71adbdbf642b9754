/*
 * Turns a scene into text by walking its objects in the order all_objects gives them and appending
 * one line for each. Small helpers make the pieces: the path, the type names and the
 * comma-separated lists.
 */
#include "app/object_listing.hpp"

#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace pc {
namespace {

std::string type_name(const Component& c) {
    int status = 0;
    // __cxa_demangle hands back a malloc buffer, so free must release it; on failure the raw
    // typeid name is used.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string name = status == 0 && d ? d.get() : typeid(c).name();
    if (name.rfind("pc::", 0) == 0) name.erase(0, 4);
    return name;
}

// Climbs to the root first, so a Wheel under Bike under Root gives Root/Bike/Wheel.
std::string path_of(const GameObject& g) {
    return g.parent() ? path_of(*g.parent()) + "/" + g.name() : g.name();
}

void join_into(std::string& out, const std::vector<std::string>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i) out += (i ? ", " : "") + labels[i];
}

}  // namespace

std::string list_objects(const Scene& scene) {
    std::string out;
    for (const GameObject* g : scene.all_objects()) {
        std::string line = path_of(*g);
        if (!g->active_self()) line += " (inactive)";
        std::vector<std::string> comps;
        for (const auto& c : g->components()) comps.push_back(type_name(*c));
        if (!comps.empty()) {
            line += " [";
            join_into(line, comps);
            line += "]";
        }
        std::vector<std::string> bound;
        if (auto* b = g->get_component<Button>()) bound = b->on_click.labels();
        // On an object with both controls the slider's labels replace the button's.
        if (auto* s = g->get_component<Slider>()) bound = s->on_value_changed.labels();
        if (!bound.empty()) {
            line += " -> ";
            join_into(line, bound);
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace pc
