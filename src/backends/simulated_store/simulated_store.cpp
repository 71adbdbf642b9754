/*
 * Sells a fixed list of products through a confirmation card, with one purchase in flight at a
 * time. `purchase` keeps the caller's callback in `done_` and puts the card up; either button, the
 * cancel action or an unknown product leads to `answer`, which gives the outcome back and frees
 * the store for the next purchase. A confirmed purchase takes a longer path: `confirm` hands the
 * outcome to `reports_`, which after the latency posts it to the engine's main thread queue, and
 * `answer` runs from there. `begin_frame` feeds the engine's clock to `reports_`, so the store has
 * to be registered as a system for delayed answers to fall due.
 */
#include "backends/simulated_store/simulated_store.hpp"

#include "backends/simulated_ads/card_face.hpp"
#include "backends/simulated_ads/simulated_ad_settings.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/main_thread_queue.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace pc {
namespace {

constexpr int kCardSortOrder = 1100;  // above the ad cards

GameObject& element(Engine& engine, GameObject& parent, std::string name, Vec2 at, Vec2 size) {
    GameObject& g = engine.create(std::move(name), &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchored_position = at;
    rt.size_delta = size;
    return g;
}

Text& label(Engine& engine, GameObject& parent, std::string name, std::string words, float size, Vec2 at,
            Vec2 box) {
    auto& t = element(engine, parent, std::move(name), at, box).add_component<Text>();
    t.text = std::move(words);
    t.font_size = size;
    t.best_fit = true;
    t.min_font_size = 24;  // no smaller than the game's own smallest text
    return t;
}

// Takes `name` twice, for the object and for the click handler's key, so it is copied into
// `element` and not moved. "PurchaseConfirm" gives the key "PurchaseCard.PurchaseConfirm".
void button(Engine& engine, GameObject& parent, std::string name, std::string words, Vec2 at, Color top,
            Color bottom, Color ink, std::function<void()> on_click) {
    GameObject& g = element(engine, parent, name, at, {320, 110});
    card_face(g.add_component<Image>(), top, bottom, 26);
    g.add_component<Button>().on_click.add("PurchaseCard." + name, std::move(on_click));
    Text& t = label(engine, g, "Caption", std::move(words), 48, {}, {300, 100});
    t.face = FontFace::Display;
    t.color = ink;
}

}  // namespace

SimulatedStoreSettings SimulatedStoreSettings::parse(std::string_view text) {
    SimulatedStoreSettings s;
    for_each_setting(text, [&s](std::string_view key, std::string_view value) {
        std::string v(value);
        char* end = nullptr;
        double d = std::strtod(v.c_str(), &end);
        // The whole value has to be a number: "1.5s" stops at the "s" and is refused. An empty
        // value would pass the end test, since nothing is read and nothing is left, so it is ruled
        // out first; `strtod` also accepts "inf" and "nan", which `isfinite` turns away.
        bool number = !v.empty() && end == v.c_str() + v.size() && std::isfinite(d);
        if ((key == "enabled" || key == "fail") && (v == "0" || v == "1"))
            (key == "enabled" ? s.enabled : s.fail) = v == "1";
        else if (key == "latency" && number && d >= 0 && d <= 60)
            s.latency_seconds = d;
        else
            log_warning(
                "Simulated store: '{}={}' is not a setting (enabled=0|1, fail=0|1, latency=0..60); ignored",
                key, value);
    });
    return s;
}

SimulatedStore::SimulatedStore(Engine& engine, SimulatedStoreSettings settings)
    : engine_(engine),
      settings_(settings),
      // What the store lists for the game's products; a real store gives the local price.
      catalogue_{{"cash_silver", {"2000 Cash", "$0.99"}},
                 {"cash_bronze", {"5000 Cash", "$1.99"}},
                 {"cash_gold", {"10000 Cash", "$3.49"}},
                 {"remove_ads", {"Remove Ads", "$2.99"}},
                 {"unlock_all_bikes", {"Unlock All Bikes", "$4.99"}},
                 {"special_offer", {"Special Offer: 5000 Cash, No Ads, All Bikes", "$5.99"}}} {
    reports_.advance_to(engine_.time().real_time());
    if (!settings_.enabled) {
        log_info("Simulated store is off: nothing can be bought");
        return;
    }
    // Reached only when the store is enabled. Otherwise no `Store` service is set here and no
    // frame reaches `begin_frame`.
    engine_.add_system(*this);
    engine_.set_service<Store>(this);
}

SimulatedStore::~SimulatedStore() {
    // Another store may have taken the service over since; only our own entry is cleared.
    if (engine_.service<Store>() == this) engine_.set_service<Store>(nullptr);
    engine_.remove_system(*this);
    // Answers already in the main thread queue can outlive the store. With the last owner gone
    // their weak pointers expire, and they return without touching `this`.
    alive_.reset();
}

void SimulatedStore::begin_frame(Engine& engine) { reports_.advance_to(engine.time().real_time()); }

bool SimulatedStore::purchase(std::string_view product_id, std::function<void(Outcome)> done) {
    // Busy lasts from here until `answer` takes `done_`, so it covers the latency after the card
    // has closed. A refused call returns false and its `done` is never called.
    if (busy()) return false;
    done_ = std::move(done);
    auto it = catalogue_.find(product_id);
    if (it == catalogue_.end()) {
        log_error("Simulated store: no product '{}'; nothing bought", product_id);
        answer(Outcome::Failed);
        // True although nothing was bought: the request was accepted and `done` has already run
        // with `Failed`, inside this call.
        return true;
    }
    show_card(it->second);
    return true;
}

// An unknown product gives an empty string, without a log line.
std::string SimulatedStore::price(std::string_view product_id) const {
    auto it = catalogue_.find(product_id);
    return it == catalogue_.end() ? std::string() : it->second.price;
}

void SimulatedStore::show_card(const Product& product) {
    GameObject& root = engine_.create("PurchaseCard");
    root.add_component<Canvas>().sort_order = kCardSortOrder;
    root.add_component<RectTransform>().stretch();
    root.add_component<Image>().color = Color{0, 0, 0, 0.6f};  // the game behind takes no clicks
    root.add_component<FocusScope>().on_cancel.add("PurchaseCard.Cancel",
                                                   [this] { answer(Outcome::Cancelled); });
    GameObject& box = element(engine_, root, "PurchaseBox", {0, 0}, {1000, 560});
    card_face(box.add_component<Image>(), {0.12f, 0.17f, 0.28f, 1}, {0.07f, 0.11f, 0.18f, 1}, 30);
    label(engine_, box, "PurchaseTitle", product.title, 56, {0, 170}, {920, 130});
    Text& price = label(engine_, box, "PurchasePrice", product.price, 110, {0, 30}, {600, 130});
    price.face = FontFace::Display;
    price.color = {1, 0.82f, 0.29f, 1};
    // Both buttons are 320 wide and sit at x 190 and -190, 380 apart, which leaves a gap of 60
    // between them.
    button(engine_, box, "PurchaseConfirm", "CONFIRM", {190, -170}, {0.29f, 0.88f, 0.56f, 1},
           {0.13f, 0.71f, 0.4f, 1}, {0.02f, 0.13f, 0.06f, 1}, [this] { confirm(); });
    button(engine_, box, "PurchaseCancel", "CANCEL", {-190, -170}, {0.23f, 0.29f, 0.43f, 1},
           {0.16f, 0.22f, 0.33f, 1}, Color::white(), [this] { answer(Outcome::Cancelled); });
    engine_.keep_alive(root);
    card_ = &root;
}

// Does nothing when no card is up, as for an unknown product or when `answer` follows a `confirm`
// that has closed it.
void SimulatedStore::close_card() {
    if (GameObject* c = card_.get()) {
        c->set_active(false);
        engine_.destroy(*c);
    }
    card_.reset();
}

// The card goes at once, so Confirm cannot be pressed twice, while `done_` stays set and keeps new
// purchases out during the wait.
void SimulatedStore::confirm() {
    close_card();
    const Outcome outcome = settings_.fail ? Outcome::Failed : Outcome::Purchased;
    MainThreadQueue* queue = &engine_.main_thread();
    std::weak_ptr<int> alive = alive_;
    // The outer function runs on the report thread and only posts; it reads its own copies of
    // `queue` and `alive`, not the store's members. The store is first used in the inner one, on
    // the game thread and after the `alive` check.
    reports_.post_after(settings_.latency_seconds, [this, queue, alive, outcome] {
        queue->post([this, alive, outcome] {
            if (!alive.expired()) answer(outcome);
        });
    });
}

// The one place that calls `done_`, so each accepted purchase is answered through here.
void SimulatedStore::answer(Outcome outcome) {
    close_card();
    // Taken out and cleared before the call, so that `busy()` is already false when the callback
    // runs and it may start another purchase. A moved-from `std::function` is not sure to be
    // empty, hence the explicit null.
    auto done = std::move(done_);
    done_ = nullptr;
    if (outcome == Outcome::Failed) log_warning("Simulated store: the purchase was declined");
    if (done) done(outcome);
}

}  // namespace pc
