/*
 * Hangs a ring, a column and a sign under a zone as child objects, placed in the zone's own space.
 * The ring and sign meshes are built on first use and kept for the whole run. The constructor
 * makes the ring, column and disc materials, and add makes one more for each new icon name and
 * keeps it. Since beacons share these, changing a material changes every beacon that uses it.
 */
#include "content/zone_beacon.hpp"

#include "platform/engine.hpp"
#include "platform/icon_pictures.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/scene.hpp"
#include "world/look_at_target.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace pc {
namespace {

constexpr float kRingOuter = 6.5f, kRingInner = 5.2f;  // metres
// The column is narrower than the ring's inner radius, which leaves a gap of 1.6 between them.
constexpr float kColumnRadius = 3.6f, kColumnHeight = 90;
constexpr float kSignHeight = 9.5f, kSignSize = 6.5f;

// A flat ring on the ground, facing up.
MeshPtr ring_mesh() {
    static const MeshPtr mesh = [] {
        auto m = std::make_shared<Mesh>();
        constexpr int kSides = 40;
        // Runs one step past the last side, so the first pair of points is repeated at the end and
        // the index loop needs no wrap-around: 41 pairs make 82 vertices.
        for (int i = 0; i <= kSides; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
            const float c = std::cos(a), s = std::sin(a);
            m->vertices.push_back({{c * kRingOuter, 0, s * kRingOuter}, Vec3::up(), {0, 0}});
            m->vertices.push_back({{c * kRingInner, 0, s * kRingInner}, Vec3::up(), {1, 1}});
        }
        for (std::uint32_t i = 0; i < kSides; ++i) {
            // Even vertices lie on the outer edge and odd ones on the inner. Side 0 gives the
            // triangles 0, 1, 2 and 2, 1, 3; the 40 sides give 240 indices.
            const std::uint32_t o = 2 * i, n = o + 2;
            for (std::uint32_t k : {o, o + 1, n, n, o + 1, n + 1}) m->indices.push_back(k);
        }
        m->compute_bounds();
        return m;
    }();
    return mesh;
}

// A square facing +z, the picture upright and read the right way round from in front.
MeshPtr sign_mesh() {
    static const MeshPtr mesh = [] {
        auto m = std::make_shared<Mesh>();
        const float h = kSignSize / 2;
        const Vec3 n = Vec3::forward();
        // u falls as x grows and v is 0 along the top edge; swapping either would mirror the
        // picture or turn it over.
        m->vertices = {{{-h, -h, 0}, n, {1, 1}},
                       {{h, -h, 0}, n, {0, 1}},
                       {{h, h, 0}, n, {0, 0}},
                       {{-h, h, 0}, n, {1, 0}}};
        m->indices = {0, 1, 2, 0, 2, 3};
        m->compute_bounds();
        return m;
    }();
    return mesh;
}

// Makes a new material on each call, so callers keep the result to share it.
MaterialPtr glow(std::string name, Color colour) {
    MaterialPtr m = make_material(std::move(name), colour);
    m->unlit = true;
    return m;
}

GameObject& part(Scene& s, GameObject& parent, const char* name, const MeshPtr& mesh, const MaterialPtr& m,
                 Vec3 at, Vec3 scale = {1, 1, 1}) {
    GameObject& g = s.create(name, &parent);
    g.transform().set_local_position(at);
    g.transform().set_local_scale(scale);
    auto& r = g.add_component<MeshRenderer>();
    r.mesh = mesh;
    r.material = m;
    return g;
}

}  // namespace

ZoneBeacons::ZoneBeacons(Scene& s, Color colour, Ref<GameObject> camera)
    : s_(s),
      colour_(colour),
      camera_(std::move(camera)),
      ring_(glow("zone_ring", colour)),
      // Half see-through, so that the street behind it still shows.
      column_(glow("zone_column", {colour.r, colour.g, colour.b, 0.6f})),
      disc_(glow("zone_sign_disc", {0.043f, 0.075f, 0.133f, 1})) {}

void ZoneBeacons::add(GameObject& zone, float ground, std::string_view icon) {
    // Lifted 6 cm so that the ring does not lie in the same plane as the ground and flicker
    // against it.
    part(s_, zone, "ZoneRing", ring_mesh(), ring_, {0, ground + 0.06f, 0});
    // The centre goes up by half the height to rest the foot on the ground: with ground at 0 it
    // sits at 45 and the column spans 0 to 90.
    part(s_, zone, "ZoneColumn", meshes::cylinder(), column_, {0, ground + kColumnHeight / 2, 0},
         {2 * kColumnRadius, kColumnHeight, 2 * kColumnRadius});
    GameObject& sign = s_.create("ZoneSign", &zone);
    sign.transform().set_local_position({0, ground + kSignHeight, 0});
    sign.add_component<LookAtTarget>().target = camera_;
    // The disc stands just behind the icon, a dark face that the icon reads against.
    GameObject& disc = part(s_, sign, "ZoneSignDisc", meshes::cylinder(), disc_, {0, 0, -0.15f},
                            {kSignSize * 1.25f, 0.1f, kSignSize * 1.25f});
    // Tips the cylinder's axis from y to z, so its flat face looks the way the icon does. At 0.1
    // thick and centred on -0.15, its front lies 0.1 behind the icon.
    disc.transform().set_local_euler_angles({90, 0, 0});
    auto it = icons_.find(icon);
    if (it == icons_.end()) {
        // Slightly short of opaque: drawn with the see-through pass, so the icon's clear parts are.
        MaterialPtr face = glow("zone_icon_" + std::string(icon), {colour_.r, colour_.g, colour_.b, 0.99f});
        IconPictures* pictures = s_.engine().service<IconPictures>();
        // A material without a picture is kept too, so a missing icon is looked up only once.
        face->texture = pictures && !icon.empty() ? pictures->picture(icon) : nullptr;
        it = icons_.emplace(std::string(icon), std::move(face)).first;
    }
    // With no picture the sign shows just its dark disc.
    if (it->second->texture) part(s_, sign, "ZoneIcon", sign_mesh(), it->second, {});
}

}  // namespace pc
