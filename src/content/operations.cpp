/*
 * Turns an operation's text name into a call that a control can make. One table maps each name to
 * a binder, which looks up a component in the given scene and returns a closure over a reference
 * to it and any argument. bind_operation finds the name, runs its binder and reports a failure at
 * either step, while the other two public functions read the same table without touching a scene.
 * The component is looked up once, at binding, so its object must already be in the scene by then;
 * each later call only tests the reference again.
 */
#include "content/operations.hpp"

#include "crosspromo/qor_handler.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "menu/daily_reward_manager.hpp"
#include "menu/helmet_chooser.hpp"
#include "menu/mainmenu_manager.hpp"
#include "menu/settings_menu.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "missions/mission_manager.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/ref.hpp"
#include "platform/scene.hpp"

#include <map>

namespace pc {
namespace {

using Binder = std::function<std::function<void()>(Scene&, std::optional<int>, GameObject*)>;
// A table entry belongs to no scene: bind can be run repeatedly, and each run makes a separate
// call for the scene and control it is given.
struct Operation {
    Binder bind;
    bool takes_argument = false;
};

// On the scene's object `object`, or on the control itself when `object` is empty.
template <class T>
Ref<T> find_component(Scene& scene, std::string_view object, GameObject* self) {
    // With an empty object name and a null self, g is null and the result is an empty Ref, the
    // same as for an object that lacks the component.
    GameObject* g = object.empty() ? self : scene.find(object);
    T* c = g ? g->get_component<T>() : nullptr;
    return c ? Ref<T>(*c) : Ref<T>();
}

// The member function is a template parameter, so each operation gets its own binder and only the
// object name is stored. That name is kept as a view and must outlive the table, which the string
// literals passed below do. An argument given to such an operation is ignored.
template <class T, void (T::*Op)()>
Operation plain(std::string_view object) {
    return {[object](Scene& scene, std::optional<int>, GameObject* self) -> std::function<void()> {
        Ref<T> c = find_component<T>(scene, object, self);
        // An empty function here tells bind_operation that the binding failed. The second test,
        // inside the returned closure, covers a component that goes away after binding: the press
        // then does nothing.
        if (!c) return {};
        return [c] {
            if (c) (c.get()->*Op)();
        };
    }};
}

// Like plain, but the argument is converted and fixed at binding, so two controls can share one
// operation with different values, such as two panels of EnablePanel.
template <class T, class Arg, void (T::*Op)(Arg)>
Operation with_argument(std::string_view object) {
    Binder bind = [object](Scene& scene, std::optional<int> argument,
                           GameObject* self) -> std::function<void()> {
        Ref<T> c = find_component<T>(scene, object, self);
        if (!c) return {};
        // A missing argument counts as 0: EnablePanel gets 0 and PauseResumeGame gets false. For a
        // bool any other number becomes true, so 1 and 2 both pass true.
        const Arg value = static_cast<Arg>(argument.value_or(0));
        return [c, value] {
            if (c) (c.get()->*Op)(value);
        };
    };
    // The true marks the operation as taking an argument, which operation_takes_argument reports;
    // plain leaves the default false.
    return {std::move(bind), true};
}

// Built on the first call and constant afterwards. The transparent std::less<> lets find take a
// string_view without making a std::string for each lookup.
const std::map<std::string, Operation, std::less<>>& registry() {
    // The key is only the public name; the string passed to the helper decides which object is
    // searched. They can differ: HelmetChooser.NextHelmet looks on GarageTurntable, and
    // QOR_Handler.FncBtnPress, with an empty string, looks on the control itself. Keys must be
    // unique, since a map keeps just one entry for a repeated key and drops the other without an
    // error.
    static const std::map<std::string, Operation, std::less<>> ops{
        {"MainmenuManager.EnablePanel",
         with_argument<MainmenuManager, int, &MainmenuManager::EnablePanel>("MainmenuManager")},
        {"MainmenuManager.BackButtonPress",
         plain<MainmenuManager, &MainmenuManager::BackButtonPress>("MainmenuManager")},
        {"MainmenuManager.PlayGame", plain<MainmenuManager, &MainmenuManager::PlayGame>("MainmenuManager")},
        {"MainmenuManager.WatchAd", plain<MainmenuManager, &MainmenuManager::WatchAd>("MainmenuManager")},
        {"MainmenuManager.Rateus", plain<MainmenuManager, &MainmenuManager::Rateus>("MainmenuManager")},
        {"MainmenuManager.MoreGames", plain<MainmenuManager, &MainmenuManager::MoreGames>("MainmenuManager")},
        {"MainmenuManager.ExitGame", plain<MainmenuManager, &MainmenuManager::ExitGame>("MainmenuManager")},
        {"MainmenuManager.UnlockAllBikes",
         plain<MainmenuManager, &MainmenuManager::UnlockAllBikes>("MainmenuManager")},
        {"MainmenuManager.RemoveAds", plain<MainmenuManager, &MainmenuManager::RemoveAds>("MainmenuManager")},
        {"MainmenuManager.SilverPack",
         plain<MainmenuManager, &MainmenuManager::SilverPack>("MainmenuManager")},
        {"MainmenuManager.BronzePack",
         plain<MainmenuManager, &MainmenuManager::BronzePack>("MainmenuManager")},
        {"MainmenuManager.GoldPack", plain<MainmenuManager, &MainmenuManager::GoldPack>("MainmenuManager")},
        {"MainmenuManager.SpecialOffer",
         plain<MainmenuManager, &MainmenuManager::SpecialOffer>("MainmenuManager")},
        {"VehicleLockHander.PreviousVehicle",
         plain<VehicleLockHander, &VehicleLockHander::PreviousVehicle>("VehicleLockHander")},
        {"HelmetChooser.NextHelmet", plain<HelmetChooser, &HelmetChooser::NextHelmet>("GarageTurntable")},
        {"VehicleLockHander.NextVehicle",
         plain<VehicleLockHander, &VehicleLockHander::NextVehicle>("VehicleLockHander")},
        {"VehicleLockHander.BuyVehicle",
         plain<VehicleLockHander, &VehicleLockHander::BuyVehicle>("VehicleLockHander")},
        {"VehicleLockHander.WatchAdToUnlockBike",
         plain<VehicleLockHander, &VehicleLockHander::WatchAdToUnlockBike>("VehicleLockHander")},
        {"Daily_Reward_Manager.OpenDailyReward",
         plain<Daily_Reward_Manager, &Daily_Reward_Manager::OpenDailyReward>("Daily_Reward_Manager")},
        {"Daily_Reward_Manager.CloseDailyReward",
         plain<Daily_Reward_Manager, &Daily_Reward_Manager::CloseDailyReward>("Daily_Reward_Manager")},
        {"GameplayManager.PauseResumeGame",
         with_argument<GameplayManager, bool, &GameplayManager::PauseResumeGame>("GameplayManager")},
        {"GameplayManager.WatchDOubleFuelAd",
         plain<GameplayManager, &GameplayManager::WatchDOubleFuelAd>("GameplayManager")},
        {"GameplayManager.Continue", plain<GameplayManager, &GameplayManager::Continue>("GameplayManager")},
        {"GameplayManager.RestartGame",
         plain<GameplayManager, &GameplayManager::RestartGame>("GameplayManager")},
        {"GameplayManager.GoToMainMenu",
         plain<GameplayManager, &GameplayManager::GoToMainMenu>("GameplayManager")},
        {"GameplayManager.GoToGarage",
         plain<GameplayManager, &GameplayManager::GoToGarage>("GameplayManager")},
        {"GameplayManager.RateUs", plain<GameplayManager, &GameplayManager::RateUs>("GameplayManager")},
        {"GameplayManager.FuelRefilledContinue",
         plain<GameplayManager, &GameplayManager::FuelRefilledContinue>("GameplayManager")},
        {"SettingsMenu.NextWindowMode", plain<SettingsMenu, &SettingsMenu::NextWindowMode>("SettingsMenu")},
        {"SettingsMenu.NextResolution", plain<SettingsMenu, &SettingsMenu::NextResolution>("SettingsMenu")},
        {"SettingsMenu.ToggleVsync", plain<SettingsMenu, &SettingsMenu::ToggleVsync>("SettingsMenu")},
        {"SettingsMenu.NextFrameCap", plain<SettingsMenu, &SettingsMenu::NextFrameCap>("SettingsMenu")},
        {"SettingsMenu.NextQuality", plain<SettingsMenu, &SettingsMenu::NextQuality>("SettingsMenu")},
        {"SettingsMenu.ToggleUnits", plain<SettingsMenu, &SettingsMenu::ToggleUnits>("SettingsMenu")},
        {"SettingsMenu.NextCameraDistance",
         plain<SettingsMenu, &SettingsMenu::NextCameraDistance>("SettingsMenu")},
        {"SettingsMenu.NextCameraFov", plain<SettingsMenu, &SettingsMenu::NextCameraFov>("SettingsMenu")},
        {"SettingsMenu.ToggleRumble", plain<SettingsMenu, &SettingsMenu::ToggleRumble>("SettingsMenu")},
        {"SettingsMenu.NextTouchControls",
         plain<SettingsMenu, &SettingsMenu::NextTouchControls>("SettingsMenu")},
        {"SettingsMenu.NextSafeArea", plain<SettingsMenu, &SettingsMenu::NextSafeArea>("SettingsMenu")},
        {"SettingsMenu.ToggleTiltSteering",
         plain<SettingsMenu, &SettingsMenu::ToggleTiltSteering>("SettingsMenu")},
        {"SettingsMenu.CalibrateTilt", plain<SettingsMenu, &SettingsMenu::CalibrateTilt>("SettingsMenu")},
        {"SettingsMenu.Rebind", with_argument<SettingsMenu, int, &SettingsMenu::Rebind>("SettingsMenu")},
        {"SettingsMenu.ResetControls", plain<SettingsMenu, &SettingsMenu::ResetControls>("SettingsMenu")},
        {"SettingsMenu.NextControlsPage",
         plain<SettingsMenu, &SettingsMenu::NextControlsPage>("SettingsMenu")},
        {"MissionManager.AcceptMission",
         plain<MissionManager, &MissionManager::AcceptMission>("MissionManager")},
        {"MissionManager.DeclineMission",
         plain<MissionManager, &MissionManager::DeclineMission>("MissionManager")},
        {"QOR_Handler.FncBtnPress", plain<QOR_Handler, &QOR_Handler::FncBtnPress>("")},
    };
    return ops;
}

}  // namespace

// Both failures are logged and give an empty function, so test the result before calling it:
// invoking an empty std::function throws.
std::function<void()> bind_operation(Scene& scene, std::string_view name, std::optional<int> argument,
                                     GameObject* self) {
    auto it = registry().find(name);
    if (it == registry().end()) {
        log_error("no operation named {} is registered", name);
        return {};
    }
    auto call = it->second.bind(scene, argument, self);
    // The name is known here, but the binder found no component. For an operation looked up on the
    // control, a null self also ends here.
    if (!call) log_error("{}: its component is not in the scene {}", name, scene.name());
    return call;
}

// The names come out sorted, as the map orders its keys, not in the order the table lists them.
std::vector<std::string> operation_names() {
    std::vector<std::string> out;
    for (const auto& [name, op] : registry()) out.push_back(name);
    return out;
}

bool operation_takes_argument(std::string_view name) {
    // An unknown name gives false and logs nothing, so false alone does not prove that the
    // operation exists.
    auto it = registry().find(name);
    return it != registry().end() && it->second.takes_argument;
}

}  // namespace pc
