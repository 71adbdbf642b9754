#include "content/city/traffic.hpp"

#include "content/game_audio.hpp"
#include "content/models.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/spatial_audio.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/material.hpp"
#include "platform/rigidbody.hpp"
#include "platform/scene.hpp"
#include "platform/transform.hpp"
#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/car_controller.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pc {
namespace {

constexpr float kLaneWidth = 3.5f;
constexpr float kLookAhead = 7;
constexpr float kStallLimit = 20;  // seconds
// Half the width of a lane as a car sees it ahead, and the length a queued car takes (m).
constexpr float kLaneHalfWidth = 2.4f;
constexpr float kQueueLength = 4.5f;
// For a bike: how far ahead a car looks, how long before a bike comes into the lane it is
// counted as in it (s), the centre-to-centre distance a car stops at (m) and the braking it
// plans with, well inside what its brakes do (m/s²).
constexpr float kBikeLookAhead = 70;
constexpr float kCrossingWarning = 2;
constexpr float kBikeStandOff = 6;
constexpr float kPlannedBraking = 3;
// The closing speed (m/s) of a knock a car reacts to, how long it then stands and how long a
// blink of its hazard lights takes, on and off (s).
constexpr float kKnockSpeed = 1;
constexpr float kShakenTime = 3;
constexpr float kHazardBlink = 0.8f;
constexpr float kHearingMargin = 10;  // m

const std::vector<MaterialPtr>& body_colours() {
    static const std::vector<MaterialPtr> m{make_material("traffic_red", {0.72f, 0.1f, 0.08f, 1}),
                                            make_material("traffic_white", {0.9f, 0.9f, 0.88f, 1}),
                                            make_material("traffic_blue", {0.12f, 0.24f, 0.6f, 1}),
                                            make_material("traffic_black", {0.12f, 0.12f, 0.14f, 1}),
                                            make_material("traffic_yellow", {0.95f, 0.75f, 0.1f, 1}),
                                            make_material("traffic_green", {0.15f, 0.45f, 0.3f, 1})};
    return m;
}

Vec2 flat(Vec3 v) { return {v.x, v.z}; }

}  // namespace

float TrafficSystem::roll() {
    dice_ = dice_ * 1664525u + 1013904223u;
    return static_cast<float>(dice_ >> 8) / static_cast<float>(1u << 24);
}

float TrafficSystem::edge_length(int edge) const {
    const RoadEdge& e = city->edges[static_cast<std::size_t>(edge)];
    return (city->nodes[static_cast<std::size_t>(e.b)].position -
            city->nodes[static_cast<std::size_t>(e.a)].position)
        .length();
}

Vec2 TrafficSystem::lane_point(int edge, bool forward, int lane, float along) const {
    const RoadEdge& e = city->edges[static_cast<std::size_t>(edge)];
    Vec2 a = city->nodes[static_cast<std::size_t>(e.a)].position;
    Vec2 b = city->nodes[static_cast<std::size_t>(e.b)].position;
    if (!forward) std::swap(a, b);
    const Vec2 dir = (b - a) * (1 / std::max((b - a).length(), 1e-3f));
    const Vec2 right{dir.y, -dir.x};
    return a + dir * along + right * (kLaneWidth * (static_cast<float>(lane) + 0.5f));
}

Vec2 TrafficSystem::direction(int edge, bool forward) const {
    const Vec2 d = lane_point(edge, forward, 0, 1) - lane_point(edge, forward, 0, 0);
    return d * (1 / std::max(d.length(), 1e-3f));
}

float TrafficSystem::cruise_speed(const RoadEdge& e) const {
    switch (e.kind) {
        case RoadKind::Ring:
            return 22;
        case RoadKind::Avenue:
            return 13;
        case RoadKind::Street:
            break;
    }
    return 8;
}

