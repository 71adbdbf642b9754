/*
 * Keeps preferences as typed rows in an SQLite table and carries on in memory when the file cannot
 * be used. Reads step a prepared statement and return the caller's fallback, or nothing, when no
 * fitting row exists; changes go as an `Op` through `write` to `Impl::apply`. When a file cannot
 * be opened or written, `fall_back_to_memory` replaces the connection by an in-memory one, copies
 * what it can of the stored rows and replays the batch under way. A damaged file is instead
 * renamed and a fresh one made. Commits go to a write-ahead log, which a `Checkpointer` thread
 * copies back into the file.
 */
#include "backends/sqlite/sqlite_prefs.hpp"

#include "platform/log.hpp"

#include <sqlite3.h>

#include <fmt/format.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace pc {
namespace {

// These numbers are stored in the `kind` column, so changing one would misread existing files.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

// Owns one prepared statement. Finalising a null one is harmless, so a statement that failed to
// prepare needs no special case.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

enum class Failure { Corrupt, Busy, Unwritable };

// Only what SQLite says is not a store, or a damaged one, is worth moving aside; everything
// else is the file system or another program and passes.
Failure classify(int code) {
    // The low byte is the primary result code; extended codes add detail above it.
    // SQLITE_BUSY_SNAPSHOT, for one, is 517 = 5 + 2 * 256, and the mask brings it back to 5,
    // SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Failure::Corrupt;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Failure::Busy;
        default:
            return Failure::Unwritable;
    }
}

