#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pc {

// A handle to an object or class on the Java side; 0 is no handle.
struct JavaRef {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const JavaRef&) const = default;
};

using JavaArg = std::variant<JavaRef, std::string, int>;

// The engine's bridge to the Java side of the application: the calls a plugin facade needs.
// On Android it wraps JNI; on the desktop a back-end answers in its place.
class JavaBridge {
public:
    // The class whose static "currentActivity" field holds the running activity.
    static constexpr std::string_view kPlayerClass = "com.pellacourt.engine.GamePlayer";

    virtual ~JavaBridge() = default;
    // Makes the calling thread usable for Java calls; negative on failure.
    virtual int attach_current_thread() = 0;
    [[nodiscard]] virtual JavaRef find_class(std::string_view name) = 0;
    [[nodiscard]] virtual JavaRef get_static_object_field(JavaRef cls, std::string_view field) = 0;
    // Missing result (a Java null) is nullopt.
    [[nodiscard]] virtual std::optional<std::string> call_static_string(JavaRef cls, std::string_view method,
                                                                        const std::vector<JavaArg>& args) = 0;
    [[nodiscard]] virtual int call_static_int(JavaRef cls, std::string_view method,
                                              const std::vector<JavaArg>& args) = 0;
    virtual void call_static_void(JavaRef cls, std::string_view method, const std::vector<JavaArg>& args) = 0;
    // Dots per inch of the screen the game is shown on.
    [[nodiscard]] virtual float screen_dpi() const = 0;
};

}  // namespace pc
