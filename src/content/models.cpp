#include "content/models.hpp"

#include "platform/blob_shadow.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/light.hpp"
#include "platform/mesh.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/model.hpp"
#include "platform/render_settings.hpp"
#include "platform/scene.hpp"
#include "platform/vehicles/motorbike_rig.hpp"
#include "platform/vehicles/rider_pose.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pc {

Palette::Palette()
    : ground(make_material("ground", {0.32f, 0.34f, 0.33f, 1})),
      wall(make_material("wall", {0.55f, 0.5f, 0.45f, 1})),
      marker(make_material("marker", {1.0f, 0.75f, 0.1f, 1})),
      wheel(make_material("wheel", {0.08f, 0.08f, 0.08f, 1})),
      rider(make_material("rider", {0.15f, 0.2f, 0.35f, 1})),
      car(make_material("car", {0.2f, 0.45f, 0.8f, 1})),
      glass(make_material("glass", {0.12f, 0.14f, 0.18f, 1})),
      buildings{make_material("building0", {0.75f, 0.68f, 0.58f, 1}),
                make_material("building1", {0.55f, 0.6f, 0.68f, 1}),
                make_material("building2", {0.7f, 0.52f, 0.45f, 1}),
                make_material("building3", {0.62f, 0.64f, 0.6f, 1}),
                make_material("building4", {0.8f, 0.76f, 0.7f, 1})} {
    marker->unlit = true;
}

// Made on the first call, then handed out by reference, so each caller gets the same material
// pointers.
const Palette& palette() {
    static const Palette p;
    return p;
}

void add_visual(Scene& s, GameObject& parent, Vec3 local_position, Vec3 size, const MaterialPtr& material,
                bool cylinder) {
    // The size goes on a new child as its scale, so the parent and its other children keep theirs.
    GameObject& g = s.create("Visual", &parent);
    g.transform().set_local_position(local_position);
    g.transform().set_local_scale(size);
    auto& r = g.add_component<MeshRenderer>();
    r.mesh = cylinder ? meshes::cylinder() : meshes::box();
    r.material = material;
}

MaterialPtr bike_material(Color colour) {
    static std::vector<std::pair<Color, MaterialPtr>> made;
    // Colours match by exact equality, so two shades that differ slightly get a material each.
    for (const auto& [c, m] : made)
        if (c == colour) return m;
    // The name takes the count before insertion: the first colour becomes "bike0", the second
    // "bike1".
    made.emplace_back(colour, make_material("bike" + std::to_string(made.size()), colour));
    return made.back().second;
}

