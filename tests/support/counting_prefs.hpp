/*
 * Wraps a preference store and records the writes, saves and batch marks made through it, while
 * passing each call on. A test hands it out in place of the real store, runs the code in question
 * and compares the writes list with the expected order. Reads and deletions are forwarded without
 * being recorded.
 */
#pragma once

#include "platform/prefs.hpp"

#include <string>
#include <vector>

namespace pc::test {

// Passes everything to another store and keeps the writes and saves in order, so a test can
// tell that a value was saved right after it was written.
class CountingPrefs final : public Prefs {
public:
    explicit CountingPrefs(Prefs& inner) : inner_(inner) {}

    [[nodiscard]] int get_int(std::string_view key, int fallback = 0) override {
        return inner_.get_int(key, fallback);
    }
    [[nodiscard]] float get_float(std::string_view key, float fallback = 0.0f) override {
        return inner_.get_float(key, fallback);
    }
    [[nodiscard]] std::string get_string(std::string_view key, std::string_view fallback = {}) override {
        return inner_.get_string(key, fallback);
    }
    void set_int(std::string_view key, int value) override {
        // Recorded before it is forwarded, so the entry exists even if the inner store throws.
        writes.push_back(std::string(key) + "=" + std::to_string(value));
        inner_.set_int(key, value);
    }
    void set_float(std::string_view key, float value) override {
        // std::to_string prints six decimals, so 0.5 under the key "volume" is recorded as
        // "volume=0.500000"; expected entries must be spelled that way.
        writes.push_back(std::string(key) + "=" + std::to_string(value));
        inner_.set_float(key, value);
    }
    void set_string(std::string_view key, std::string_view value) override {
        writes.push_back(std::string(key) + "=" + std::string(value));
        inner_.set_string(key, value);
    }
    [[nodiscard]] std::optional<Value> get_any(std::string_view key) override { return inner_.get_any(key); }
    [[nodiscard]] bool has_key(std::string_view key) override { return inner_.has_key(key); }
    void delete_key(std::string_view key) override { inner_.delete_key(key); }
    void delete_all() override { inner_.delete_all(); }
    void save() override {
        writes.emplace_back("save");
        inner_.save();
    }

    void begin_batch() override {
        writes.emplace_back("begin");
        inner_.begin_batch();
    }
    void commit_batch() override {
        writes.emplace_back("commit");
        inner_.commit_batch();
    }

    std::vector<std::string> writes;  // "key=value", "save", "begin" and "commit", in call order

private:
    // Held by reference and not owned, so the inner store has to outlive this wrapper.
    Prefs& inner_;
};

}  // namespace pc::test
