/*
 * Puts one full-screen card at a time over the game and runs it from opening to closing. present()
 * builds the objects, suspends the engine and ticks once; begin_frame() then ticks until real time
 * has used up the countdown, which swaps the skip button for the close button. Either button leads
 * to close(), which resumes the game before it tells the caller the outcome. root_ doubles as the
 * "card is up" state, so it is set and cleared together with suspend and resume.
 */
#include "backends/simulated_ads/ad_card_presenter.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <cmath>
#include <utility>

namespace pc {

namespace {

constexpr int kCardSortOrder = 1000;

Text& add_text(Engine& engine, GameObject& parent, std::string name, std::string words, float size, Vec2 at) {
    GameObject& g = engine.create(std::move(name), &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchored_position = at;
    rt.size_delta = {1400, 120};
    auto& t = g.add_component<Text>();
    t.text = std::move(words);
    t.font_size = size;
    return t;
}

GameObject& add_button(Engine& engine, GameObject& parent, std::string name, std::string words, Vec2 anchor,
                       std::function<void()> on_click) {
    GameObject& g = engine.create(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = rt.anchor_max = anchor;
    rt.size_delta = {260, 100};
    g.add_component<Image>().color = Color{1, 1, 1, 0.15f};
    g.add_component<Button>().on_click.add("AdCard." + name, std::move(on_click));
    add_text(engine, g, name + "Text", std::move(words), 40, {});
    return g;
}

}  // namespace

AdCardPresenter::AdCardPresenter(Engine& engine) : engine_(engine) { engine_.add_system(*this); }

// Takes down a card that is still up without calling its on_closed, and resumes the game it had
// suspended.
AdCardPresenter::~AdCardPresenter() {
    engine_.remove_system(*this);
    if (GameObject* root = root_.get()) {
        engine_.destroy(*root);
        engine_.resume();
    }
}

bool AdCardPresenter::present(Card card) {
    if (showing()) return false;
    card_ = std::move(card);
    finished_ = false;
    // Real time, because the countdown has to go on while the engine is suspended.
    shown_at_ = engine_.time().real_time();

    GameObject& root = engine_.create("AdCard");
    root.add_component<Canvas>().sort_order = kCardSortOrder;
    root.add_component<RectTransform>().stretch();
    root.add_component<Image>().color = Color{0.05f, 0.05f, 0.08f, 1};
    add_text(engine_, root, "AdTitle", card_.title, 72, {0, 120});
    countdown_ = &add_text(engine_, root, "AdCountdown", "", 48, {0, -40});
    close_ =
        &add_button(engine_, root, "AdClose", "CLOSE", {0.92f, 0.9f}, [this] { close(Outcome::Completed); });
    close_->set_active(false);
    if (card_.skippable)
        skip_ =
            &add_button(engine_, root, "AdSkip", "SKIP", {0.92f, 0.1f}, [this] { close(Outcome::Skipped); });
    engine_.keep_alive(root);
    root_ = &root;
    engine_.suspend(&root);
    // Fills in the countdown before the first frame. With zero seconds the card also finishes
    // here, so on_finished can run before present() returns.
    tick();
    return true;
}

void AdCardPresenter::begin_frame(Engine&) {
    if (showing()) tick();
}

void AdCardPresenter::tick() {
    // A 5 second card shown at 10.0 has 2.7 left at 12.3, which the label rounds up to 3.
    double left = card_.seconds - (engine_.time().real_time() - shown_at_);
    if (!finished_ && left <= 0) {
        // Set before the callback, so on_finished runs once per card however long it stays open.
        finished_ = true;
        if (GameObject* c = close_.get()) c->set_active(true);
        if (GameObject* s = skip_.get()) s->set_active(false);
        if (Text* t = countdown_.get()) t->text.clear();
        if (card_.on_finished) card_.on_finished();
        return;
    }
    if (!finished_)
        if (Text* t = countdown_.get())
            t->text = fmt::format("{} {}", card_.skippable ? "Reward in" : "Ad ends in",
                                  static_cast<int>(std::ceil(left)));
}

void AdCardPresenter::close(Outcome outcome) {
    GameObject* root = root_.get();
    if (!root) return;
    // Hidden at once, freed at the end of the frame; the game runs again from the next frame.
    root->set_active(false);
    engine_.destroy(*root);
    root_.reset();
    engine_.resume();
    // Taken out before card_ is cleared and called last: showing() is false by now, so the
    // callback may present the next card.
    auto on_closed = std::move(card_.on_closed);
    card_ = {};
    if (on_closed) on_closed(outcome);
}

}  // namespace pc
