/*
 * Exercises a key-value preferences store through its public calls: typed reads and writes,
 * reopening, and what survives when the database is garbage, locked, read-only or out of space.
 * The fault tests share one path: known values are stored, the fault is brought about, the store
 * must go on answering from memory, and in all but the read-only test the file is then reopened
 * without the fault to see what it kept. Declaration order matters throughout, because locals are
 * destroyed in reverse: the temporary folder comes before the store, so that the database is
 * closed before its folder is deleted.
 */
#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/log.hpp"
#include "support/fault_vfs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace pc {
namespace {

namespace fs = std::filesystem;

// Writes after which the log has certainly reached the point where it is copied back.
constexpr int kCheckpointWrites = 1000;

// The random number in the name keeps test processes that run side by side out of each other's
// folders.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("pellacourt-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(SqlitePrefs, TypedValuesRoundTripAndOtherTypesReadAsDefault) {
    auto p = SqlitePrefs::open_in_memory();
    p->set_int("Cash", -42);
    p->set_float("MusicVolume", 0.3f);
    p->set_string("Username", "Ada \"the\" rider");
    EXPECT_EQ(p->get_int("Cash"), -42);
    EXPECT_FLOAT_EQ(p->get_float("MusicVolume"), 0.3f);
    EXPECT_EQ(p->get_string("Username"), "Ada \"the\" rider");
    // The key exists but holds a float, so the caller's 7 must come back and not a 0 made by
    // converting 0.3.
    EXPECT_EQ(p->get_int("MusicVolume", 7), 7);
    EXPECT_EQ(p->get_float("Cash", 1.5f), 1.5f);
    EXPECT_EQ(p->get_string("Cash", "none"), "none");
    EXPECT_EQ(p->get_int("Absent", 3), 3);
}

TEST(SqlitePrefs, OverwriteChangesTypeAndDeleteRemovesTheKey) {
    auto p = SqlitePrefs::open_in_memory();
    p->set_int("k", 1);
    p->set_string("k", "text");
    // The second write replaces the integer under the same key, so an integer read finds no
    // integer and gives the default.
    EXPECT_EQ(p->get_int("k", -1), -1);
    EXPECT_EQ(p->get_string("k"), "text");
    EXPECT_TRUE(p->has_key("k"));
    p->delete_key("k");
    EXPECT_FALSE(p->has_key("k"));
    p->set_int("a", 1);
    p->set_int("b", 2);
    p->delete_all();
    EXPECT_FALSE(p->has_key("a"));
    EXPECT_FALSE(p->has_key("b"));
}

TEST(SqlitePrefs, KeysAreDataNotSql) {
    auto p = SqlitePrefs::open_in_memory();
    // Pasted into a statement, the quote would end the string literal and the rest would run as
    // SQL. Bound as a value it is only an odd key, and the later write under another key shows
    // that the table still exists.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    p->set_int(hostile, 5);
    EXPECT_EQ(p->get_int(hostile), 5);
    p->set_int("other", 6);
    EXPECT_EQ(p->get_int("other"), 6);
}

TEST(SqlitePrefs, ValuesSurviveReopening) {
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    {
        // The inner scope closes the first store, so the values read afterwards must come from the
        // file.
        auto p = SqlitePrefs::open(file);
        p->set_int("Cash", 1234);
        p->set_float("SFXVolume", 0.25f);
    }
    auto p = SqlitePrefs::open(file);
    EXPECT_EQ(p->get_int("Cash"), 1234);
    EXPECT_FLOAT_EQ(p->get_float("SFXVolume"), 0.25f);
    EXPECT_FALSE(p->in_memory());
}

TEST(SqlitePrefs, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    LogCapture log;
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    std::string garbage(8192, '\0');
    std::mt19937 rng(7);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    for (char& c : garbage) c = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary) << garbage;

    auto p = SqlitePrefs::open(file);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->in_memory());
    EXPECT_EQ(p->get_int("Cash"), 0);
    p->set_int("Cash", 5);
    EXPECT_EQ(p->get_int("Cash"), 5);
    ASSERT_FALSE(p->moved_aside().empty());
    EXPECT_TRUE(fs::exists(p->moved_aside()));
    // The equal size shows that the old file was moved as it was, neither cut short nor written
    // over by the fresh store.
    EXPECT_EQ(fs::file_size(p->moved_aside()), garbage.size());
    EXPECT_EQ(log.count(LogLevel::Error, "moved to"), 1);
}

