/*
 * Plays two ad networks inside the process, so that the game's ad flows run without a real one.
 * Display and Video take the game's calls, settle the result at once from the settings and a
 * random roll, and hand the answer to reports_, whose thread delivers it after the set latency.
 * ClockFeed moves that thread's clock on once a frame. Full-screen ads of both networks go through
 * the one card presenter, cards_, while a banner is its own strip of UI. SimulatedAds owns the
 * shared state and offers both networks, and the reachability, as engine services.
 */
#include "backends/simulated_ads/simulated_ads.hpp"

#include "backends/simulated_ads/card_face.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <fmt/format.h>

namespace pc {

namespace {

constexpr std::string_view kDomain = "sim.ads";
// Below the 1000 of the full-screen ad card, so that a card covers the banner.
constexpr int kBannerSortOrder = 500;
constexpr float kBannerHeight = 150;

AdLoadError no_fill() { return {3, std::string(kDomain), "No fill."}; }
AdLoadError network_error() { return {2, std::string(kDomain), "Network error."}; }

// A seed other than 0 repeats a run's rolls only if the loads and shows come in the same order,
// since they all draw from one generator.
std::uint32_t seed_of(const SimulatedAdSettings& s) { return s.seed ? s.seed : std::random_device{}(); }

}  // namespace

// ---- first network -------------------------------------------------------------------------

namespace {

// A banner is on screen only while it is both loaded and wanted. The two flags change
// independently, and refresh() brings the root object into line after each change.
class SimBanner final : public BannerView {
public:
    SimBanner(Engine& engine, std::string unit_id, AdPosition position) : unit_id_(std::move(unit_id)) {
        // A canvas covers the screen; the banner is a strip along one edge of it.
        GameObject& root = engine.create("AdBanner");
        auto& canvas = root.add_component<Canvas>();
        canvas.sort_order = kBannerSortOrder;
        root.add_component<RectTransform>().stretch();
        GameObject& strip = engine.create("AdBannerStrip", &root);
        auto& rt = strip.add_component<RectTransform>();
        bool bottom = position == AdPosition::Bottom;
        // While shown, the game's screens keep out of the strip, as a phone's safe area does.
        (bottom ? canvas.reserve_bottom : canvas.reserve_top) = kBannerHeight;
        // Both anchors lie on the same edge, from x 0 to 1, so the strip spans the full width and
        // size_delta adds only its height. The pivot on that edge makes it grow inwards: up from
        // the bottom or down from the top.
        rt.anchor_min = {0, bottom ? 0.0f : 1.0f};
        rt.anchor_max = {1, bottom ? 0.0f : 1.0f};
        rt.pivot = {0.5f, bottom ? 0.0f : 1.0f};
        rt.size_delta = {0, kBannerHeight};
        auto& face = strip.add_component<Image>();
        face.color = kSamplePaperTop;
        face.shape.bottom_color = kSamplePaperBottom;
        add_sample_tag(engine, strip, "AdBannerTag", {0, 0.5f}, {170, 0});
        GameObject& label = engine.create("AdBannerText", &strip);
        label.add_component<RectTransform>().stretch();
        auto& t = label.add_component<Text>();
        t.text = fmt::format("Sample banner ad ({})", unit_id_);
        t.color = kSampleInk;
        // Nothing shows before the first fill; refresh() switches the root on.
        root.set_active(false);
        engine.keep_alive(root);
        root_ = &root;
    }
    // The root may already be gone, so it is looked up through the Ref and the engine is reached
    // from the object itself.
    ~SimBanner() override {
        if (GameObject* r = root_.get()) r->engine().destroy(*r);
    }

    // Passes the request to the network through request_, which create_banner_view() sets. Without
    // it the call does nothing.
    void load_ad(const AdRequest&) override {
        if (request_) request_(*this);
    }
    void show() override {
        wanted_ = true;
        refresh();
    }
    void hide() override {
        wanted_ = false;
        refresh();
    }
    [[nodiscard]] bool is_loaded() const override { return loaded_; }
    [[nodiscard]] bool is_visible() const override {
        GameObject* r = root_.get();
        return r && r->active_self();
    }
    // Game thread: the network filled the banner.
    void loaded() {
        loaded_ = true;
        refresh();
    }