void TrafficSystem::spawn(Scene& s, GameObject& parent, int count, Vec2 around) {
    if (!city || city->edges.empty()) return;
    adjacency_ = city->adjacency();
    dice_ = seed;
    for (int i = 0; i < count; ++i) {
        GameObject& obj = s.create("TrafficCar" + std::to_string(i), &parent);
        const bool van = i % 4 == 3;
        CarTuning tuning;
        tuning.top_speed = 24;
        tuning.mass = van ? 2200.0f : 1300.0f;
        const Vec3 size = van ? Vec3{2.0f, 2.0f, 5.0f} : Vec3{1.8f, 1.3f, 4.2f};
        auto& controller = add_car(obj, tuning);
        auto* box = obj.get_component<BoxCollider>();
        box->size = size;
        box->center = {0, size.y / 2 - 0.25f, 0};
        const MaterialPtr& body = body_colours()[static_cast<std::size_t>(i) % body_colours().size()];
        add_visual(s, obj, {0, van ? 0.1f : -0.15f, 0}, {size.x, van ? 1.9f : 0.9f, size.z}, body);
        if (!van) add_visual(s, obj, {0, 0.5f, -0.3f}, {1.6f, 0.6f, 2.2f}, palette().glass);
        obj.add_component<BlobShadow>().radius = 2.4f;
        add_car_engine_sound(s, obj);
        GameObject& carrot = s.create("TrafficTarget", &parent);
        auto& driver = obj.add_component<AiDriver>();
        driver.watch_vehicles = false;  // the gaps are kept here, from poses read once a step
        driver.waypoints = {carrot};
        driver.loop = true;
        driver.reach_radius = 1;
        obj.get_component<Rigidbody>()->on_collision_enter.connect(
            *this, [this, n = cars_.size()](const Collision& c) { knocked(n, c); });
        Car car{obj, carrot, controller, driver};
        if (GameObject* sound = obj.find_child("EngineSound")) {
            car.sound = *sound;
            if (const auto* spatial = sound->get_component<SpatialAudio>())
                car.hearing = spatial->far_distance;
        }
        place(car, around, 30, 450, false);
        controller.start_engine();
        cars_.push_back(car);
    }
}

void TrafficSystem::place(Car& car, Vec2 around, float min_d, float max_d, bool out_of_sight) {
    const Transform* eye = player ? &player->transform() : nullptr;
    for (int attempt = 0; attempt < 60; ++attempt) {
        const int edge = static_cast<int>(roll() * static_cast<float>(city->edges.size())) %
                         static_cast<int>(city->edges.size());
        const RoadEdge& e = city->edges[static_cast<std::size_t>(edge)];
        if (e.bridge) continue;
        const bool forward = roll() < 0.5f;
        // The inner lanes are left to overtaking, and to a bike riding the centre line.
        const int lane = e.lanes_each_way - 1 - (e.lanes_each_way > 2 && roll() < 0.5f ? 1 : 0);
        const float along = edge_length(edge) * 0.5f;
        const Vec2 p = lane_point(edge, forward, lane, along);
        const float d = (p - around).length();
        if (d < min_d || d > max_d) continue;
        if (out_of_sight && eye) {
            const Vec3 to = Vec3{p.x, eye->position().y, p.y} - eye->position();
            if (dot(to.normalized(), eye->forward()) > -0.2f) continue;
        }
        if (std::any_of(cars_.begin(), cars_.end(), [&](const Car& c) {
                return c.object && c.object != car.object &&
                       (flat(c.object->transform().position()) - p).length() < 12;
            }))
            continue;
        car.edge = edge, car.forward = forward, car.lane = lane, car.next_edge = -1;
        const Vec2 ahead = lane_point(edge, forward, lane, along + 1);
        const Vec2 dir = ahead - p;
        GameObject& obj = *car.object;
        obj.transform().set_position({p.x, 0.9f, p.y});
        obj.transform().set_rotation(Quat::euler(0, std::atan2(dir.x, dir.y) * kRad2Deg, 0));
        if (auto* rb = obj.get_component<Rigidbody>()) {
            rb->set_velocity({});
            rb->set_angular_velocity({});
        }
        car.last = obj.transform().position();
        choose_next(car);
        return;
    }
}

void TrafficSystem::choose_next(Car& car) {
    const RoadEdge& e = city->edges[static_cast<std::size_t>(car.edge)];
    const int end = car.forward ? e.b : e.a;
    std::vector<int> ways;
    for (int n : adjacency_[static_cast<std::size_t>(end)])
        if (n != car.edge) ways.push_back(n);
    if (ways.empty()) ways.push_back(car.edge);  // a dead end: turn round
    car.next_edge = ways[static_cast<std::size_t>(roll() * static_cast<float>(ways.size())) % ways.size()];
    car.next_forward = city->edges[static_cast<std::size_t>(car.next_edge)].a == end;
}

