#pragma once

#include "backends/simulated_ads/report_thread.hpp"
#include "platform/ref.hpp"
#include "platform/store.hpp"
#include "platform/system.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

class Engine;
class GameObject;

// How the simulated store behaves.
struct SimulatedStoreSettings {
    bool enabled = true;         // off: there is no store, and nothing can be bought
    bool fail = false;           // every confirmed purchase is declined by the store
    double latency_seconds = 1;  // from Confirm to the store's answer

    // "key=value" pairs separated by commas: enabled, fail, latency. An unknown key or a bad
    // value is logged and leaves its default.
    [[nodiscard]] static SimulatedStoreSettings parse(std::string_view text);
};

// A desktop stand-in for a phone's store: a purchase card with the product, its price and
// Confirm ("PurchaseConfirm") and Cancel ("PurchaseCancel") controls over the game's UI.
// Confirm sends the purchase to the store, whose answer comes from another thread after the
// latency and is handed to the game thread; Cancel, Escape or an unknown product answer at once.
class SimulatedStore final : public Store, public System {
public:
    struct Product {
        std::string title;
        std::string price;
    };

    SimulatedStore(Engine& engine, SimulatedStoreSettings settings);
    SimulatedStore(const SimulatedStore&) = delete;
    SimulatedStore& operator=(const SimulatedStore&) = delete;
    ~SimulatedStore() override;

    bool purchase(std::string_view product_id, std::function<void(Outcome)> done) override;
    [[nodiscard]] std::string price(std::string_view product_id) const override;
    void begin_frame(Engine& engine) override;
    [[nodiscard]] bool busy() const { return static_cast<bool>(done_); }

private:
    void show_card(const Product& product);
    void close_card();
    void confirm();
    void answer(Outcome outcome);

    Engine& engine_;
    SimulatedStoreSettings settings_;
    std::map<std::string, Product, std::less<>> catalogue_;
    std::function<void(Outcome)> done_;
    Ref<GameObject> card_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers posted to the game thread check it
    ReportThread reports_;
};

}  // namespace pc
