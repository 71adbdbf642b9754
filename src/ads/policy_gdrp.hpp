#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <string_view>

namespace pc {

class GameObject;

// Asks the player once for a consent answer, stores it and moves start-up on to the scene at
// build position 1. Lives for the whole run once created; a later copy removes itself only.
class PolicyGDRP final : public Component {
public:
    static constexpr std::string_view kNpaKey = "npa";
    static constexpr std::string_view kAnsweredKey = "Bool";
    static constexpr int kNextScene = 1;

    Ref<GameObject> GDPR_Popup;
    static inline Ref<PolicyGDRP> Instance;
    Ref<GameObject> LoadingPanel;
    int NpaValue = 0;

    PolicyGDRP();

    void OnUserClickAccept();
    void OnUserClickCancel();

private:
    void awake() override;
    void start() override;
    void on_destroy() override;

    void CheckForGDPR();
    void Answer(int npa);
    void MoveOn();

    bool duplicate_ = false;
};

}  // namespace pc
