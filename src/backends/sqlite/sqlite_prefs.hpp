#pragma once

#include "platform/prefs.hpp"

#include <filesystem>
#include <memory>

namespace pc {

// The preference store on an SQLite file in WAL mode. Every write is its own committed
// transaction, so a killed process keeps everything written before it died.
class SqlitePrefs final : public Prefs {
public:
    // Opens or creates the store. A file that is not a readable store is moved aside with a
    // logged error and a fresh store takes its place; if even that fails, the store lives in
    // memory for this run.
    [[nodiscard]] static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& file);
    [[nodiscard]] static std::unique_ptr<SqlitePrefs> open_in_memory();
    ~SqlitePrefs() override;

    [[nodiscard]] int get_int(std::string_view key, int fallback = 0) override;
    [[nodiscard]] float get_float(std::string_view key, float fallback = 0.0f) override;
    [[nodiscard]] std::string get_string(std::string_view key, std::string_view fallback = {}) override;
    void set_int(std::string_view key, int value) override;
    void set_float(std::string_view key, float value) override;
    void set_string(std::string_view key, std::string_view value) override;
    [[nodiscard]] std::optional<Value> get_any(std::string_view key) override;
    [[nodiscard]] bool has_key(std::string_view key) override;
    void delete_key(std::string_view key) override;
    void delete_all() override;
    void save() override;

    // Where the bad file went when the store had to start afresh; empty otherwise.
    [[nodiscard]] const std::filesystem::path& moved_aside() const { return moved_aside_; }
    [[nodiscard]] bool in_memory() const { return in_memory_; }

private:
    struct Impl;
    explicit SqlitePrefs(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path moved_aside_;
    bool in_memory_ = false;
};

} // namespace pc
