#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace pc {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("pellacourt-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~TempDir() {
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
    EXPECT_EQ(p->get_int("MusicVolume", 7), 7);
    EXPECT_EQ(p->get_float("Cash", 1.5f), 1.5f);
    EXPECT_EQ(p->get_string("Cash", "none"), "none");
    EXPECT_EQ(p->get_int("Absent", 3), 3);
}

TEST(SqlitePrefs, OverwriteChangesTypeAndDeleteRemovesTheKey) {
    auto p = SqlitePrefs::open_in_memory();
    p->set_int("k", 1);
    p->set_string("k", "text");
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
    EXPECT_EQ(fs::file_size(p->moved_aside()), garbage.size());
    EXPECT_EQ(log.count(LogLevel::Error, "moved to"), 1);
}

TEST(SqlitePrefs, StoredIntegerOutsideTheIntRangeReadsAsDefaultWithAWarning) {
    LogCapture log;
    TempDir dir;
    fs::path file = dir.path / "prefs.sqlite3";
    SqlitePrefs::open(file)->set_int("Cash", 1);
    // Another program wrote a 64-bit value into the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 9999999999 WHERE key = 'Cash'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto p = SqlitePrefs::open(file);
    EXPECT_EQ(p->get_int("Cash", -1), -1);
    EXPECT_EQ(log.count(LogLevel::Warning, "outside the range"), 1);
}

} // namespace
} // namespace pc