    // Set after construction, because the function needs a weak pointer to the finished banner.
    std::function<void(SimBanner&)> request_;

private:
    // After hide() during a load, the fill sets loaded_ but the strip stays off; a later show()
    // brings it up at once without a new load.
    void refresh() {
        if (GameObject* r = root_.get()) r->set_active(loaded_ && wanted_);
    }

    std::string unit_id_;
    Ref<GameObject> root_;
    bool loaded_ = false;
    bool wanted_ = true;  // a banner appears by itself once loaded
};

// Pads the serial with zeros to six digits: 7 gives "sim-000007".
AdResponseInfo response(std::uint64_t serial) {
    return {fmt::format("sim-{:06}", serial), "SimulatedAdapter"};
}

}  // namespace

class SimulatedAds::Display final : public DisplayAdsSdk {
public:
    explicit Display(SimulatedAds& owner) : owner_(owner) {}

    // With a failed start the callback is dropped and never called, so a caller sees only silence.
    // Otherwise it runs on the report thread.
    void initialize(std::function<void()> on_complete) override {
        if (owner_.settings_.fail_initialization) return;  // this network never reports failure
        owner_.reports_.post_after(owner_.settings_.latency_seconds,
                                   [done = std::move(on_complete)] { done(); });
    }

    [[nodiscard]] BannerViewPtr create_banner_view(std::string_view unit_id, AdSize,
                                                   AdPosition position) override {
        auto banner = std::make_shared<SimBanner>(owner_.engine_, std::string(unit_id), position);
        // The banner stores the function that captures this pointer. A shared pointer there would
        // make the banner own itself, and it would never be freed.
        std::weak_ptr<SimBanner> weak = banner;
        banner->request_ = [this, weak](SimBanner&) {
            if (owner_.offline() || !owner_.roll(owner_.settings_.fill_rate)) return;  // unobserved failure
            MainThreadQueue* queue = &owner_.engine_.main_thread();
            owner_.reports_.post_after(owner_.settings_.latency_seconds, [queue, weak] {
                // A fill touches game objects, so it hops from the report thread to the game
                // thread's queue. The weak pointer is locked only there: a banner dropped in the
                // meantime is skipped, and the report thread never holds the last reference to
                // one.
                queue->post([weak] {
                    if (auto b = weak.lock()) b->loaded();
                });
            });
        };
        return banner;
    }

    void load_interstitial(std::string_view, const AdRequest&, InterstitialLoadCallback done) override {
        // Settled when the load is asked for, with only the answer delayed; going offline during
        // the latency does not change it. The callback gets either an ad or an error, never both.
        // It runs on the report thread, so a listener has to move to the game thread itself before
        // touching game objects.
        auto outcome = decide();
        auto ad = outcome ? nullptr : std::make_shared<Interstitial>(owner_, response(++serial_));
        owner_.reports_.post_after(owner_.settings_.latency_seconds,
                                   [done = std::move(done), ad, outcome] { done(ad, outcome); });
    }

