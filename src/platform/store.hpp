#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pc {

// In-app purchases as the game sees them. Reached as engine.service<Store>(); absent where
// there is no store, and then nothing can be bought.
class Store {
public:
    enum class Outcome { Purchased, Cancelled, Failed };

    virtual ~Store() = default;
    // Asks the player to buy `product_id`. `done` runs once, on the game thread, with the
    // outcome; only Purchased grants anything. False, and no call, while another purchase is
    // under way.
    virtual bool purchase(std::string_view product_id, std::function<void(Outcome)> done) = 0;
    // What the store asks for `product_id`, in the player's currency ("$0.99"); empty when the
    // store does not list it.
    [[nodiscard]] virtual std::string price(std::string_view product_id) const = 0;
};

}  // namespace pc