TEST(SqlitePrefs, StoredIntegerOutsideTheIntRangeReadsAsDefaultWithAWarning) {
    LogCapture log;
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    // The temporary store is destroyed at the end of this statement, so it is already closed when
    // the raw connection opens the file.
    SqlitePrefs::open(file)->set_int("Cash", 1);
    // Another program wrote a 64-bit value into the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // 9999999999 is above the largest int, 2147483647. Cut down to 32 bits it would read as
    // 1410065407, a believable but wrong amount, so the test wants the default of -1 instead.
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE prefs SET value = 9999999999 WHERE key = 'Cash'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    auto p = SqlitePrefs::open(file);
    EXPECT_EQ(p->get_int("Cash", -1), -1);
    EXPECT_EQ(log.count(LogLevel::Warning, "outside the range"), 1);
}

// The value of `key` in the database file itself, the write-ahead log left out; -1 when none.
int value_in_the_file_alone(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    int out = -1;
    // With immutable=1 SQLite takes the file as unchanging: it takes no locks and does not look at
    // the write-ahead log, so only what has been copied back into the file is seen.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            // SQLITE_STATIC means that SQLite keeps the pointer without copying the text, so the
            // key must live until the statement is finalized below.
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int(s, 0);
        }
        // The statement has to go before the connection, since sqlite3_close refuses to close
        // while a statement is open. Finalizing a null statement, as after a failed prepare, does
        // nothing.
        sqlite3_finalize(s);
    }
    // Runs after a failed open too, because SQLite usually hands out a handle even then and it
    // still has to be released.
    sqlite3_close(db);
    return out;
}

// The log is copied back into the file while the store is open (off the writer's thread), so
// it does not grow without end, and every write stays readable meanwhile.
TEST(SqlitePrefs, TheLogIsCopiedBackIntoTheFileWhileWritesGoOn) {
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    auto p = SqlitePrefs::open(file);
    ASSERT_FALSE(p->in_memory());
    const int writes = 3000;  // a page or more of log each: past the point where it is copied
    for (int i = 1; i <= writes; ++i) {
        p->set_int("Cash", i);
        ASSERT_EQ(p->get_int("Cash"), i);
    }
    int in_file = -1;
    // The copying runs on another thread, so the file is polled: up to 500 tries 10 ms apart,
    // about five seconds, ending as soon as the value is high enough. A read that fails gives -1
    // and is simply tried again.
    for (int tries = 0; tries < 500 && in_file < kCheckpointWrites; ++tries) {
        in_file = value_in_the_file_alone(file, "Cash");
        if (in_file < kCheckpointWrites) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The file need not hold 3000 yet, as the newest writes may still be in the log alone. The
    // store itself must read 3000.
    EXPECT_GE(in_file, kCheckpointWrites) << "nothing of the log reached the file";
    EXPECT_EQ(p->get_int("Cash"), writes);
}

// Nothing but the file and its stored values: no moved-aside copy beside it.
bool only_the_store_in(const fs::path& dir) {
    // Goes by the word in the file name, so SQLite's own -wal and -shm files beside the database
    // are accepted.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("corrupt") != std::string::npos) return false;
    return true;
}

// The wait for a lock is kept to 50 ms, so that opening a store that stays locked does not hold up
// the test.
constexpr SqlitePrefsOptions kQuick{.busy_timeout_ms = 50, .vfs = {}};

TEST(SqlitePrefs, AStoreHeldByAnotherProgramIsReadAndUsedInMemoryAndKeptWhole) {
    LogCapture log;
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    {
        auto p = SqlitePrefs::open(file);
        p->set_int("Cash", 1234);
        p->set_string("LastChestOpen", "638000000000000000");
    }
    // Another copy of the game holds the store with an exclusive lock and a write under way.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In write-ahead mode BEGIN EXCLUSIVE alone still lets others read, so the exclusive locking
    // mode is set first to shut them out. The update stays uncommitted, and its 1 must never show
    // up in the reads below.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE prefs SET value = 1 WHERE key = 'Cash';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        auto p = SqlitePrefs::open(file, kQuick);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->in_memory());
        EXPECT_TRUE(p->moved_aside().empty());
        EXPECT_NE(p->unsaved_reason().find("in use by another program"), std::string::npos);
        // 1234 is the last committed value. A 1 here would mean that the other connection's
        // unfinished write was read.
        EXPECT_EQ(p->get_int("Cash"), 1234);
        EXPECT_EQ(p->get_string("LastChestOpen"), "638000000000000000");
        p->set_int("Cash", 99);
        EXPECT_EQ(p->get_int("Cash"), 99);
        EXPECT_EQ(log.count(LogLevel::Error, "cannot be written"), 1);
    }
    // Once the pending update is undone, 1234 on reopening shows that the 99 written in memory did
    // not reach the file either.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(only_the_store_in(dir.path));
    auto p = SqlitePrefs::open(file);
    EXPECT_FALSE(p->in_memory());
    EXPECT_EQ(p->get_int("Cash"), 1234);
}