namespace {

constexpr float kBeamLength = 7;  // metres of road the headlight's beam is drawn over
constexpr float kBeamWidth = 1.3f;

// The model's own materials, made once per model; "Paint" is the bike's colour.
MaterialPtr model_material(const ModelPtr& model, int index, Color colour) {
    // A part without a usable index, such as -1 or one past the list, falls back to the dark wheel
    // material.
    if (index < 0 || index >= static_cast<int>(model->materials.size())) return palette().wheel;
    const ModelMaterial& m = model->materials[static_cast<std::size_t>(index)];
    // Must come before the cache below, whose key has no colour: two bikes of one model in red and
    // blue would otherwise share the first one's paint.
    if (m.name == "Paint") return bike_material(colour);
    // Each entry holds its model, so a model's address is never reused for another while
    // its materials are remembered.
    static std::map<std::pair<const Model*, int>, std::pair<ModelPtr, MaterialPtr>> made;
    // Looking up a new key inserts a pair of null pointers, so a null `out` marks the first use of
    // this material.
    auto& [owner, out] = made[{model.get(), index}];
    if (!out) {
        owner = model;
        out = make_material(m.name, m.base_color);
        out->unlit = m.emissive;
    }
    return out;
}

const MaterialPtr& brake_light_lit() {
    static const MaterialPtr lit = [] {
        MaterialPtr m = make_material("brake_light", {1.0f, 0.08f, 0.05f, 1});
        m->unlit = true;
        return m;
    }();
    return lit;
}

// A cone of light from its tip at the origin along +z, one long and one wide at its end; open,
// so it is seen from outside as a soft beam.
MeshPtr beam_mesh() {
    static const MeshPtr beam = [] {
        Mesh m;
        constexpr int kSides = 12;
        for (int i = 0; i < kSides; ++i) {
            auto rim = [](int k) {
                const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / kSides;
                return Vec3{std::cos(t), std::sin(t), 1};
            };
            Vec3 a{}, b = rim(i), c = rim(i + 1);
            Vec3 n = cross(b - a, c - a).normalized();
            if (dot(n, b + c) < 0) {
                std::swap(b, c);
                n = -n;
            }
            const auto base = static_cast<std::uint32_t>(m.vertices.size());
            m.vertices.push_back({a, n, {0.5f, 0}});
            m.vertices.push_back({b, n, {0, 1}});
            m.vertices.push_back({c, n, {1, 1}});
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
        }
        m.compute_bounds();
        return std::make_shared<const Mesh>(std::move(m));
    }();
    return beam;
}

const MaterialPtr& beam_material() {
    static const MaterialPtr lit = [] {
        MaterialPtr m = make_material("headlight_beam", {1.0f, 0.95f, 0.75f, 0.16f});
        m->unlit = true;
        return m;
    }();
    return lit;
}

// Where a point of node `index` lies in the model's own space.
Vec3 in_model_space(const Model& model, int index, Vec3 p) {
    for (int i = index; i >= 0; i = model.nodes[static_cast<std::size_t>(i)].parent) {
        const ModelNode& n = model.nodes[static_cast<std::size_t>(i)];
        p = n.position + n.rotation * Vec3{p.x * n.scale.x, p.y * n.scale.y, p.z * n.scale.z};
    }
    return p;
}

// The middle of the model's lamps (the parts whose material is "Lamp"), if it has any.
std::optional<Vec3> lamp_position(const Model& model) {
    Vec3 sum{};
    int count = 0;
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        for (const ModelPart& part : model.nodes[i].parts) {
            if (part.material < 0 || part.material >= static_cast<int>(model.materials.size()) ||
                model.materials[static_cast<std::size_t>(part.material)].name != "Lamp" || !part.mesh)
                continue;
            const Vec3 middle = (part.mesh->bounds_min + part.mesh->bounds_max) * 0.5f;
            sum += in_model_space(model, static_cast<int>(i), middle);
            ++count;
        }
    if (count == 0) return std::nullopt;
    return sum / static_cast<float>(count);
}

// A box limb under `joint`, reaching `length` along the joint's forward axis.
void add_limb(Scene& s, GameObject& joint, float length, float thickness, const MaterialPtr& material) {
    // The box is centred on its own origin, so moving it half its length forward makes it start at
    // the joint and end at `length`.
    add_visual(s, joint, {0, 0, length / 2}, {thickness, thickness, length}, material);
}

// A joint under `parent` at `at` whose forward axis points at `to` (both in the parent's space).
GameObject& aimed_joint(Scene& s, GameObject& parent, std::string name, Vec3 at, Vec3 to) {
    GameObject& j = s.create(std::move(name), &parent);
    j.transform().set_local_position(at);
    // The two points must differ, since a zero vector gives no direction to face.
    Vec3 d = to - at;
    // A look rotation needs an up hint that is not parallel to its direction. Within about 8
    // degrees of vertical (y above 0.99) the usual up would be nearly parallel, so forward takes
    // its place.
    j.transform().set_local_rotation(Quat::look_rotation(
        d.normalized(), std::abs(d.normalized().y) > 0.99f ? Vec3::forward() : Vec3::up()));
    return j;
}

Vec3 node_position(const Model& m, const char* name, Vec3 fallback) {
    int i = m.find(name);
    return i >= 0 ? m.nodes[static_cast<std::size_t>(i)].position : fallback;
}

// A jointed rider on the model's seat, hands on its grips and feet on its pegs, wearing a
// helmet of `helmet`. The joints are posed by RiderPose as the bike rides.
void add_rider(Scene& s, GameObject& rider, const Model& model, Color helmet) {
    const MaterialPtr& suit = palette().rider;
    const Vec3 seat = node_position(model, "Seat", {0, 0.3f, -0.3f});
    const Vec3 grips = node_position(model, "Grips", {0, 0.45f, 0.4f}) - seat;
    const Vec3 pegs = node_position(model, "Pegs", {0, -0.3f, -0.1f}) - seat;
    rider.transform().set_local_position(seat);
    constexpr float kShoulder = 0.5f;
    // Lean the torso only as far as the arms need to reach the grips: upright behind high
    // bars, tucked over clip-ons.
    constexpr float kArm = 0.62f;
    float pitch = 55;
    for (float deg = 0; deg <= 55; deg += 1) {
        const Vec3 shoulder = Quat::euler(deg, 0, 0) * Vec3{0, kShoulder, 0};
        if ((grips - shoulder).length() <= kArm) {
            pitch = deg;
            break;
        }
    }
    GameObject& torso = s.create("Torso", &rider);
    torso.transform().set_local_rotation(Quat::euler(pitch, 0, 0));
    add_visual(s, torso, {0, 0.27f, 0}, {0.36f, 0.56f, 0.24f}, suit);
    GameObject& head = s.create("Head", &torso);
    head.transform().set_local_position({0, 0.68f, 0.02f});
    add_visual(s, head, {}, {0.27f, 0.27f, 0.29f}, bike_material(helmet));
    head.child(0)->set_name("Helmet");
    add_visual(s, head, {0, 0.0f, 0.1f}, {0.2f, 0.08f, 0.1f}, palette().glass);  // visor
    // Arms from the shoulders to the grips, in the torso's space.
    const Quat to_torso = Quat::euler(pitch, 0, 0).inverse();
    for (float side : {-1.0f, 1.0f}) {
        Vec3 shoulder{side * 0.2f, kShoulder, 0};
        Vec3 hand = to_torso * (grips + Vec3{side * 0.28f, 0, 0});
        GameObject& arm = aimed_joint(s, torso, side < 0 ? "LeftArm" : "RightArm", shoulder, hand);
        add_limb(s, arm, (hand - shoulder).length(), 0.1f, suit);
    }
    for (float side : {-1.0f, 1.0f}) {
        Vec3 hip{side * 0.14f, 0.05f, 0};
        Vec3 foot = pegs + Vec3{side * 0.2f, 0, 0};
        GameObject& leg = aimed_joint(s, rider, side < 0 ? "LeftLeg" : "RightLeg", hip, foot);
        add_limb(s, leg, (foot - hip).length() + 0.05f, 0.14f, suit);
    }
    auto& pose = rider.add_component<RiderPose>();
    // Foot down: the left leg straight to the ground beside the bike (0.66 m below the body).
    const Vec3 hip{-0.14f, 0.05f, 0};
    const Vec3 ground{-0.38f, -0.66f - seat.y + 0.05f, 0.05f};
    pose.foot_down = Quat::look_rotation((ground - hip).normalized(), Vec3::forward());
}

// The model's nodes as objects under a "Model" child of `bike`; false when it cannot be read.
bool add_model_file(Scene& s, GameObject& bike, GameObject* rider, Color colour, Color helmet,
                    const std::filesystem::path& file) {
    ModelLoader* loader = s.engine().service<ModelLoader>();
    if (file.empty() || !loader) return false;
    ModelPtr model = loader->load(file.string());
    if (!model) return false;
    if (rider) add_rider(s, *rider, *model, helmet);
    GameObject& root = s.create("Model", &bike);
    std::vector<GameObject*> made;
    for (const ModelNode& n : model->nodes) {
        GameObject* parent = n.parent >= 0 ? made[static_cast<std::size_t>(n.parent)] : &root;
        GameObject& g = s.create(n.name, parent);
        g.transform().set_local_position(n.position);
        g.transform().set_local_rotation(n.rotation);
        g.transform().set_local_scale(n.scale);
        for (const ModelPart& part : n.parts) {
            GameObject& v = s.create("Visual", &g);
            auto& r = v.add_component<MeshRenderer>();
            r.mesh = part.mesh;
            r.material = model_material(model, part.material, colour);
        }
        made.push_back(&g);
    }
    if (auto lamp = lamp_position(*model)) {
        // Ahead of the lamp and a little down onto the road, as a dipped beam falls.
        GameObject& beam = s.create("HeadlightBeam", &root);
        beam.transform().set_local_position(*lamp + Vec3{0, 0, 0.05f});
        beam.transform().set_local_rotation(Quat::euler(6, 0, 0));
        beam.transform().set_local_scale({kBeamWidth, kBeamWidth * 0.6f, kBeamLength});
        auto& r = beam.add_component<MeshRenderer>();
        r.mesh = beam_mesh();
        r.material = beam_material();
    }
    bike.add_component<MotorbikeRig>().brake_light_on = brake_light_lit();
    return true;
}

}  // namespace

