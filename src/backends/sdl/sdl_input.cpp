/*
 * Translates SDL's event queue into the engine's Input once a frame. begin_frame() first finishes
 * taps held over from the frame before, then polls the events through handle_event(), and last
 * reads the accelerometer if one was opened. Keys and pad buttons both become named key events,
 * while mouse and touch positions are turned into pixels. Touches are edited as a copy of Input's
 * list and written back; fingers_ and deferred_ends_ carry what must outlast a single event.
 */
#include "backends/sdl/sdl_input.hpp"

#include "backends/sdl/sdl_window.hpp"
#include "platform/app_services.hpp"
#include "platform/engine.hpp"
#include "platform/gamepad.hpp"
#include "platform/log.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace pc {
namespace {

// Matches what key_name() makes of the keyboard's own Escape key, so all the sources of "escape"
// look alike to the game.
constexpr std::string_view kEscape = "escape";

// Gives an empty name for buttons without one here, such as the guide button or a stick press;
// pad_button() drops those.
std::string_view pad_button_name(int b) {
    using namespace gamepad;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return kA;
        case SDL_CONTROLLER_BUTTON_B:
            return kB;
        case SDL_CONTROLLER_BUTTON_X:
            return kX;
        case SDL_CONTROLLER_BUTTON_Y:
            return kY;
        case SDL_CONTROLLER_BUTTON_BACK:
            return kBack;
        case SDL_CONTROLLER_BUTTON_START:
            return kStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return kLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return kRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kDpadRight;
        default:
            return {};
    }
}

// Numbers the buttons left 0, right 1, middle 2, which is not SDL's order (left, middle, right
// from 1). Other buttons give -1.
int mouse_button(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

SdlInput::SdlInput(SdlWindow& window, const std::string& mapping_file) : window_(window) {
    // SDL drops pad input while no window has keyboard focus; an offscreen window never has it.
    if (window.offscreen()) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Failures here and in the mapping file are logged and not fatal: keyboard, mouse and touch do
    // not depend on them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log_warning("input: no game controller support ({})", SDL_GetError());
    if (!mapping_file.empty() && SDL_GameControllerAddMappingsFromFile(mapping_file.c_str()) < 0)
        log_warning("input: cannot read controller mappings from {} ({})", mapping_file, SDL_GetError());
    SDL_GameControllerEventState(SDL_ENABLE);
    open_accelerometer();
}

SdlInput::~SdlInput() {
    // Pads are closed while their subsystem is still up.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // A sensor subsystem without an accelerometer was already quit in open_accelerometer(), so
    // quitting it is tied to the sensor to keep the calls paired.
    if (accelerometer_) {
        SDL_SensorClose(accelerometer_);
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
}

void SdlInput::open_accelerometer() {
    // Most desktops have no sensor at all; that is the usual case, not a fault.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    // Takes the first accelerometer that opens; if one fails to open, the pointer stays null and
    // the search goes on.
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
    if (!accelerometer_) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        return;
    }
    log_info("input: tilt from {}",
             SDL_SensorGetName(accelerometer_) ? SDL_SensorGetName(accelerometer_) : "?");
}

// Names are SDL's in lower case, so "Left Shift" becomes "left shift". Two keys are renamed:
// keypad Enter, and the Android back key, which acts as Escape.
std::string SdlInput::key_name(std::int32_t keycode) {
    switch (keycode) {
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_AC_BACK:
            return std::string(kEscape);
        default:
            break;
    }
    std::string n = SDL_GetKeyName(keycode);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

void SdlInput::rumble(float strength, float seconds) {
    // Both motors get the same level: strength 0.5 gives 32767 of 65535, and 0.25 seconds gives
    // 250 ms. Longer requests are cut to five seconds.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xffff);
    const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 5.0f) * 1000);
    // Pads without motors answer -1; that is no fault of the game's.
    for (auto& [id, pad] : pads_) SDL_GameControllerRumble(pad, level, level, ms);
}

void SdlInput::begin_frame(Engine& engine) {
    // Must come before the polling: a tap that begins and ends in this frame's events would
    // otherwise be ended at once, and its began phase lost.
    end_deferred_touches(engine.input());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(engine, e);
    // Polling the events brings the sensors' readings up to date.
    if (accelerometer_) {
        float v[3] = {};
        // A failed read leaves the previous reading in place.
        if (SDL_SensorGetData(accelerometer_, v, 3) == 0) acceleration_ = Vec3{v[0], v[1], v[2]};
    }
}

