#include "backends/sqlite/sqlite_prefs.hpp"

#include "platform/log.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace pc {
namespace {

enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

} // namespace

struct SqlitePrefs::Impl {
    sqlite3* db = nullptr;
    Stmt get, put, has, del, del_all;

    // close_v2 waits for the statements, which the members finalise after this body.
    ~Impl() { sqlite3_close_v2(db); }

    [[nodiscard]] std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool prepare(Stmt& st, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) == SQLITE_OK;
    }

    // Opens and checks the store; on failure returns why.
    std::optional<std::string> open(const char* name, int flags, bool wal) {
        if (sqlite3_open_v2(name, &db, flags, nullptr) != SQLITE_OK) return error();
        sqlite3_busy_timeout(db, 2000);
        if (wal && !exec("PRAGMA journal_mode=WAL")) return error();
        if (!exec("PRAGMA synchronous=NORMAL")) return error();
        if (!exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                  "value) WITHOUT ROWID"))
            return error();
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return error();
        bool ok = sqlite3_step(check) == SQLITE_ROW &&
                  std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        if (!ok) return std::string("integrity check failed");
        if (!prepare(get, "SELECT kind, value FROM prefs WHERE key = ?1") ||
            !prepare(put, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value") ||
            !prepare(has, "SELECT 1 FROM prefs WHERE key = ?1") ||
            !prepare(del, "DELETE FROM prefs WHERE key = ?1") || !prepare(del_all, "DELETE FROM prefs"))
            return error();
        return std::nullopt;
    }

    static void bind_key(sqlite3_stmt* s, std::string_view key) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }

    // Runs a statement that returns no rows; logs a failed write.
    void run(sqlite3_stmt* s, std::string_view what, std::string_view key) {
        if (sqlite3_step(s) != SQLITE_DONE)
            log_error("preference store: {} of '{}' failed: {}", what, key, error());
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

SqlitePrefs::SqlitePrefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePrefs::~SqlitePrefs() = default;

std::unique_ptr<SqlitePrefs> SqlitePrefs::open_in_memory() {
    auto impl = std::make_unique<Impl>();
    if (auto err = impl->open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false)) {
        log_error("preference store: cannot open an in-memory store: {}", *err);
        return nullptr;
    }
    auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    prefs->in_memory_ = true;
    return prefs;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    auto impl = std::make_unique<Impl>();
    auto err = impl->open(file.c_str(), flags, true);
    if (!err) return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));

    impl.reset();
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp);
    fs::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        fs::path side_aside = aside;
        side_aside += suffix;
        std::error_code ignored;
        if (fs::exists(side, ignored)) fs::rename(side, side_aside, ignored);
    }
    if (ec) {
        log_error("preference store {} is unreadable ({}) and could not be moved aside ({}); "
                  "this run keeps its preferences in memory",
                  file.string(), *err, ec.message());
        return open_in_memory();
    }
    log_error("preference store {} is unreadable ({}); it was moved to {} and a fresh store is used",
              file.string(), *err, aside.string());
    impl = std::make_unique<Impl>();
    if (auto again = impl->open(file.c_str(), flags, true)) {
        log_error("preference store {} cannot be created ({}); this run keeps its preferences in memory",
                  file.string(), *again);
        auto mem = open_in_memory();
        if (mem) mem->moved_aside_ = aside;
        return mem;
    }
    auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    prefs->moved_aside_ = aside;
    return prefs;
}

int SqlitePrefs::get_int(std::string_view key, int fallback) {
    sqlite3_stmt* s = impl_->get.s;
    Impl::bind_key(s, key);
    int out = fallback;
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kInt) {
        sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            out = static_cast<int>(v);
        else
            log_warning("preference '{}' holds {}, outside the range of an int; using {}", key, v, fallback);
    }
    sqlite3_reset(s);
    return out;
}

float SqlitePrefs::get_float(std::string_view key, float fallback) {
    sqlite3_stmt* s = impl_->get.s;
    Impl::bind_key(s, key);
    float out = fallback;
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kFloat)
        out = static_cast<float>(sqlite3_column_double(s, 1));
    sqlite3_reset(s);
    return out;
}

std::string SqlitePrefs::get_string(std::string_view key, std::string_view fallback) {
    sqlite3_stmt* s = impl_->get.s;
    Impl::bind_key(s, key);
    std::string out(fallback);
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kString) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        out.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    }
    sqlite3_reset(s);
    return out;
}

void SqlitePrefs::set_int(std::string_view key, int value) {
    sqlite3_stmt* s = impl_->put.s;
    Impl::bind_key(s, key);
    sqlite3_bind_int(s, 2, kInt);
    sqlite3_bind_int64(s, 3, value);
    impl_->run(s, "write", key);
}

void SqlitePrefs::set_float(std::string_view key, float value) {
    sqlite3_stmt* s = impl_->put.s;
    Impl::bind_key(s, key);
    sqlite3_bind_int(s, 2, kFloat);
    sqlite3_bind_double(s, 3, static_cast<double>(value));
    impl_->run(s, "write", key);
}

void SqlitePrefs::set_string(std::string_view key, std::string_view value) {
    sqlite3_stmt* s = impl_->put.s;
    Impl::bind_key(s, key);
    sqlite3_bind_int(s, 2, kString);
    sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    impl_->run(s, "write", key);
}

std::optional<Prefs::Value> SqlitePrefs::get_any(std::string_view key) {
    sqlite3_stmt* s = impl_->get.s;
    Impl::bind_key(s, key);
    std::optional<Value> out;
    if (sqlite3_step(s) == SQLITE_ROW) {
        switch (sqlite3_column_int(s, 0)) {
        case kInt: out = static_cast<int>(sqlite3_column_int64(s, 1)); break;
        case kFloat: out = static_cast<float>(sqlite3_column_double(s, 1)); break;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            out = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        }
        }
    }
    sqlite3_reset(s);
    return out;
}

bool SqlitePrefs::has_key(std::string_view key) {
    sqlite3_stmt* s = impl_->has.s;
    Impl::bind_key(s, key);
    bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return found;
}

void SqlitePrefs::delete_key(std::string_view key) {
    sqlite3_stmt* s = impl_->del.s;
    Impl::bind_key(s, key);
    impl_->run(s, "delete", key);
}

void SqlitePrefs::delete_all() { impl_->run(impl_->del_all.s, "delete", "*"); }

void SqlitePrefs::save() {
    if (!in_memory_ && !impl_->exec("PRAGMA wal_checkpoint(PASSIVE)"))
        log_error("preference store: checkpoint failed: {}", impl_->error());
}

} // namespace pc