    void load_rewarded(std::string_view, const AdRequest&, RewardedLoadCallback done) override {
        auto outcome = decide();
        // The serial is shared with interstitials and counts fills only, so a failed load leaves
        // no gap in the ids.
        auto ad = outcome ? nullptr : std::make_shared<Rewarded>(owner_, response(++serial_));
        owner_.reports_.post_after(owner_.settings_.latency_seconds,
                                   [done = std::move(done), ad, outcome] { done(ad, outcome); });
    }

private:
    // What both kinds of full-screen ad share: shown at most once, never after release.
    // Game thread only, apart from the shared_ptr handed through the report thread.
    template <class Ad>
    class Simulated : public Ad {
    public:
        // `kind` is kept as a bare pointer, so it must outlive the ad; both subclasses pass a
        // string literal.
        Simulated(SimulatedAds& owner, AdResponseInfo info, const char* kind)
            : owner_(owner), info_(std::move(info)), kind_(kind) {}
        [[nodiscard]] bool can_show() const override { return !released_ && !shown_; }
        // Bars later shows only. A card that is already up stays, as it does not depend on the ad
        // object.
        void release() override { released_ = true; }
        [[nodiscard]] bool is_released() const override { return released_; }
        [[nodiscard]] AdResponseInfo response_info() const override { return info_; }

    protected:
        // Marks the ad shown; false when it may not be, or the simulated show fails.
        bool start_show() {
            if (!can_show()) {
                log_warning("Simulated {} asked to show while it cannot; ignored", kind_);
                return false;
            }
            // Set before the roll, so a show that fails by simulation uses the ad up as well, and
            // the game has to load another.
            shown_ = true;
            // The roll answers "does it fail", hence the negation: a rate of 0 lets every
            // permitted show through.
            return !owner_.roll(owner_.settings_.show_failure_rate);
        }
        SimulatedAds& owner_;

    private:
        AdResponseInfo info_;
        const char* kind_;
        bool released_ = false, shown_ = false;
    };

    class Interstitial final : public Simulated<InterstitialAd> {
    public:
        Interstitial(SimulatedAds& owner, AdResponseInfo info)
            : Simulated(owner, std::move(info), "interstitial") {}
        void show() override {
            // The card is not skippable and has no callbacks, so it leaves only by its close
            // button and nothing is reported.
            if (start_show())
                owner_.cards_.present({.title = "Advertisement", .seconds = owner_.settings_.ad_seconds});
        }
    };

    class Rewarded final : public Simulated<RewardedAd> {
    public:
        Rewarded(SimulatedAds& owner, AdResponseInfo info)
            : Simulated(owner, std::move(info), "rewarded ad") {}
        void show(RewardCallback on_reward) override {
            if (!start_show()) return;
            // The callback below outlives this call, and the game may release its ad while the
            // card is up. It therefore captures the owner and not `this`.
            SimulatedAds& owner = owner_;
            owner_.cards_.present({.title = "Rewarded ad",
                                   .seconds = owner_.settings_.ad_seconds,
                                   .skippable = true,
                                   .on_finished = [&owner, cb = std::move(on_reward)] {
                                       // The reward hangs on the end of the countdown and not on
                                       // closing the card, so a skipped card earns none. It is
                                       // sent from the report thread, twice when duplicates are
                                       // on, which lets the game prove that it pays out once.
                                       int times = owner.settings_.duplicate_reports ? 2 : 1;
                                       owner.reports_.post_after(0, [cb, times] {
                                           for (int i = 0; i < times; ++i) cb(AdReward{"coins", 10});
                                       });
                                   }});
        }
    };

    // Empty when the load fills.
    std::optional<AdLoadError> decide() {
        // Tested before the roll, so loads made offline draw nothing from the generator.
        if (owner_.offline()) return network_error();
        if (!owner_.roll(owner_.settings_.fill_rate)) return no_fill();
        return std::nullopt;
    }

    SimulatedAds& owner_;
    std::uint64_t serial_ = 0;
};

// ---- second network ------------------------------------------------------------------------

class SimulatedAds::Video final : public VideoAdsSdk {
public:
    explicit Video(SimulatedAds& owner) : owner_(owner) {}

