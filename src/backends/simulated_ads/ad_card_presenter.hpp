#pragma once

#include "platform/ref.hpp"
#include "platform/system.hpp"

#include <functional>
#include <string>

namespace pc {

class Engine;
class GameObject;
class Text;

// Shows a simulated full-screen ad as a card over the game's UI and suspends the game while it
// is up, as a phone does under a real ad. The card has a title, a countdown and, once the
// countdown is over, a close control "AdClose"; a rewarded card can be skipped with "AdSkip"
// until then. Game thread only; one card at a time.
class AdCardPresenter final : public System {
public:
    enum class Outcome { Completed, Skipped };
    struct Card {
        std::string title;
        double seconds = 5;
        bool skippable = false;
        std::function<void()> on_finished;       // the countdown ran out
        std::function<void(Outcome)> on_closed;  // the card went away
    };

    explicit AdCardPresenter(Engine& engine);
    AdCardPresenter(const AdCardPresenter&) = delete;
    AdCardPresenter& operator=(const AdCardPresenter&) = delete;
    ~AdCardPresenter() override;

    // False when a card is already up.
    bool present(Card card);
    [[nodiscard]] bool showing() const { return static_cast<bool>(root_); }

    void begin_frame(Engine& engine) override;

private:
    void close(Outcome outcome);
    void tick();

    Engine& engine_;
    Card card_;
    Ref<GameObject> root_;
    Ref<GameObject> close_;
    Ref<GameObject> skip_;
    Ref<Text> countdown_;
    double shown_at_ = 0;
    bool finished_ = false;
};

}  // namespace pc
