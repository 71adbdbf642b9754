#pragma once

#include "platform/input.hpp"
#include "platform/motion_sensor.hpp"
#include "platform/rumble.hpp"
#include "platform/system.hpp"

#include <cstdint>
#include <map>
#include <string>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace pc {

class SdlWindow;

// Feeds the engine's input from SDL's events at the start of each frame: keys by their
// lower-case names, mouse buttons (0 left, 1 right, 2 middle), pointer and wheel, fingers
// with phase and movement, and game controllers through SDL's mapping database (buttons as
// keys, sticks and triggers as axes; see platform/gamepad.hpp). The back button is Escape,
// the gamepad's Back or B, or Android's back key: each arrives as the "escape" key. Window
// events go to the window; a quit request goes to the AppServices service. The device's
// accelerometer, where SDL finds one, is read once a frame.
class SdlInput final : public System, public Rumble, public MotionSensor {
public:
    // `mapping_file`: extra game-controller mappings in SDL's text format (optional).
    explicit SdlInput(SdlWindow& window, const std::string& mapping_file = {});
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() override;

    void begin_frame(Engine& engine) override;
    void handle_event(Engine& engine, const SDL_Event& event);

    void rumble(float strength, float seconds) override;
    [[nodiscard]] std::optional<Vec3> acceleration() const override { return acceleration_; }
    [[nodiscard]] bool has_accelerometer() const { return accelerometer_ != nullptr; }

    [[nodiscard]] bool quit_requested() const { return quit_; }
    [[nodiscard]] int gamepad_count() const { return static_cast<int>(pads_.size()); }
    // SDL's name for an SDL key code, in lower case ("escape", "left shift", "w", "return").
    [[nodiscard]] static std::string key_name(std::int32_t keycode);

private:
    void finger_event(Engine& engine, const SDL_Event& event);
    void pad_button(Engine& engine, int button, bool down);
    void end_deferred_touches(Input& input);
    void open_accelerometer();

    SdlWindow& window_;
    bool quit_ = false;
    std::map<std::int32_t, _SDL_GameController*> pads_;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> the engine's small finger id
    std::map<int, Touch> deferred_ends_;   // fingers that began and ended within one frame
    _SDL_Sensor* accelerometer_ = nullptr;
    std::optional<Vec3> acceleration_;
};

}  // namespace pc
