/*
 * Puts one card at a time over the game, counts it down and reports how it went away. present()
 * builds the objects, suspends the engine and runs the first tick; from then on begin_frame()
 * calls tick() once a frame. Both buttons lead to close(), which takes the objects down, resumes
 * the engine and then tells the caller. root_ is the shared sign that a card is up: present(),
 * begin_frame() and close() each test it before doing anything.
 */
#include "backends/simulated_ads/ad_card_presenter.hpp"

#include "backends/simulated_ads/card_face.hpp"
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

Text& add_text(Engine& engine, GameObject& parent, std::string name, std::string words, float size, Vec2 at,
               Vec2 box = {1400, 120}) {
    GameObject& g = engine.create(std::move(name), &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchored_position = at;
    rt.size_delta = box;
    auto& t = g.add_component<Text>();
    t.text = std::move(words);
    t.font_size = size;
    t.color = kSampleInk;
    t.best_fit = true;
    t.min_font_size = 24;  // no smaller than the game's own smallest text
    return t;
}

// `name` is used three times: for the object, for the click handler ("AdCard." in front) and for
// the label ("Text" behind). It is therefore copied, while `words` can be moved.
GameObject& add_button(Engine& engine, GameObject& parent, std::string name, std::string words, Vec2 anchor,
                       std::function<void()> on_click) {
    GameObject& g = engine.create(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = rt.anchor_max = anchor;
    rt.size_delta = {260, 100};
    card_face(g.add_component<Image>(), {0.2f, 0.2f, 0.22f, 1}, {0.1f, 0.1f, 0.12f, 1}, 26);
    g.add_component<Button>().on_click.add("AdCard." + name, std::move(on_click));
    Text& t = add_text(engine, g, name + "Text", std::move(words), 44, {}, {240, 90});
    t.face = FontFace::Display;
    t.color = Color::white();
    return g;
}

}  // namespace

AdCardPresenter::AdCardPresenter(Engine& engine) : engine_(engine) { engine_.add_system(*this); }

// Resumes only when a card is still up, to match the suspend() in present(). Such a card goes
// without a call to on_closed.
AdCardPresenter::~AdCardPresenter() {
    engine_.remove_system(*this);
    if (GameObject* root = root_.get()) {
        engine_.destroy(*root);
        engine_.resume();
    }
}

// A refused card is dropped and none of its callbacks run.
bool AdCardPresenter::present(Card card) {
    if (showing()) return false;
    card_ = std::move(card);
    finished_ = false;
    shown_at_ = engine_.time().real_time();

    GameObject& root = engine_.create("AdCard");
    root.add_component<Canvas>().sort_order = kCardSortOrder;
    root.add_component<RectTransform>().stretch();
    root.add_component<Image>().color = Color{0.05f, 0.05f, 0.08f, 1};
    GameObject& paper = engine_.create("AdPaper", &root);
    auto& paper_rt = paper.add_component<RectTransform>();
    paper_rt.size_delta = {1300, 640};
    card_face(paper.add_component<Image>(), kSamplePaperTop, kSamplePaperBottom, 30);
    add_sample_tag(engine_, paper, "AdSampleTag", {0.5f, 0.5f}, {-480, 240});
    add_text(engine_, paper, "AdTitle", card_.title, 96, {0, 90}, {1200, 140}).face = FontFace::Display;
    add_text(engine_, paper, "AdNote", "A stand-in for a real network's ad: nothing is advertised.", 34,
             {0, -20}, {1200, 60});
    countdown_ = &add_text(engine_, paper, "AdCountdown", "", 48, {0, -160}, {1200, 90});
    countdown_->face = FontFace::Display;
    close_ =
        &add_button(engine_, root, "AdClose", "CLOSE", {0.92f, 0.9f}, [this] { close(Outcome::Completed); });
    close_->set_active(false);
    if (card_.skippable)
        skip_ =
            &add_button(engine_, root, "AdSkip", "SKIP", {0.92f, 0.1f}, [this] { close(Outcome::Skipped); });
    engine_.keep_alive(root);
    // Set before the first tick(): a card of zero seconds finishes inside it, and its on_finished
    // must already find showing() true.
    root_ = &root;
    engine_.suspend(&root);
    tick();
    return true;
}

void AdCardPresenter::begin_frame(Engine&) {
    if (showing()) tick();
}

void AdCardPresenter::tick() {
    // A card of 5 seconds shown at 10.0 has 2.7 left at 12.3, which ceil() shows as 3. The text
    // thus never reads 0: at 15.0 nothing is left and the branch below clears it.
    double left = card_.seconds - (engine_.time().real_time() - shown_at_);
    if (!finished_ && left <= 0) {
        // Set before on_finished is called, so that it runs once per card. The card itself stays
        // up until AdClose is clicked.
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
    // Moved out before card_ is cleared and called last. By then showing() is false, so the
    // callback may present the next card at once.
    auto on_closed = std::move(card_.on_closed);
    card_ = {};
    if (on_closed) on_closed(outcome);
}

}  // namespace pc