    // An empty game id fails whatever the settings say, and its error takes precedence over the
    // simulated failure. Either way the listener hears after the usual latency, on the report
    // thread.
    void initialize(std::string_view game_id, bool,
                    std::shared_ptr<VideoAdsInitializationListener> listener) override {
        const double latency = owner_.settings_.latency_seconds;
        if (owner_.settings_.fail_initialization || game_id.empty()) {
            std::string why = game_id.empty() ? "No game id given" : "Simulated initialisation failure";
            auto error = game_id.empty() ? VideoAdsInitializationError::InvalidArgument
                                         : VideoAdsInitializationError::Internal;
            owner_.reports_.post_after(
                latency, [listener, error, why] { listener->on_initialization_failed(error, why); });
            return;
        }
        owner_.reports_.post_after(latency, [this, listener] {
            // Set before the listener is told, so that a load() made from inside the callback
            // already passes the check there.
            initialized_.store(true);
            listener->on_initialization_complete();
        });
    }

    void load(std::string_view placement_id, std::shared_ptr<VideoAdsLoadListener> listener) override {
        // Copied because the view may no longer be valid when the delayed report runs.
        std::string placement(placement_id);
        const double latency = owner_.settings_.latency_seconds;
        // Checked at the time of the call: a load made before the start has completed fails, even
        // if the start completes during the latency.
        if (!initialized_.load()) {
            owner_.reports_.post_after(latency, [listener, placement] {
                listener->on_ad_failed_to_load(placement, VideoAdsLoadError::Initialize,
                                               "The network is not initialised");
            });
            return;
        }
        if (owner_.offline() || !owner_.roll(owner_.settings_.fill_rate)) {
            auto error = owner_.offline() ? VideoAdsLoadError::Timeout : VideoAdsLoadError::NoFill;
            std::string why =
                owner_.offline() ? "No internet connection" : "No ad to show for this placement";
            owner_.reports_.post_after(latency, [listener, placement, error, why] {
                listener->on_ad_failed_to_load(placement, error, why);
            });
            return;
        }
        owner_.reports_.post_after(latency, [this, listener, placement] {
            {
                // The inner block frees the mutex before the listener runs. A listener that calls
                // show() straight away locks the same mutex, and would deadlock if it were still
                // held. The placement goes in first so that this show() finds it ready.
                std::lock_guard lock(mutex_);
                loaded_.insert(placement);
            }
            listener->on_ad_loaded(placement);
        });
    }

