#pragma once

#include <string>
#include <vector>

namespace pc {

// The eligible slots of one screen during one main fetch.
class QOR_Grouping {
public:
    [[nodiscard]] int ScreenID() const { return screen_id_; }
    void ScreenID(int id) { screen_id_ = id; }
    [[nodiscard]] const std::vector<std::string>& SlotIDs() const { return slot_ids_; }
    [[nodiscard]] std::vector<std::string>& SlotIDs() { return slot_ids_; }
    void SlotIDs(std::vector<std::string> ids) { slot_ids_ = std::move(ids); }

private:
    int screen_id_ = 0;
    std::vector<std::string> slot_ids_;
};

}  // namespace pc
