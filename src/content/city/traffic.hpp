#pragma once

#include "content/city/city_generator.hpp"
#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <cstdint>
#include <vector>

namespace pc {

class AiDriver;
class CarController;
class GameObject;
class Scene;
struct Collision;

// Ambient traffic on the road graph. Each car keeps to the right-hand lane of its road, picks a
// way at every junction, slows for corners and stops short of a car or bike in its lane ahead,
// or of a bike about to cross it. A car a bike runs into stops, sounds its horn, waits a moment
// with its hazard lights blinking and drives on along its lane.
// Cars that end up far from the player are moved, out of the camera's sight, to a road near
// it, so the traffic round the player stays even however far it rides.
class TrafficSystem final : public Component {
public:
    const City* city = nullptr;
    Ref<GameObject> player;                  // whose surroundings count (the camera)
    std::vector<Ref<GameObject>> obstacles;  // besides the cars: the bikes
    float respawn_distance = 550;
    // Only near the player does a car drive as a body on its wheels: forty of them cost more
    // than the rest of a headless step. Beyond `drive_distance` it glides along its lane as a
    // kinematic body (too far for its wheels' bounce to show; it still turns, keeps its gap and
    // blocks the others), beyond `sleep_distance` it stands still. On a bridge it drives, as the
    // deck is a slope.
    float drive_distance = 150;
    float sleep_distance = 250;
    std::uint32_t seed = 1;

    struct Car {
        Ref<GameObject> object;
        Ref<GameObject> carrot;  // the point the car's driver steers for
        // Its own parts, kept rather than looked up: forty cars are asked about every step.
        Ref<CarController> controller;
        Ref<AiDriver> driver;
        int edge = 0;
        bool forward = true;  // from the edge's a to b
        int lane = 0;
        int next_edge = -1;
        bool next_forward = true;
        float travelled = 0;
        float stalled = 0;        // seconds at a standstill
        float shaken = 0;         // seconds left standing after a bike ran into it
        bool yielding = false;    // held up by a bike this step, rather than wedged
        int knocks = 0;           // times a bike has run into it
        Ref<GameObject> hazards;  // its blinking corner lights, made at its first knock
        Ref<GameObject> sound;    // its engine's sound, on only within hearing of the player
        float hearing = 0;        // m
        enum class Mode { Driving, Gliding, Parked } mode = Mode::Driving;
        float speed = 0;  // m/s while gliding
        Vec3 last{};
    };

    // Places `count` cars on the roads round `around`.
    void spawn(Scene& s, GameObject& parent, int count, Vec2 around);
    [[nodiscard]] const std::vector<Car>& cars() const { return cars_; }

    // Where a car of `edge` driving in `forward` keeps, `along` metres from its start.
    [[nodiscard]] Vec2 lane_point(int edge, bool forward, int lane, float along) const;
    [[nodiscard]] float edge_length(int edge) const;
    [[nodiscard]] Vec2 direction(int edge, bool forward) const;

private:
    void fixed_update() override;
    struct Turn {
        float along, onward;
        int lane;
    };
    [[nodiscard]] Turn turn(const Car& car) const;
    void drive(Car& car);
    void glide(Car& car, float dt);
    [[nodiscard]] float wanted_speed(Car& car, float along, const Turn& corner) const;
    static void set_mode(Car& car, Car::Mode mode);
    void choose_next(Car& car);
    void place(Car& car, Vec2 around, float min_d, float max_d, bool out_of_sight);
    [[nodiscard]] float cruise_speed(const RoadEdge& e) const;
    struct Clearance {
        float speed = 1e9f;  // the most that still stops short of what is ahead
        bool bike = false;   // what sets it is a bike
    };
    [[nodiscard]] Clearance clearance(const Car& car) const;
    void knocked(std::size_t car, const Collision& c);
    static GameObject& add_hazards(GameObject& car);

    struct Pose {
        const GameObject* object;
        Vec3 position, forward, velocity;
        bool bike;  // anything but one of the cars: a bike or a mission's car
    };
    void gather_poses();

    std::vector<Car> cars_;
    std::vector<Pose> poses_;
    std::vector<std::vector<int>> adjacency_;
    std::uint32_t dice_ = 1;
    [[nodiscard]] float roll();
};

}  // namespace pc