    void show(std::string_view placement_id, std::shared_ptr<VideoAdsShowListener> listener) override {
        std::string placement(placement_id);
        // Captures by reference because it is used only within this call; the posted report takes
        // its own copies.
        auto fail = [&](VideoAdsShowError error, std::string why) {
            owner_.reports_.post_after(
                0, [listener, placement, error, why] { listener->on_show_failure(placement, error, why); });
        };
        bool ready;
        {
            std::lock_guard lock(mutex_);
            // erase() tests and uses up the load in one step. Each entry is good for one show(),
            // also when that show fails at one of the checks below. Loading a placement twice
            // before a show still leaves a single entry.
            ready = loaded_.erase(placement) > 0;
        }
        if (!ready) return fail(VideoAdsShowError::NotReady, "Placement is not ready");
        if (owner_.cards_.showing()) return fail(VideoAdsShowError::AlreadyShowing, "Another ad is showing");
        if (owner_.roll(owner_.settings_.show_failure_rate))
            return fail(VideoAdsShowError::VideoPlayerError, "Simulated playback failure");

        // Posted before the card goes up. Reports due at the same time run in the order they were
        // posted, so the start reaches the listener before any completion.
        owner_.reports_.post_after(0, [listener, placement] { listener->on_show_start(placement); });
        SimulatedAds& owner = owner_;
        owner_.cards_.present({.title = "Rewarded video",
                               .seconds = owner_.settings_.ad_seconds,
                               .skippable = true,
                               .on_closed = [&owner, listener, placement](AdCardPresenter::Outcome outcome) {
                                   // Unlike the first network's reward, this is reported when the
                                   // card closes, so a finished countdown says nothing until the
                                   // player clicks. A skip is reported too, and the listener must
                                   // tell the two states apart.
                                   auto state = outcome == AdCardPresenter::Outcome::Completed
                                                    ? VideoAdsShowCompletionState::Completed
                                                    : VideoAdsShowCompletionState::Skipped;
                                   int times = owner.settings_.duplicate_reports ? 2 : 1;
                                   owner.reports_.post_after(0, [listener, placement, state, times] {
                                       for (int i = 0; i < times; ++i)
                                           listener->on_show_complete(placement, state);
                                   });
                               }});
    }

private:
    SimulatedAds& owner_;
    // Written on the report thread and read by load() on its caller's thread, hence atomic.
    std::atomic<bool> initialized_{false};
    std::mutex mutex_;
    // Placements filled and not yet shown, guarded by mutex_: the report thread inserts and show()
    // erases.
    std::set<std::string> loaded_;
};

// Moves the report thread's clock with the engine's real clock at the start of every frame,
// before the main-thread queue drains, also while the game is suspended.
class SimulatedAds::ClockFeed final : public System {
public:
    explicit ClockFeed(SimulatedAds& owner) : owner_(owner) { owner_.engine_.add_system(*this); }
    ~ClockFeed() override { owner_.engine_.remove_system(*this); }
    // A load asked for at 12.0 with a latency of 1 is answered in the first frame whose clock
    // reads 13.0 or more. The call may hold the frame up briefly while due reports run.
    void begin_frame(Engine& engine) override { owner_.reports_.advance_to(engine.time().real_time()); }

private:
    SimulatedAds& owner_;
};

// ---- the bundle ----------------------------------------------------------------------------

SimulatedAds::SimulatedAds(Engine& engine, SimulatedAdSettings settings)
    : engine_(engine),
      settings_(settings),
      offline_(settings.offline),
      rng_(seed_of(settings)),
      reachability_(settings.offline ? NetworkReachability::NotReachable
                                     : NetworkReachability::ViaLocalAreaNetwork),
      cards_(engine) {
    // The report clock starts at 0, so it is set to the engine's time before anything is posted.
    // In an engine already at 30 seconds, a report with a latency of 1 would otherwise be due at 1
    // and go out in the next frame.
    reports_.advance_to(engine_.time().real_time());
    // Published even with the networks off, as the game can ask for reachability without ads.
    engine_.set_service<Reachability>(&reachability_);
    if (!settings_.enabled) {
        log_info("Simulated ad networks are off");
        return;
    }
    clock_feed_ = std::make_unique<ClockFeed>(*this);
    display_ = std::make_unique<Display>(*this);
    video_ = std::make_unique<Video>(*this);
    engine_.set_service<DisplayAdsSdk>(display_.get());
    engine_.set_service<VideoAdsSdk>(video_.get());
}

SimulatedAds::~SimulatedAds() {
    // Each service is withdrawn only if it is still this object's, so one installed later by
    // somebody else stays. With the networks off both pointers are null, and the test can at most
    // replace null with null.
    if (engine_.service<DisplayAdsSdk>() == display_.get()) engine_.set_service<DisplayAdsSdk>(nullptr);
    if (engine_.service<VideoAdsSdk>() == video_.get()) engine_.set_service<VideoAdsSdk>(nullptr);
    if (engine_.service<Reachability>() == &reachability_) engine_.set_service<Reachability>(nullptr);
}

// Keeps two views in step: the flag that new loads check and the reachability that the game reads.
// Answers already waiting on the report thread keep their result.
void SimulatedAds::set_offline(bool offline) {
    offline_.store(offline);
    reachability_.set(offline ? NetworkReachability::NotReachable : NetworkReachability::ViaLocalAreaNetwork);
}

// True for about the given share of calls: 0.25 gives one in four. Rates at or beyond the ends
// return without drawing, so the default settings never advance the generator. The generator has
// no lock; rolls are made directly in load and show calls, never in work posted to the report
// thread.
bool SimulatedAds::roll(double rate) {
    if (rate <= 0) return false;
    if (rate >= 1) return true;
    return std::bernoulli_distribution(rate)(rng_);
}

}  // namespace pc