// The highest speed at which the car still stops short of what is in its lane ahead. Behind a
// car it keeps a queue's gap. A bike is met anywhere: standing on a fast road or cutting in from
// the side, so it is looked for farther ahead, where it will be when it crosses into the lane,
// and the speed kept is one the brakes can come down from in time, plus what the bike itself
// makes going away.
TrafficSystem::Clearance TrafficSystem::clearance(const Car& car) const {
    Clearance clear;
    if (!car.object) return clear;
    const Transform& t = car.object->transform();
    const Vec3 p = t.position(), f = t.forward(), r = t.right();
    const auto keep = [&](float speed, bool bike) {
        if (speed < clear.speed) clear = {speed, bike};
    };
    for (const Pose& other : poses_) {
        if (other.object == car.object.get()) continue;
        const Vec3 rel = other.position - p;
        const float ahead = dot(rel, f), side = dot(rel, r);
        if (!other.bike) {
            // Only what goes the same way counts for a car: two cars meeting across a junction
            // would otherwise wait for each other for ever.
            if (dot(other.forward, f) < 0.5f || std::abs(side) >= kLaneHalfWidth || ahead <= 0) continue;
            const float gap = ahead - kQueueLength;
            if (gap < 3)
                keep(0, false);
            else if (gap < 25)
                keep(gap * 0.5f, false);
            continue;
        }
        float at = ahead;
        const bool in_lane = std::abs(side) < kLaneHalfWidth;
        if (!in_lane) {
            const float across = side > 0 ? -dot(other.velocity, r) : dot(other.velocity, r);
            if (across < 0.5f) continue;  // beside the lane, or leaving it
            const float when = (std::abs(side) - kLaneHalfWidth) / across;
            if (when > kCrossingWarning) continue;
            at = ahead + dot(other.velocity, f) * when;
        }
        if (at <= 0 || at > kBikeLookAhead) continue;
        const float room = std::max(0.0f, at - kBikeStandOff);
        const float away = in_lane ? std::max(0.0f, dot(other.velocity, f)) : 0;
        keep(room < 0.5f ? 0 : std::sqrt(2 * kPlannedBraking * room) + away, true);
    }
    return clear;
}

// Where everything a car may stop for stands this step, read once rather than once per car.
void TrafficSystem::gather_poses() {
    poses_.clear();
    const auto add = [&](const GameObject& g, Vec3 velocity, bool bike) {
        if (!g.active_in_hierarchy()) return;
        poses_.push_back({&g, g.transform().position(), g.transform().forward(), velocity, bike});
    };
    for (const Car& c : cars_)
        if (c.object) add(*c.object, {}, false);
    for (const auto& o : obstacles) {
        if (!o) continue;
        const auto* rb = o->get_component<Rigidbody>();
        add(*o, rb ? rb->velocity() : Vec3{}, true);
    }
}

// A bike (or a mission's car) that runs into a car brings it to a stop, with the horn.
void TrafficSystem::knocked(std::size_t index, const Collision& c) {
    if (index >= cars_.size() || !c.other_body || !(c.impact >= kKnockSpeed)) return;
    const GameObject* by = &c.other_body->game_object();
    if (std::none_of(obstacles.begin(), obstacles.end(), [&](const auto& o) { return o.get() == by; }))
        return;
    Car& car = cars_[index];
    if (!car.object) return;
    if (car.shaken <= 0)
        if (GameObject* sound = car.object->find_child("EngineSound"))
            if (auto* source = sound->get_component<AudioSource>())
                source->play_one_shot(game_audio().car_horn);
    if (!car.hazards) car.hazards = add_hazards(*car.object);
    car.shaken = kShakenTime;
    ++car.knocks;
}

