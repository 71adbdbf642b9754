#pragma once

#include "platform/prefs.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pc {

struct SqlitePrefsOptions {
    // How long a store that another program holds is waited for, at start and at each write.
    int busy_timeout_ms = 2000;
    // The SQLite file-system layer to open the file through; empty for the default.
    std::string vfs;
};

// The preference store on an SQLite file in WAL mode. Every write outside a batch is its
// own committed transaction, so a killed process keeps everything written before it died. The
// log is copied back into the file on a thread of the store's own, off the writer's path.
class SqlitePrefs final : public Prefs {
public:
    // Opens or creates the store. Only a file that SQLite finds is not a database, or
    // corrupt, is moved aside (with a logged error) for a fresh store. A store that cannot
    // be written (held by another program, read-only, on a full disk) is read, and the run
    // goes on with a copy in memory; see unsaved_reason().
    [[nodiscard]] static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& file,
                                                           const SqlitePrefsOptions& options = {});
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
    void begin_batch() override;
    void commit_batch() override;

    // Where the bad file went when the store had to start afresh; empty otherwise.
    [[nodiscard]] const std::filesystem::path& moved_aside() const { return moved_aside_; }
    [[nodiscard]] bool in_memory() const { return in_memory_; }
    // Why this run's changes are kept in memory only, for the player; empty while they are
    // written to the file.
    [[nodiscard]] const std::string& unsaved_reason() const { return unsaved_reason_; }

private:
    struct Impl;
    // A write as the store replays it: key and value, a deleted key, or every key deleted.
    struct Op {
        enum class Kind { Set, Delete, DeleteAll } kind = Kind::Set;
        std::string key;
        Value value;
    };

    explicit SqlitePrefs(std::unique_ptr<Impl> impl);

    void write(Op op);
    // The file stopped taking writes: the run goes on with a copy in memory.
    void fall_back_to_memory(const std::string& why);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
    SqlitePrefsOptions options_;
    std::filesystem::path moved_aside_;
    bool in_memory_ = false;
    std::string unsaved_reason_;
    int batch_depth_ = 0;
    // The writes of the open batch, replayed into memory when its commit fails.
    std::vector<Op> batch_;
};

}  // namespace pc
