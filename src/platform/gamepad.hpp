#pragma once

#include <array>
#include <string_view>

// How a gamepad reaches the engine's input: its buttons are keys and its sticks and triggers
// are axes, under these names. Stick axes run -1..1 with up and right positive; triggers 0..1.
namespace pc::gamepad {

// Every gamepad name starts with this.
inline constexpr std::string_view kPrefix = "gamepad ";
inline constexpr std::string_view kA = "gamepad a";
inline constexpr std::string_view kB = "gamepad b";
inline constexpr std::string_view kX = "gamepad x";
inline constexpr std::string_view kY = "gamepad y";
inline constexpr std::string_view kBack = "gamepad back";
inline constexpr std::string_view kStart = "gamepad start";
inline constexpr std::string_view kLeftShoulder = "gamepad left shoulder";
inline constexpr std::string_view kRightShoulder = "gamepad right shoulder";
inline constexpr std::string_view kDpadUp = "gamepad dpad up";
inline constexpr std::string_view kDpadDown = "gamepad dpad down";
inline constexpr std::string_view kDpadLeft = "gamepad dpad left";
inline constexpr std::string_view kDpadRight = "gamepad dpad right";

inline constexpr std::string_view kLeftX = "gamepad left x";
inline constexpr std::string_view kLeftY = "gamepad left y";
inline constexpr std::string_view kRightX = "gamepad right x";
inline constexpr std::string_view kRightY = "gamepad right y";
inline constexpr std::string_view kLeftTrigger = "gamepad left trigger";
inline constexpr std::string_view kRightTrigger = "gamepad right trigger";

inline constexpr std::array<std::string_view, 6> kAxes = {kLeftX,  kLeftY,       kRightX,
                                                          kRightY, kLeftTrigger, kRightTrigger};

}  // namespace pc::gamepad