void add_bike_model(Scene& s, GameObject& bike, GameObject* rider, Color colour,
                    const std::filesystem::path& model_file, std::optional<Color> helmet) {
    const Palette& look = palette();
    if (add_model_file(s, bike, rider, colour, helmet.value_or(colour), model_file)) {
        bike.add_component<BlobShadow>().radius = 1.0f;
        return;
    }
    add_visual(s, bike, {0, 0.1f, 0}, {0.35f, 0.45f, 1.5f}, bike_material(colour));
    for (float z : {0.7f, -0.7f}) {
        GameObject& wheel = s.create("Wheel", &bike);
        wheel.transform().set_local_position({0, -0.2f, z});
        wheel.transform().set_local_rotation(Quat::euler(0, 0, 90));
        add_visual(s, wheel, {}, {0.6f, 0.12f, 0.6f}, look.wheel, true);
    }
    if (rider) {
        add_visual(s, *rider, {0, -0.15f, 0}, {0.4f, 0.7f, 0.35f}, look.rider);
        // Without joints to pose it is still thrown off in a crash.
        rider->add_component<RiderPose>();
    }
    bike.add_component<BlobShadow>().radius = 1.0f;
}

void add_car_model(Scene& s, GameObject& car) {
    // The body spans -0.6 to 0.3 in height and the cabin 0.2 to 0.8, so they overlap by 0.1 and
    // leave no gap.
    add_visual(s, car, {0, -0.15f, 0}, {1.8f, 0.9f, 4.2f}, palette().car);
    add_visual(s, car, {0, 0.5f, -0.3f}, {1.6f, 0.6f, 2.2f}, palette().glass);
    car.add_component<BlobShadow>().radius = 2.4f;
}

// Each call creates a new pair of objects without looking for earlier ones, so call it once per
// scene.
void add_sun_and_sky(Scene& s) {
    GameObject& sun = s.create("Sun");
    sun.transform().set_rotation(Quat::euler(50, -30, 0));
    sun.add_component<Light>();
    s.create("RenderSettings").add_component<RenderSettings>();
}

}  // namespace pc