// Amber lights at the body's four corners, off until a knock: few cars are ever hit, so they
// are made then rather than forty times over at the start.
GameObject& TrafficSystem::add_hazards(GameObject& car) {
    static const MaterialPtr amber = make_material("traffic_hazard", {1, 0.45f, 0.02f, 1});
    Scene& s = car.scene();
    GameObject& lights = s.create("HazardLights", &car);
    lights.set_active(false);
    const auto* box = car.get_component<BoxCollider>();
    const Vec3 size = box ? box->size.value() : Vec3{1.8f, 1.3f, 4.2f};
    const float y = box ? box->center->y : 0.4f;
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f})
            add_visual(s, lights, {x * (size.x / 2 - 0.1f), y, z * (size.z / 2 + 0.02f)},
                       {0.36f, 0.22f, 0.06f}, amber);
    return lights;
}

void TrafficSystem::fixed_update() {
    if (!city) return;
    const Vec2 around = player ? flat(player->transform().position()) : Vec2{};
    gather_poses();
    for (Car& car : cars_) {
        if (!car.object) continue;
        const Transform& t = car.object->transform();
        Vec3 at = t.position();  // read once: each read walks up to the city's root
        const Vec2 p = flat(at);
        const float fell = at.y;
        // A car wedged somewhere for long is taken away, as a far one is, and set down anew.
        const CarController* controller = car.controller.get();
        car.shaken = std::max(0.0f, car.shaken - static_cast<float>(engine().time().fixed_delta_time()));
        if (car.hazards) {
            const bool lit = car.shaken > 0 && std::fmod(car.shaken, kHazardBlink) > kHazardBlink / 2;
            if (car.hazards->active_self() != lit) car.hazards->set_active(lit);
        }
        // Waiting for a bike, or after a knock, is not being wedged.
        const bool waiting = car.yielding || car.shaken > 0;
        car.stalled = controller && std::abs(controller->forward_speed()) < 0.5f && !waiting
                          ? car.stalled + engine().time().delta_time()
                          : 0;
        if ((p - around).length() > respawn_distance || fell < -5 || car.stalled > kStallLimit) {
            place(car, around, 200, 450, true);
            car.stalled = 0;
            at = t.position();
        }
        const float d = (flat(at) - around).length();
        // Beyond hearing an engine's sound plays at nothing; off, it costs nothing each frame. A
        // few metres' margin keeps a car on the edge from switching it on and off.
        if (car.sound) {
            const bool on = car.sound->active_self();
            if (const bool heard = d < car.hearing + (on ? kHearingMargin : 0); heard != on)
                car.sound->set_active(heard);
        }
        const auto on_bridge = [&](int edge) { return city->edges[static_cast<std::size_t>(edge)].bridge; };
        using Mode = Car::Mode;
        const Mode mode = d > sleep_distance ? Mode::Parked
                          : d > drive_distance && !on_bridge(car.edge) && !on_bridge(car.next_edge)
                              ? Mode::Gliding
                              : Mode::Driving;
        if (mode != car.mode) set_mode(car, mode);
        if (mode == Mode::Driving) {
            drive(car);
            continue;
        }
        car.stalled = 0;
        if (mode == Mode::Gliding)
            glide(car, static_cast<float>(engine().time().fixed_delta_time()));
        else
            car.last = car.object->transform().position();
    }
}

void TrafficSystem::set_mode(Car& car, Car::Mode mode) {
    const bool driving = mode == Car::Mode::Driving;
    const bool was_gliding = car.mode == Car::Mode::Gliding;
    car.mode = mode;
    GameObject& obj = *car.object;
    if (auto* controller = car.controller.get()) controller->set_enabled(driving);
    if (auto* driver = car.driver.get()) driver->set_enabled(driving);
    if (auto* rb = obj.get_component<Rigidbody>()) {
        rb->is_kinematic = !driving;
        // A car that glided in drives on at its speed.
        rb->set_velocity(driving && was_gliding ? obj.transform().forward() * car.speed : Vec3{});
        rb->set_angular_velocity({});
    }
    car.speed = 0;
}

