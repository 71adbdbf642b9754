#pragma once

#include "platform/component.hpp"
#include "platform/java_bridge.hpp"

#include <string>
#include <string_view>

namespace pc {

class Engine;

// The bridge to the installed-package plugin on the Java side. Its operations are static;
// the component only stands for the bridge in the scene. The engine they need is passed in.
class JarLoader final : public Component {
public:
    static constexpr std::string_view kPluginClass = "com.zeph.PackageLister.PackageLister";
    static constexpr std::string_view kObjectName = "JarLoaderObj";
    static constexpr int kToastLength = 5;

    static inline bool LoggingEnabled = false;
    static inline bool ScriptReady = false;
    static inline JavaRef ActivityContext;
    static inline JavaRef JavaClass;

    // Installed packages whose names start with `searchString`, each followed by ","; "" when
    // the Java side is not ready.
    [[nodiscard]] static std::string GetPackageList(Engine& engine, std::string_view searchString);
    [[nodiscard]] static int GetDensity(Engine& engine);
    static void DisplayToastMessage(Engine& engine, std::string_view inString);
    static void CancelToastMessage(Engine& engine);

private:
    void awake() override;

    static void GetInstance(Engine& engine);
    static void DebugLog(std::string_view Message);
};

}  // namespace pc
