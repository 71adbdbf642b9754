/*
 * Holds start-up at a consent popup until the player answers, then loads the next scene. start()
 * goes straight on if an answer is stored; otherwise the popup opens with game time stopped.
 * Either button leads to Answer(), which saves the choice, restarts time and loads the scene.
 */
#include "ads/policy_gdrp.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/prefs.hpp"

namespace pc {

namespace {
void set_active(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->set_active(on);
}
}  // namespace

PolicyGDRP::PolicyGDRP() {
    bind_method("OnUserClickAccept", [this] { OnUserClickAccept(); });
    bind_method("OnUserClickCancel", [this] { OnUserClickCancel(); });
}

void PolicyGDRP::awake() {
    NpaValue = engine().prefs().get_int(kNpaKey, 0);
    if (Instance && Instance.get() != this) {
        duplicate_ = true;
        engine().destroy(*this);
        return;
    }
    Instance = this;
    engine().keep_alive(game_object());
}

void PolicyGDRP::start() {
    if (duplicate_) return;
    if (engine().prefs().get_int(kAnsweredKey, 0) == 0)
        CheckForGDPR();
    else
        MoveOn();
}

void PolicyGDRP::on_destroy() {
    if (Instance.get() == this) Instance.reset();
}

void PolicyGDRP::CheckForGDPR() {
    Prefs& prefs = engine().prefs();
    // The default of -1 tells an absent key from a stored 0, which is a valid answer and must not
    // bring the popup back.
    if (prefs.get_int(kNpaKey, -1) != -1 || prefs.get_int(kAnsweredKey, 0) != 0) {
        set_active(GDPR_Popup, false);
        MoveOn();
        return;
    }
    set_active(LoadingPanel, false);
    set_active(GDPR_Popup, true);
    // Answer() sets the scale back to 1; any other way out of the popup would have to do the same.
    engine().time().set_time_scale(0);
}

void PolicyGDRP::OnUserClickAccept() { Answer(1); }

void PolicyGDRP::OnUserClickCancel() { Answer(0); }

void PolicyGDRP::Answer(int npa) {
    Prefs& prefs = engine().prefs();
    prefs.set_int(kAnsweredKey, 1);
    prefs.set_int(kNpaKey, npa);
    // The answer is saved before the scene change, so the next start finds it.
    prefs.save();
    NpaValue = prefs.get_int(kNpaKey, 0);
    set_active(GDPR_Popup, false);
    engine().scenes().load(kNextScene);
    engine().time().set_time_scale(1);
}

void PolicyGDRP::MoveOn() {
    set_active(LoadingPanel, true);
    engine().scenes().load(kNextScene);
}

}  // namespace pc