// A path as the file part of an SQLite URI.
std::string uri_path(const std::filesystem::path& file) {
    std::string out;
    for (char c : std::filesystem::absolute(file).string()) {
        // A bare "?" or "#" would end the path part of the URI, and a "%" would start an escape.
        // "a#b" becomes "a%23b", which SQLite decodes back to the real name.
        if (c == '%' || c == '?' || c == '#')
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

// How long a connection waits on another's lock, for the copying thread and for an in-memory store
// reading the stored file.
constexpr int kCopyBusyTimeoutMs = 200;

// Pages in the log past which it is copied back into the file, as SQLite's own default does.
constexpr int kCheckpointPages = 1000;

// Copies the write-ahead log back into the file on a thread of its own, through a connection of
// its own. A commit only appends to the log, without a sync; the copy syncs the file and takes
// milliseconds, which on the game's thread is a hitch. A passive copy never holds a writer up.
class Checkpointer {
public:
    // The strings move into the thread's own function object, so the references `run` receives
    // last as long as the thread does.
    Checkpointer(std::string file, std::string vfs)
        : thread_([this, file = std::move(file), vfs = std::move(vfs)] { run(file, vfs); }) {}
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    // Waits for a copy under way.
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Only raises a flag, so a commit never waits for a copy here. Several requests made before
    // the thread wakes end in one copy.
    void request() {
        {
            std::lock_guard lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
    }
    // The thread could not reach the file: the writer copies for itself.
    [[nodiscard]] bool failed() const { return failed_.load(std::memory_order_acquire); }

private:
    void run(const std::string& file, const std::string& vfs) {
        sqlite3* db = nullptr;
        // The log is found on the connection's first read; until then a copy finds nothing.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            vfs.empty() ? nullptr : vfs.c_str()) != SQLITE_OK ||
            sqlite3_busy_timeout(db, kCopyBusyTimeoutMs) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) != SQLITE_OK) {
            log_warning("preference store: the log is copied back on the game's thread: {}",
                        db ? sqlite3_errmsg(db) : "out of memory");
            // A failed open usually still gives a handle, which holds the error message and has to
            // be closed; closing a null one does nothing.
            sqlite3_close_v2(db);
            failed_.store(true, std::memory_order_release);
            return;
        }
        std::unique_lock lock(mutex_);
        for (;;) {
            // The predicate is tested before sleeping, so a request made while the file was being
            // opened or copied is not lost.
            wake_.wait(lock, [this] { return wanted_ || stopping_; });
            // Stopping goes before a waiting request; that part of the log is left to the close of
            // the last connection.
            if (stopping_) break;
            // Cleared before the copy and not after it, so that a commit landing during the copy
            // asks for another round.
            wanted_ = false;
            // Held during the copy, the mutex would make `request` wait for the disk on the
            // writer's thread.
            lock.unlock();
            // Busy (another program's copy, or a reader at the end) only leaves it for the next.
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close_v2(db);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false, stopping_ = false;
    std::atomic<bool> failed_{false};
    std::thread thread_;  // last: starts once the rest exists
};

}  // namespace

struct SqlitePrefs::Impl {
    sqlite3* db = nullptr;
    Stmt get, put, has, del, del_all;
    int code = SQLITE_OK;                        // of the last failure
    std::unique_ptr<Checkpointer> checkpointer;  // on a file

    // close_v2 waits for the statements, which the members finalise after this body; the last
    // connection's close copies what is left of the log.
    ~Impl() {
        // Joins the copying thread and closes its connection, so that the close below can be the
        // last one on the file.
        checkpointer.reset();
        sqlite3_close_v2(db);
    }

    // SQLite calls this after a commit to the log, with the pages now in it: 999 does nothing,
    // 1000 asks for a copy, and so does each later commit while the log stays that long. It
    // returns SQLITE_OK even when the copy fails, because an error would be reported as a failure
    // of the commit, which has already happened.
    static int on_commit(void* self, sqlite3* db, const char*, int pages) {
        if (pages < kCheckpointPages) return SQLITE_OK;
        auto* c = static_cast<Checkpointer*>(self);
        if (c->failed())
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else
            c->request();
        return SQLITE_OK;
    }

    [[nodiscard]] std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Row and done count as success. On failure the extended code is kept for `classify`; a
    // success leaves the older code in place, so `code` means something only right after a false.
    bool check(int rc) {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        code = db ? sqlite3_extended_errcode(db) : rc;
        return false;
    }

    bool exec(const char* sql) { return check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

    bool prepare(Stmt& st, const char* sql) {
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        return check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr));
    }

    bool connect(const char* name, int flags, const std::string& vfs, int busy_timeout_ms) {
        // `db` is set even when the open fails, which lets `error()` read the reason and `~Impl`
        // close it.
        if (!check(sqlite3_open_v2(name, &db, flags, vfs.empty() ? nullptr : vfs.c_str()))) return false;
        sqlite3_busy_timeout(db, busy_timeout_ms);
        return true;
    }

    // Makes the table and the statements, and checks the file; on failure returns why.
    std::optional<std::string> setup(bool wal) {
        if (wal && !exec("PRAGMA journal_mode=WAL")) return error();
        // With a write-ahead log, NORMAL syncs at checkpoints and not at each commit: a power cut
        // may lose the latest commits but does not damage the file.
        if (!exec("PRAGMA synchronous=NORMAL")) return error();
        // `value` has no declared type, so SQLite stores what is bound without converting it, and
        // the text "12" stays text.
        if (!exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                  "value) WITHOUT ROWID"))
            return error();
        sqlite3_stmt* quick = nullptr;
        if (!check(sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &quick, nullptr))) return error();
        const int rc = sqlite3_step(quick);
        // A sound file gives the single row "ok"; otherwise the first row describes a problem. The
        // text belongs to the statement, so it is compared before the finalise.
        bool ok = rc == SQLITE_ROW &&
                  std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(quick, 0))) == "ok";
        if (rc != SQLITE_ROW) check(rc);
        sqlite3_finalize(quick);
        if (!ok) {
            // The check itself ran without an error, so there is no code to pick up. Setting one
            // by hand makes `classify` see a damaged file, which `open` then moves aside.
            if (rc == SQLITE_ROW) code = SQLITE_CORRUPT;
            return rc == SQLITE_ROW ? std::string("integrity check failed") : error();
        }
        // Prepared after the table is made, since SQLite resolves table names at this point. The
        // readers rely on the column order here: `kind` is 0 and `value` is 1.
        if (!prepare(get, "SELECT kind, value FROM prefs WHERE key = ?1") ||
            !prepare(put,
                     "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value") ||
            !prepare(has, "SELECT 1 FROM prefs WHERE key = ?1") ||
            !prepare(del, "DELETE FROM prefs WHERE key = ?1") || !prepare(del_all, "DELETE FROM prefs"))
            return error();
        return std::nullopt;
    }

    // Opens the file for reading and writing; on failure returns why.
    std::optional<std::string> open_file(const std::filesystem::path& file, const SqlitePrefsOptions& o) {
        // NOMUTEX leaves out the connection's own locking, so it must not be used by two threads
        // at once. That is why the `Checkpointer` opens a second one.
        if (!connect(file.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, o.vfs,
                     o.busy_timeout_ms))
            return error();
        if (auto err = setup(true)) return err;
        // SQLite opens a file it may not write read-only without a word; ask, and take the
        // write lock once, so that a store another program holds is found now.
        if (sqlite3_db_readonly(db, "main") == 1) {
            // No call has failed here, so the code is set by hand; `classify` takes it as
            // `Unwritable` and the file stays where it is.
            code = SQLITE_READONLY;
            return std::string("the file is read-only");
        }
        if (!exec("BEGIN IMMEDIATE")) return error();
        if (!exec("COMMIT")) return error();
        // In place of SQLite's own copying back, which runs inside the commit that fills the log.
        checkpointer = std::make_unique<Checkpointer>(file.string(), o.vfs);
        // A connection has a single such hook, and SQLite's automatic checkpoint uses the same
        // one, so this replaces it. The raw pointer holds because the checkpointer is released
        // only in `~Impl`.
        sqlite3_wal_hook(db, &Impl::on_commit, checkpointer.get());
        return std::nullopt;
    }

    bool open_memory() {
        // The URI flag is needed by `copy_from`, whose ATTACH passes a "file:" URI with
        // parameters. An in-memory database cannot keep a write-ahead log, hence `setup(false)`.
        return connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, {},
                       kCopyBusyTimeoutMs) &&
               !setup(false);
    }

    // Copies every value of the stored file into this store: through a reader first, and
    // else straight from the file, past another program's locks.
    bool copy_from(const std::filesystem::path& file) {
        // "mode=ro" still takes part in locking and can be refused; "immutable=1" makes SQLite
        // skip locks altogether. Only if both fail is the store left without the stored values.
        for (const char* mode : {"mode=ro", "immutable=1"}) {
            const std::string uri = "file:" + uri_path(file) + "?" + mode;
            Stmt attach;
            bool ok = check(sqlite3_prepare_v2(db, "ATTACH ?1 AS stored", -1, &attach.s, nullptr));
            if (ok) {
                sqlite3_bind_text(attach.s, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
                ok = check(sqlite3_step(attach.s));
            }
            if (!ok) continue;
            ok = exec(
                "INSERT OR REPLACE INTO main.prefs(key, kind, value) "
                "SELECT key, kind, value FROM stored.prefs");
            // Also run after a failed copy, as the name "stored" has to be free for the second
            // attempt.
            exec("DETACH stored");
            if (ok) return true;
        }
        return false;
    }

    static void bind_key(sqlite3_stmt* s, std::string_view key) {
        // TRANSIENT has SQLite copy the key, so the caller's buffer may go before the statement is
        // stepped. The explicit length allows a view without a terminating null.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }

    // Runs a statement that returns no rows; false on failure.
    bool run(sqlite3_stmt* s) {
        // The result is checked first, then the statement is reset whether it worked or not:
        // SQLite refuses to bind to one that has been stepped and not reset.
        const bool ok = check(sqlite3_step(s));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return ok;
    }

    bool apply(const Op& op) {
        switch (op.kind) {
            case Op::Kind::DeleteAll:
                return run(del_all.s);
            case Op::Kind::Delete:
                bind_key(del.s, op.key);
                return run(del.s);
            case Op::Kind::Set:
                break;
        }
        sqlite3_stmt* s = put.s;
        bind_key(s, op.key);
        // The type held by the variant decides the stored kind. A float is widened to a double
        // without loss, so casting it back in `get_float` gives the same value.
        if (auto* i = std::get_if<int>(&op.value)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int64(s, 3, *i);
        } else if (auto* f = std::get_if<float>(&op.value)) {
            sqlite3_bind_int(s, 2, kFloat);
            sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else {
            const auto& text = std::get<std::string>(op.value);
            sqlite3_bind_int(s, 2, kString);
            sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        return run(s);
    }
};

SqlitePrefs::SqlitePrefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePrefs::~SqlitePrefs() = default;

std::unique_ptr<SqlitePrefs> SqlitePrefs::open_in_memory() {
    auto impl = std::make_unique<Impl>();
    if (!impl->open_memory()) {
        log_error("preference store: cannot open an in-memory store: {}", impl->error());
        return nullptr;
    }
    auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    prefs->in_memory_ = true;
    return prefs;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::filesystem::path& file,
                                               const SqlitePrefsOptions& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here is not looked at: if the folder is missing, the open below fails and says why.
    fs::create_directories(file.parent_path(), ec);
    auto impl = std::make_unique<Impl>();
    auto err = impl->open_file(file, options);
    if (!err) {
        auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
        prefs->file_ = file;
        prefs->options_ = options;
        return prefs;
    }
    // A busy or unwritable file may be perfectly good, so it is not renamed. `file_` is set before
    // the fallback because that is where the stored values are read from.
    if (classify(impl->code) != Failure::Corrupt) {
        auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
        prefs->file_ = file;
        prefs->options_ = options;
        prefs->fall_back_to_memory(*err);
        return prefs;
    }

    // Closes the connection before the files under it are renamed.
    impl.reset();
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp);
    fs::rename(file, aside, ec);
    // The log and its index belong to the old file. Left behind, they would lie beside the fresh
    // store under the names it uses; renamed with the same ending, they stay with the damaged one.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        fs::path side_aside = aside;
        side_aside += suffix;
        // A separate code, so that `ec` still tells below whether the main file was moved.
        std::error_code ignored;
        if (fs::exists(side, ignored)) fs::rename(side, side_aside, ignored);
    }
    if (ec) {
        log_error(
            "preference store {} is unreadable ({}) and could not be moved aside ({}); "
            "this run keeps its preferences in memory",
            file.string(), *err, ec.message());
        return open_in_memory();
    }
    log_error("preference store {} is unreadable ({}); it was moved to {} and a fresh store is used",
              file.string(), *err, aside.string());
    impl = std::make_unique<Impl>();
    if (auto again = impl->open_file(file, options)) {
        log_error("preference store {} cannot be created ({}); this run keeps its preferences in memory",
                  file.string(), *again);
        auto mem = open_in_memory();
        if (mem) mem->moved_aside_ = aside;
        return mem;
    }
    auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    prefs->file_ = file;
    prefs->options_ = options;
    prefs->moved_aside_ = aside;
    return prefs;
}

void SqlitePrefs::fall_back_to_memory(const std::string& why) {
    // Read now, since the rollback may overwrite the code and the reset destroys it.
    const bool busy = classify(impl_->code) == Failure::Busy;
    // Autocommit is off only inside a transaction. SQLite may have rolled back by itself after
    // some errors, such as a full disk, and a second ROLLBACK would then fail.
    if (impl_->db && sqlite3_get_autocommit(impl_->db) == 0) impl_->exec("ROLLBACK");
    // Closed first, so that nothing of ours holds the file while it is read.
    impl_.reset();
    auto mem = std::make_unique<Impl>();
    if (!mem->open_memory()) {
        log_error("preference store: cannot open an in-memory store: {}", mem->error());
        return;
    }
    impl_ = std::move(mem);
    in_memory_ = true;
    const bool copied = impl_->copy_from(file_);
    // Replayed after the copy, so that the batch's values win over the stored ones. The rollback
    // took them out of the file, and this list is their only record.
    for (const Op& op : batch_) impl_->apply(op);
    unsaved_reason_ = busy ? "The profile is in use by another program: this run's progress is not saved."
                           : "The profile cannot be saved (read-only or full disk): this run's progress is "
                             "not saved.";
    log_error("preference store {} cannot be written ({}); {} and this run keeps its changes in memory",
              file_.string(), why,
              copied ? "the stored profile was read" : "the stored profile could not be read either");
}

void SqlitePrefs::write(Op op) {
    // Recorded before it is tried, so that a failing write is part of the replay. If the third of
    // three writes fails, the rollback undoes the first two and all three are applied again in
    // memory.
    if (batch_depth_ > 0) batch_.push_back(op);
    if (impl_ && impl_->apply(op)) return;
    // Already in memory, or with no store at all, there is nothing further to fall back to, and
    // the write is only logged.
    if (!impl_ || in_memory_) {
        log_error("preference store: write of '{}' failed: {}", op.key, impl_ ? impl_->error() : "no store");
        return;
    }
    fall_back_to_memory(fmt::format("write of '{}' failed: {}", op.key, impl_->error()));
    // A write of a batch is replayed with the batch.
    if (batch_depth_ == 0 && impl_) impl_->apply(op);
}

void SqlitePrefs::begin_batch() {
    // Batches nest: depth 0 to 1 opens the transaction, 1 to 2 only counts.
    if (batch_depth_++ > 0) return;
    batch_.clear();
    // IMMEDIATE takes the write lock now, so another program's lock shows up here and not midway
    // through the batch. The list is empty at this point, and the fallback replays nothing.
    if (!in_memory_ && impl_ && !impl_->exec("BEGIN IMMEDIATE"))
        fall_back_to_memory("a transaction could not begin: " + impl_->error());
}

void SqlitePrefs::commit_batch() {
    assert(batch_depth_ > 0 && "commit_batch without begin_batch");
    // Only the outermost commit writes; an inner one leaves its changes in the open transaction.
    if (--batch_depth_ > 0) return;
    if (!in_memory_ && impl_ && !impl_->exec("COMMIT"))
        fall_back_to_memory("a transaction could not be committed: " + impl_->error());
    // Cleared last, because a failed COMMIT needs the list for its replay. After a fallback within
    // the batch there is no transaction to commit, and only this step is left.
    batch_.clear();
}

int SqlitePrefs::get_int(std::string_view key, int fallback) {
    sqlite3_stmt* s = impl_->get.s;
    Impl::bind_key(s, key);
    int out = fallback;
    // A missing key and a value of another kind both give the fallback: what `set_float` stored is
    // not converted here.
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kInt) {
        // Read in 64 bits so that a large number is noticed and not cut short: 3000000000 is above
        // 2147483647 and gives the fallback with a warning.
        sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            out = static_cast<int>(v);
        else
            log_warning("preference '{}' holds {}, outside the range of an int; using {}", key, v, fallback);
    }
    // Ends the read as well. A statement left on its row would hold its view of the log and keep a
    // checkpoint from finishing.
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
        // Copied before the reset, which ends the life of SQLite's pointer. Taking the byte count
        // keeps null characters inside the text; a null pointer comes with a count of 0 and gives
        // an empty string.
        out.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    }
    sqlite3_reset(s);
    return out;
}

