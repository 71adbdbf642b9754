/*
 * Runs a daily reward chest from two stored values, the time of the last claim and the index of
 * the current day. On start it repairs those values, builds one item per day and only then lets
 * update run. Each frame update shows the countdown on the current day, until the wait is over and
 * that day's button opens. A click pays the day, restarts the wait and moves to the next day,
 * going back to the first after the last.
 */
#include "menu/daily_reward_manager.hpp"

#include "core/saturating_add.hpp"
#include "core/user_profile_manager.hpp"
#include "menu/mainmenu_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/wall_clock.hpp"

#include <fmt/format.h>
#include <charconv>

namespace pc {

namespace {

// Renaming either key would lose the progress players have already stored.
constexpr std::string_view kLastChestOpenKey = "LastChestOpen";
constexpr std::string_view kChestsOpenedKey = "ChestsOpened";

// Null when the item has no such child or the child carries no text, so callers test the result.
Text* child_text(GameObject& item, int position) {
    GameObject* c = item.child(static_cast<std::size_t>(position));
    return c ? c->get_component<Text>() : nullptr;
}

// Accepts the string only if all of it is one number that fits 64 bits: "12a" stops before the end
// and "-5" does not parse, so both give nullopt.
std::optional<std::uint64_t> parse_ticks(const std::string& s) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string Daily_Reward_Manager::LastChestOpenString() const {
    return engine().prefs().get_string(kLastChestOpenKey, "");
}
void Daily_Reward_Manager::LastChestOpenString(const std::string& v) {
    engine().prefs().set_string(kLastChestOpenKey, v);
}
int Daily_Reward_Manager::CheckCollected() const { return engine().prefs().get_int(kChestsOpenedKey, 0); }
void Daily_Reward_Manager::CheckCollected(int v) { engine().prefs().set_int(kChestsOpenedKey, v); }

void Daily_Reward_Manager::awake() { Instance = this; }

void Daily_Reward_Manager::start() {
    audioSource = get_component<AudioSource>();
    // Empty stored text is replaced by the present time, so the first wait counts from here rather
    // than the chest being due at once.
    if (LastChestOpenString().empty()) LastChestOpenString(std::to_string(now_ticks()));
    if (TotalReward.empty() || !DailyRewardContainer || !DailyRewardTemplate) {
        log_error("Daily_Reward_Manager: no days, container or day template in the scene; chest disabled");
        return;
    }
    // The order matters: repair leaves a valid day index, populating sizes chestButton, and both
    // are needed by UpdateDailyRewardInfo and by update once ready_ is set.
    repair_stored_state();
    PopulateAllDaysRewards();
    ready_ = true;
    UpdateDailyRewardInfo();
    UpdateCurrency();
}

// A stored time that is not a decimal tick count makes the day due; a day index outside
// the cycle (the cycle was shortened) wraps into it.
void Daily_Reward_Manager::repair_stored_state() {
    std::string stored = LastChestOpenString();
    if (auto ticks = parse_ticks(stored)) {
        LastChestOpen = *ticks;
    } else {
        log_warning("Daily_Reward_Manager: \"{}\" under LastChestOpen is not a tick count; the chest is due",
                    stored);
        LastChestOpen = 0;
        LastChestOpenString("0");
    }
    // Called for its side effect of wrapping and storing the day; the result is not needed here.
    current_day();
}

int Daily_Reward_Manager::current_day() {
    int day = CheckCollected();
    if (day < 0 || day >= days()) {
        // The remainder of a negative number is negative in C++, hence the added cycle length: in
        // a cycle of 7, day -1 becomes 6 and day 9 becomes 2.
        int wrapped = ((day % days()) + days()) % days();
        log_warning(
            "Daily_Reward_Manager: day {} under ChestsOpened is outside the cycle of {}; using day {}", day,
            days(), wrapped);
        CheckCollected(wrapped);
        return wrapped;
    }
    return day;
}

void Daily_Reward_Manager::PopulateAllDaysRewards() {
    // One slot per day, made up front, so the index stays the day even when an item has no button
    // and its slot remains null.
    chestButton.assign(TotalReward.size(), Ref<Button>());
    for (int i = 0; i < days(); ++i) {
        const DailyRewardInfo& day = TotalReward[static_cast<std::size_t>(i)];
        // status_label looks up day i as child i of the container, so the items must be its first
        // children, in day order.
        GameObject& item = DailyRewardTemplate.instantiate(*DailyRewardContainer);
        item.transform().set_local_scale({1, 1, 1});
        if (Text* t = child_text(item, kCaptionChild)) t->text = day.DayInfo;
        if (Text* t = child_text(item, kAmountChild)) t->text = std::to_string(day.RewardAmount);
        if (GameObject* p = item.child(kPictureChild))
            if (auto* img = p->get_component<Image>()) img->sprite = day.RewardImage;
        Button* b = item.get_component<Button>();
        if (!b) {
            log_error("Daily_Reward_Manager: day item {} has no button", i);
            continue;
        }
        chestButton[static_cast<std::size_t>(i)] = b;
        // All days share one handler, which pays the current day; the other buttons are kept from
        // being pressed by UpdateDailyRewardInfo.
        b->on_click.add("Daily_Reward_Manager.ChestClick", [this] { ChestClick(); });
    }
}

Text* Daily_Reward_Manager::status_label(int day) const {
    GameObject* item =
        DailyRewardContainer ? DailyRewardContainer->child(static_cast<std::size_t>(day)) : nullptr;
    return item ? child_text(*item, kStatusChild) : nullptr;
}

void Daily_Reward_Manager::UpdateDayInfo() {
    // Moves the countdown label and the collect sound to the current day, so this must run after
    // each change of the stored day.
    int day = current_day();
    chestTimer = status_label(day);
    CurrentRewardAudioClip = TotalReward[static_cast<std::size_t>(day)].RewardCollectAudioClip;
}

void Daily_Reward_Manager::UpdateDailyRewardInfo() {
    UpdateDayInfo();
    int current = current_day();
    for (int i = 0; i < days(); ++i) {
        if (Button* b = chestButton[static_cast<std::size_t>(i)].get()) b->interactable = false;
        // On day 2, days 0 and 1 read COLLECTED and day 3 onwards COMING SOON. The current day
        // also gets COLLECTED for a moment, until update writes its countdown or CLAIM over it.
        if (Text* t = status_label(i)) t->text = i > current ? "COMING SOON" : "COLLECTED";
    }
}

std::uint64_t Daily_Reward_Manager::now_ticks() const {
    static const SystemWallClock system_clock;
    // A clock registered as a service takes precedence over the system clock, so the time can be
    // supplied from outside.
    const WallClock* clock = engine().service<WallClock>();
    return static_cast<std::uint64_t>((clock ? clock : &system_clock)->now_local_ticks());
}

float Daily_Reward_Manager::remaining_seconds() const {
    // Unsigned on purpose: a clock set back before the last claim gives a huge elapsed time.
    std::uint64_t elapsed_ms =
        (now_ticks() - LastChestOpen) / static_cast<std::uint64_t>(WallClock::kTicksPerMillisecond);
    // With a wait of 5000 ms and 3000 ms elapsed this gives 2 seconds; it turns negative once the
    // wait is over.
    return (msToWait - static_cast<float>(elapsed_ms)) / 1000.0f;
}

bool Daily_Reward_Manager::IsChestReady() {
    // Strictly below zero: at exactly 0 the countdown still shows. Besides answering, this writes
    // the CLAIM captions.
    if (remaining_seconds() < 0) {
        if (chestTimer) chestTimer->text = "CLAIM";
        if (mainTimer) mainTimer->text = "CLAIM";
        return true;
    }
    return false;
}

std::string Daily_Reward_Manager::CountdownText(float seconds) {
    float x = seconds;
    // Each unit is taken off before the next and fractions are dropped: 3725.9 leaves 125.9 after
    // 1 hour, then 2 minutes and 5 seconds.
    int h = static_cast<int>(x) / 3600;
    x -= static_cast<float>(h * 3600);
    int m = static_cast<int>(x) / 60;
    int s = static_cast<int>(x - static_cast<float>(m * 60));
    return fmt::format(" {}h {:02}m {:02}s", h, m, s);
}

void Daily_Reward_Manager::update() {
    if (!ready_) return;
    Button* current = chestButton[static_cast<std::size_t>(current_day())].get();
    // An open button means CLAIM is already shown, so nothing is left to do until the click closes
    // it.
    if (current && current->interactable) return;
    if (IsChestReady()) {
        if (current) {
            current->interactable = true;
            current->set_enabled(true);
        }
        return;
    }
    std::string text = CountdownText(remaining_seconds());
    if (chestTimer) chestTimer->text = text;
    if (mainTimer) mainTimer->text = text;
}

void Daily_Reward_Manager::ChestClick() {
    // The claim time, the cash and the next day go to the store together.
    PrefsBatch claim(engine().prefs());
    // Played before the day advances, because UpdateDayInfo replaces the clip with the next day's.
    PlayCollectRewardAudioClip();
    LastChestOpen = now_ticks();
    LastChestOpenString(std::to_string(LastChestOpen));
    // Kept in a local so that the button, the payment and the advance all refer to the day being
    // claimed.
    int day = current_day();
    if (Button* b = chestButton[static_cast<std::size_t>(day)].get()) b->interactable = false;
    if (auto* profile = UserProfileManager::Instance.get())
        profile->Cash(
            saturating_add(profile->Cash(), TotalReward[static_cast<std::size_t>(day)].RewardAmount));
    else
        log_error("Daily_Reward_Manager: no profile; the day's cash was not paid");
    UpdateCurrency();
    // In a cycle of 7, days 0 to 5 step forward and day 6 starts the cycle again at 0.
    if (day < days() - 1) {
        CheckCollected(day + 1);
        UpdateDailyRewardInfo();
    } else {
        ResetValues();
    }
    UpdateDayInfo();
}

void Daily_Reward_Manager::ResetValues() {
    // The day must be stored first, since the refresh reads it back to choose labels and buttons.
    CheckCollected(0);
    UpdateDailyRewardInfo();
}

void Daily_Reward_Manager::OpenDailyReward() {
    PlayClickAudioSound();
    if (DailyRewardPanel) DailyRewardPanel->set_active(true);
}

void Daily_Reward_Manager::CloseDailyReward() {
    PlayClickAudioSound();
    if (DailyRewardPanel) DailyRewardPanel->set_active(false);
}

void Daily_Reward_Manager::UpdateCurrency() {
    if (auto* menu = MainmenuManager::Instance.get()) menu->DisplayCash();
}

void Daily_Reward_Manager::PlayClickAudioSound() {
    if (buttonClickSound && audioSource) audioSource->play_one_shot(buttonClickSound);
}

void Daily_Reward_Manager::PlayCollectRewardAudioClip() {
    if (audioSource) audioSource->play_one_shot(CurrentRewardAudioClip);
}

}  // namespace pc
