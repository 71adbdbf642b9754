#pragma once

#include "platform/component.hpp"

#include <string>
#include <string_view>

namespace pc {

class Image;
class Text;

// Loads the next scene asynchronously behind a progress bar and a percentage.
class LoadSceneHandler final : public Component {
public:
    static inline Ref<LoadSceneHandler> Instance;

    Ref<Text> LoadingText;
    Ref<Image> LoadingFillAmount;
    std::string SceneName;

    void LoadSceneName(std::string_view _SceneName);

private:
    void awake() override;

    void LoadScene();
    Routine loading();
};

}  // namespace pc