// A folder the game may read but not write: a read-only mount when the test runs as root
// (who may write whatever the permissions say), else the permissions themselves.
class ReadOnlyFolder {
public:
    // Must be built before anything is put in the folder, because a mount hides what was there.
    // For an ordinary user nothing is mounted and the permissions do the work later.
    explicit ReadOnlyFolder(const fs::path& dir) : dir_(dir) {
        if (geteuid() != 0) return;
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~ReadOnlyFolder() {
        // MNT_DETACH takes the mount away even while files on it are open. The other branch gives
        // the owner's rights back, without which the temporary folder could not be emptied.
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        else
            fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    }
    // False only for root without a mount, since taking write permission away would not stop root.
    [[nodiscard]] bool usable() const { return geteuid() != 0 || mounted_; }
    // The assertion leaves only this function when it fails; the calling test is marked as failed
    // but carries on.
    void make_read_only() {
        if (mounted_) {
            ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
            return;
        }
        for (const auto& e : fs::directory_iterator(dir_))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::remove);
        // Without write permission on the folder SQLite cannot create its log files beside the
        // database, even where the database can be read.
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
    }

private:
    fs::path dir_;
    bool mounted_ = false;
};

TEST(SqlitePrefs, AStoreInAReadOnlyFolderIsReadAndItsWritesStayInMemory) {
    LogCapture log;
    TempDir dir;
    fs::path folder = dir.path / "data";
    fs::create_directories(folder);
    // Declared after the temporary folder, so the mount is gone before that folder is deleted.
    ReadOnlyFolder ro(folder);
    if (!ro.usable()) GTEST_SKIP() << "no read-only mount available";
    fs::path file = folder / "prefs.sqlite3";
    {
        auto p = SqlitePrefs::open(file);
        p->set_int("Cash", 500);
        p->set_int("Vehicle2", 1);
    }
    ro.make_read_only();
    auto p = SqlitePrefs::open(file, kQuick);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->moved_aside().empty());
    EXPECT_TRUE(p->in_memory());
    EXPECT_FALSE(p->unsaved_reason().empty());
    EXPECT_EQ(p->get_int("Cash"), 500);
    EXPECT_EQ(p->get_int("Vehicle2"), 1);
    p->set_int("Cash", 700);
    EXPECT_EQ(p->get_int("Cash"), 700);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(only_the_store_in(folder));
    EXPECT_GE(log.count(LogLevel::Error, "cannot be written"), 1);
}

TEST(SqlitePrefs, AFullDiskKeepsTheFailedWriteAndTheRestOfTheRunInMemory) {
    LogCapture log;
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    test::FaultVfs::install();
    auto p = SqlitePrefs::open(file, {.busy_timeout_ms = 50, .vfs = test::FaultVfs::kName});
    p->set_int("Cash", 300);
    p->set_int("ChestsOpened", 2);
    // The number is counted from the writes made so far: after 12 writes the fault is set for the
    // 13th, so opening the store and the first two values are not touched by it.
    test::FaultVfs::fail_from_write(test::FaultVfs::writes() + 1, SQLITE_FULL);
    p->set_int("Cash", 400);
    EXPECT_TRUE(p->in_memory());
    EXPECT_TRUE(p->moved_aside().empty());
    EXPECT_EQ(p->get_int("Cash"), 400);
    // This key was not written again after the fault, so its value must have been carried over
    // into memory along with the failed write.
    EXPECT_EQ(p->get_int("ChestsOpened"), 2);
    p->set_int("ChestsOpened", 3);
    EXPECT_EQ(p->get_int("ChestsOpened"), 3);
    EXPECT_EQ(log.count(LogLevel::Error, "cannot be written"), 1);
    p.reset();
    test::FaultVfs::install();
    auto again = SqlitePrefs::open(file);
    EXPECT_FALSE(again->in_memory());
    // 300 and 2 are the last values stored before the fault; the later 400 and 3 lived in memory
    // and ended with the run.
    EXPECT_EQ(again->get_int("Cash"), 300);
    EXPECT_EQ(again->get_int("ChestsOpened"), 2);
}

