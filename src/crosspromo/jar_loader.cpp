/*
 * Calls a Java plugin for the installed-package list, the display density and toasts. Every public
 * operation first runs GetInstance(), which creates the scene object if needed and looks up the
 * plugin class and current activity, then checks what it got before calling Java. The references
 * and the ready flag are static, so they are shared by all callers and don't depend on the
 * component.
 */
#include "crosspromo/jar_loader.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"

#include <cmath>

namespace pc {
namespace {

// May be null when the engine offers no Java bridge, so callers test it before use.
JavaBridge* bridge(Engine& engine) { return engine.service<JavaBridge>(); }

}  // namespace

void JarLoader::awake() {
    // The static flag stands in for an instance pointer: a component that wakes while it is set
    // destroys its own object.
    if (ScriptReady) {
        engine().destroy(game_object());
        DebugLog("Destroyed duplicate JarLoader!");
        return;
    }
    ScriptReady = true;
}

void JarLoader::GetInstance(Engine& engine) {
    DebugLog("Running GetInstance..");
    if (!ScriptReady) {
        engine.create(std::string(kObjectName)).add_component<JarLoader>();
        // Raised only after the component is added, since awake() treats a flag that is already
        // set as a sign of a duplicate.
        ScriptReady = true;
        DebugLog("JarLoader was created");
    }
    // Once both references are held, the lookup is skipped. If either is still null, the next
    // operation tries again.
    if (ActivityContext && JavaClass) return;
    JavaBridge* java = bridge(engine);
    // Java calls need the thread attached to the virtual machine, so this comes before the class
    // lookups. On failure the references stay as they were.
    if (!java || java->attach_current_thread() < 0) {
        DebugLog("Failed to attach current thread to Java (Dalvik) VM");
        return;
    }
    ActivityContext =
        java->get_static_object_field(java->find_class(JavaBridge::kPlayerClass), "currentActivity");
    JavaClass = java->find_class(kPluginClass);
}

std::string JarLoader::GetPackageList(Engine& engine, std::string_view searchString) {
    GetInstance(engine);
    DebugLog("Getting package list..");
    std::string result;
    JavaBridge* java = bridge(engine);
    if (java && JavaClass && ActivityContext) {
        DebugLog("About to get package list, here we go!");
        // A call that yields no value becomes an empty string, so callers can't tell it from an
        // empty list.
        result = java->call_static_string(JavaClass, "GetPackageList",
                                          {ActivityContext, std::string(searchString)})
                     .value_or(std::string());
    } else {
        DebugLog("The Java class or ActivityContext wasn't ready when getting package list!");
    }
    DebugLog("Getting package list..");
    DebugLog(result.empty() ? std::string("Output was null or empty!") : "Output: " + result);
    return result;
}

// Uses the plugin's figure when Java is ready, otherwise the bridge's screen DPI rounded to a
// whole number: 160.5 gives 160 and 161.5 gives 162. Without a bridge the result is 0.
int JarLoader::GetDensity(Engine& engine) {
    GetInstance(engine);
    DebugLog("Getting display density..");
    JavaBridge* java = bridge(engine);
    if (java && JavaClass && ActivityContext)
        return java->call_static_int(JavaClass, "GetDensity", {ActivityContext});
    DebugLog("Failed to get display density!");
    // Halves go to the even neighbour (the default rounding mode).
    return java ? static_cast<int>(std::nearbyint(java->screen_dpi())) : 0;
}

void JarLoader::DisplayToastMessage(Engine& engine, std::string_view inString) {
    GetInstance(engine);
    JavaBridge* java = bridge(engine);
    if (!java || !JavaClass) {
        DebugLog("The Java class wasn't ready when displaying a toast!");
        return;
    }
    java->call_static_void(JavaClass, "DisplayToast", {ActivityContext, std::string(inString), kToastLength});
    DebugLog("Toast has been popped!");
}

void JarLoader::CancelToastMessage(Engine& engine) {
    GetInstance(engine);
    JavaBridge* java = bridge(engine);
    if (!java || !JavaClass) {
        DebugLog("The Java class wasn't ready when cancelling a toast!");
        return;
    }
    // Takes no arguments, so this operation needs the plugin class but not the activity.
    java->call_static_void(JavaClass, "ForceEndToast", {});
    DebugLog("Toast has been cancelled!");
}

// LoggingEnabled changes only the level: with it off, messages still go out as trace.
void JarLoader::DebugLog(std::string_view Message) {
    if (LoggingEnabled)
        log_info("{}", Message);
    else
        log_trace("{}", Message);
}

}  // namespace pc