void SqlitePrefs::set_int(std::string_view key, int value) {
    write({Op::Kind::Set, std::string(key), value});
}

void SqlitePrefs::set_float(std::string_view key, float value) {
    write({Op::Kind::Set, std::string(key), value});
}

void SqlitePrefs::set_string(std::string_view key, std::string_view value) {
    write({Op::Kind::Set, std::string(key), std::string(value)});
}

// Lets the stored kind choose the type of the result; empty means that the key is missing.
std::optional<Prefs::Value> SqlitePrefs::get_any(std::string_view key) {
    sqlite3_stmt* s = impl_->get.s;
    Impl::bind_key(s, key);
    std::optional<Value> out;
    if (sqlite3_step(s) == SQLITE_ROW) {
        switch (sqlite3_column_int(s, 0)) {
            case kInt:
                out = static_cast<int>(sqlite3_column_int64(s, 1));
                break;
            case kFloat:
                out = static_cast<float>(sqlite3_column_double(s, 1));
                break;
            // Takes `kString` and any number other than the two above as text.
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

// The 0 only fills the `Op`'s value, which `apply` does not read for a deletion. Deleting a
// missing key changes nothing and counts as success.
void SqlitePrefs::delete_key(std::string_view key) { write({Op::Kind::Delete, std::string(key), 0}); }

void SqlitePrefs::delete_all() { write({Op::Kind::DeleteAll, {}, 0}); }

// Committed values are already in the log; this copies them into the file on the calling thread,
// without waiting for other readers or writers. In memory there is nothing to copy.
void SqlitePrefs::save() {
    if (!in_memory_ && !impl_->exec("PRAGMA wal_checkpoint(PASSIVE)"))
        log_error("preference store: checkpoint failed: {}", impl_->error());
}

}  // namespace pc