TEST(SqlitePrefs, AFullFileSystemAtStartIsReadAndNothingIsRenamed) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    fs::path folder = dir.path / "small";
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "no tmpfs mount";
    // Unmounts on every way out, a failed assertion included, and before the temporary folder that
    // holds the mount point is deleted.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{folder};
    fs::path file = folder / "prefs.sqlite3";
    {
        auto p = SqlitePrefs::open(file);
        p->set_int("Cash", 777);
    }
    {
        std::ofstream filler(folder / "filler", std::ios::binary);
        std::string block(4096, 'x');
        // Flushing after each block makes a full file system show in the loop condition at once,
        // rather than leaving the data in the stream's buffer.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    LogCapture log;
    auto p = SqlitePrefs::open(file, kQuick);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->get_int("Cash"), 777);
    // A value this long needs room that the full file system does not have, so the write has to
    // fail.
    p->set_string("Username", std::string(64 * 1024, 'n'));
    EXPECT_EQ(p->get_string("Username").size(), 64u * 1024);
    EXPECT_TRUE(p->in_memory());
    EXPECT_TRUE(p->moved_aside().empty());
    // The store is closed before room is made, so it gets no chance to write its in-memory values
    // with the space free again.
    p.reset();
    fs::remove(folder / "filler");
    auto again = SqlitePrefs::open(file);
    EXPECT_FALSE(again->in_memory());
    EXPECT_EQ(again->get_int("Cash"), 777);
    EXPECT_TRUE(only_the_store_in(folder));
}

TEST(SqlitePrefs, ABatchIsStoredWholeAndAFailedCommitKeepsAllOfItInMemory) {
    LogCapture log;
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    test::FaultVfs::install();
    auto p = SqlitePrefs::open(file, {.busy_timeout_ms = 50, .vfs = test::FaultVfs::kName});
    p->set_int("Cash", 1000);
    {
        PrefsBatch batch(*p);
        p->set_int("Cash", 200);
        {
            // Ending the inner batch must not commit: the reader below still finds 0 for Vehicle3,
            // because the outer batch is open.
            PrefsBatch inner(*p);
            p->set_int("Vehicle3", 1);
        }
        // Inside the batch nothing has reached the file yet.
        auto reader = SqlitePrefs::open(file, kQuick);
        EXPECT_EQ(reader->get_int("Vehicle3"), 0);
    }
    EXPECT_FALSE(p->in_memory());
    {
        PrefsBatch batch(*p);
        p->set_int("Cash", 50);
        p->set_int("Vehicle4", 1);
        // Set after the batch's own writes, as the last step of the scope, so that the fault
        // strikes when the batch ends and commits.
        test::FaultVfs::fail_from_write(test::FaultVfs::writes() + 1, SQLITE_FULL);
    }
    EXPECT_TRUE(p->in_memory());
    EXPECT_EQ(p->get_int("Cash"), 50);
    EXPECT_EQ(p->get_int("Vehicle4"), 1);
    p.reset();
    test::FaultVfs::install();
    auto again = SqlitePrefs::open(file);
    // The first batch is there whole, 200 and Vehicle3, and nothing of the second: neither its 50
    // nor Vehicle4.
    EXPECT_EQ(again->get_int("Cash"), 200);
    EXPECT_EQ(again->get_int("Vehicle3"), 1);
    EXPECT_EQ(again->get_int("Vehicle4"), 0);
}

}  // namespace
}  // namespace pc