void SdlInput::handle_event(Engine& engine, const SDL_Event& e) {
    Input& in = engine.input();
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            // The service is optional; quit_ records the request either way.
            if (auto* app = engine.service<AppServices>()) app->quit();
            break;
        case SDL_WINDOWEVENT:
            window_.handle_event(e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The system's auto-repeat is skipped, so a held key gives one press and one release.
            if (!e.key.repeat) in.key_event(key_name(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse events out of touches. They are dropped here and below, since
            // finger_event() reports the same touch and a tap would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // The pointer is moved to the click first, with no delta, so the button event finds it
            // at the right place.
            in.mouse_move({window_.to_pixels_x(static_cast<float>(e.button.x)),
                           window_.to_pixels_y(static_cast<float>(e.button.y))},
                          {});
            in.mouse_button_event(mouse_button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // SDL's relative y grows downwards, so it is negated: a yrel of -3 at 2 pixels per
            // point gives +6, upwards.
            in.mouse_move({window_.to_pixels_x(static_cast<float>(e.motion.x)),
                           window_.to_pixels_y(static_cast<float>(e.motion.y))},
                          {static_cast<float>(e.motion.xrel) * window_.pixels_per_point_x(),
                           -static_cast<float>(e.motion.yrel) * window_.pixels_per_point_y()});
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With flipped ("natural") scrolling SDL reports the opposite sign; this turns it
            // back.
            in.mouse_wheel(e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger_event(engine, e);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index, but for a removed one it is the
            // instance id. pads_ is therefore keyed by the instance id, looked up once the pad is
            // open.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (pads_.count(id)) {
                    // Opening a pad that is already open adds a reference in SDL, and this gives
                    // it back.
                    SDL_GameControllerClose(pad);
                } else {
                    pads_[id] = pad;
                    log_info("input: gamepad \"{}\" connected",
                             SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                // No more motion events will come from this pad, so a stick held while unplugging
                // would stay deflected. The axes are shared by all pads: another pad's reading is
                // zeroed too, until its next motion.
                for (auto axis : {gamepad::kLeftX, gamepad::kLeftY, gamepad::kRightX, gamepad::kRightY,
                                  gamepad::kLeftTrigger, gamepad::kRightTrigger})
                    in.set_axis(axis, 0);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pad_button(engine, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The raw range is -32768 to 32767, so the lowest value would fall just below -1
            // without the clamp.
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    in.set_axis(gamepad::kLeftX, v);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // SDL's stick y is positive downwards; here up is positive.
                    in.set_axis(gamepad::kLeftY, -v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    in.set_axis(gamepad::kRightX, v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    in.set_axis(gamepad::kRightY, -v);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    in.set_axis(gamepad::kLeftTrigger, std::max(v, 0.0f));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    in.set_axis(gamepad::kRightTrigger, std::max(v, 0.0f));
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

void SdlInput::pad_button(Engine& engine, int button, bool down) {
    std::string_view name = pad_button_name(button);
    if (name.empty()) return;
    engine.input().key_event(name, down);
    // B and Back also work as Escape, on top of their own names, for both press and release.
    if (button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_B)
        engine.input().key_event(kEscape, down);
}

void SdlInput::finger_event(Engine& engine, const SDL_Event& e) {
    Input& in = engine.input();
    std::vector<Touch> touches = in.touches();
    // SDL gives fingers as fractions of the window from the top left, while y here counts from the
    // bottom: 0.25 in a height of 1000 becomes 750.
    Vec2 pos{static_cast<float>(window_.screen().width) * e.tfinger.x,
             static_cast<float>(window_.screen().height) * (1.0f - e.tfinger.y)};
    Vec2 delta{static_cast<float>(window_.screen().width) * e.tfinger.dx,
               -static_cast<float>(window_.screen().height) * e.tfinger.dy};
    auto find = [&](int id) {
        return std::find_if(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.finger_id == id; });
    };
    if (e.type == SDL_FINGERDOWN) {
        // SDL's finger ids can be large numbers, so the game gets the lowest number that no finger
        // in fingers_ holds: with 0 and 2 down, the next is 1.
        int id = 0;
        while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; })) ++id;
        fingers_[e.tfinger.fingerId] = id;
        touches.push_back({id, pos, {}, TouchPhase::Began});
    } else if (auto f = fingers_.find(e.tfinger.fingerId); f != fingers_.end()) {
        auto t = find(f->second);
        if (t != touches.end()) {
            // Several motions can arrive in one poll; they add up, where assigning would keep just
            // the last.
            t->delta_position = t->delta_position + delta;
            t->position = pos;
            if (e.type == SDL_FINGERUP) {
                // A tap that began this frame ends on the next, so the began phase is seen.
                if (t->phase == TouchPhase::Began)
                    deferred_ends_[t->finger_id] = *t;
                else
                    t->phase = TouchPhase::Ended;
                // Frees the number for the next finger, even if the end of the touch is still to
                // be reported.
                fingers_.erase(f);
            } else if (t->phase != TouchPhase::Began) {
                // A finger that moves in the frame it landed stays Began, or the game would miss
                // its start.
                t->phase = TouchPhase::Moved;
            }
        }
    }
    in.set_touches(std::move(touches));
}

void SdlInput::end_deferred_touches(Input& in) {
    if (deferred_ends_.empty()) return;
    std::vector<Touch> touches = in.touches();
    for (auto& [id, t] : deferred_ends_) {
        auto it =
            std::find_if(touches.begin(), touches.end(), [&](const Touch& c) { return c.finger_id == id; });
        // A touch that Input no longer lists needs no end and is passed over.
        if (it != touches.end()) it->phase = TouchPhase::Ended;
    }
    deferred_ends_.clear();
    in.set_touches(std::move(touches));
}

}  // namespace pc