// Along the lane at the speed the driver would keep, as a kinematic body: no wheels, no
// physics, the same road.
void TrafficSystem::glide(Car& car, float dt) {
    Transform& t = car.object->transform();
    const Vec3 pos = t.position();
    const Vec2 start = lane_point(car.edge, car.forward, car.lane, 0);
    Vec2 heading = direction(car.edge, car.forward);
    float along = (pos.x - start.x) * heading.x + (pos.z - start.y) * heading.y;
    const Turn corner = turn(car);
    car.speed = wanted_speed(car, along, corner);
    along += car.speed * dt;
    Vec2 at;
    if (along >= corner.along) {
        const float onward = corner.onward + (along - corner.along);
        car.edge = car.next_edge;
        car.forward = car.next_forward;
        car.lane = corner.lane;
        choose_next(car);
        at = lane_point(car.edge, car.forward, car.lane, onward);
        heading = direction(car.edge, car.forward);
    } else {
        at = lane_point(car.edge, car.forward, car.lane, along);
    }
    const Vec3 next{at.x, pos.y, at.y};
    car.travelled += (next - pos).length();
    car.last = next;
    t.set_position(next);
    t.set_rotation(Quat::euler(0, std::atan2(heading.x, heading.y) * kRad2Deg, 0));
}

float TrafficSystem::wanted_speed(Car& car, float along, const Turn& corner) const {
    if (car.shaken > 0) return 0;
    float wanted = cruise_speed(city->edges[static_cast<std::size_t>(car.edge)]);
    const Vec2 dir = direction(car.edge, car.forward);
    const Vec2 next_dir = direction(car.next_edge, car.next_forward);
    const bool turning = dir.x * next_dir.x + dir.y * next_dir.y < 0.7f;
    if (turning && corner.along - along < 25) wanted = std::min(wanted, 5.0f);
    const Clearance clear = clearance(car);
    car.yielding = clear.bike && clear.speed < wanted;
    return std::min(wanted, clear.speed);
}

// Where the car's lane meets the lane it turns into: `along` on this road, `onward` on the next.
TrafficSystem::Turn TrafficSystem::turn(const Car& car) const {
    const float len = edge_length(car.edge);
    const int next_lane = city->edges[static_cast<std::size_t>(car.next_edge)].lanes_each_way - 1;
    const Vec2 p1 = lane_point(car.edge, car.forward, car.lane, 0), d1 = direction(car.edge, car.forward);
    const Vec2 p2 = lane_point(car.next_edge, car.next_forward, next_lane, 0);
    const Vec2 d2 = direction(car.next_edge, car.next_forward);
    const float cross = d1.x * d2.y - d1.y * d2.x;
    if (std::abs(cross) < 0.1f) return {len, 0, next_lane};  // straight on, or round at a dead end
    const Vec2 w = p2 - p1;
    const float t = (w.x * d2.y - w.y * d2.x) / cross;
    const Vec2 at = p1 + d1 * t;
    return {t, (at.x - p2.x) * d2.x + (at.y - p2.y) * d2.y, next_lane};
}

void TrafficSystem::drive(Car& car) {
    GameObject& obj = *car.object;
    const Vec3 pos = obj.transform().position();
    car.travelled += (pos - car.last).length();
    car.last = pos;
    const Vec2 start = lane_point(car.edge, car.forward, car.lane, 0);
    const Vec2 dir = direction(car.edge, car.forward);
    const float along = (flat(pos).x - start.x) * dir.x + (flat(pos).y - start.y) * dir.y;
    const Turn corner = turn(car);
    if (along > corner.along - 0.5f) {
        // Into the next road, in its outer lane.
        car.edge = car.next_edge;
        car.forward = car.next_forward;
        car.lane = corner.lane;
        choose_next(car);
        return;
    }
    // The driver steers for a point ahead along the lane, round the corner through the lanes'
    // meeting point, so that turns keep to the asphalt.
    const float target = along + kLookAhead;
    const Vec2 aim = target < corner.along ? lane_point(car.edge, car.forward, car.lane, target)
                                           : lane_point(car.next_edge, car.next_forward, corner.lane,
                                                        corner.onward + (target - corner.along));
    if (car.carrot) car.carrot->transform().set_position({aim.x, pos.y, aim.y});
    const float wanted = wanted_speed(car, along, corner);
    if (auto* driver = car.driver.get()) {
        driver->cruise_speed = wanted;
        driver->corner_speed = std::min(wanted, 5.0f);
    }
}

}  // namespace pc
