/*
 * Runs the file layer against a real temporary folder, covering whole-file writes, timestamps,
 * listing and failure reports, and checks how the default data folder is chosen from the
 * environment. Failures come back as false, an empty result or an error string rather than as
 * exceptions.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pc {
namespace {

namespace fs = std::filesystem;

// Gives each test its own fresh folder and deletes it with everything inside afterwards.
class LocalFilesTest : public ::testing::Test {
protected:
    LocalFilesTest() : root(make_root()), files(root) {}
    ~LocalFilesTest() override { fs::remove_all(root); }

    static std::string make_root() {
        std::string p = (fs::temp_directory_path() / "pellacourt-files-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's writable buffer.
        return ::mkdtemp(p.data());
    }
    std::string at(const std::string& name) const { return files.persistent_data_path() + "/" + name; }

    // Must stay declared before files, which is constructed from it.
    std::string root;
    LocalFiles files;
};

TEST_F(LocalFilesTest, PersistentFolderIsTheFilesSubFolderOfTheDataFolder) {
    EXPECT_EQ(files.persistent_data_path(), (fs::path(root) / "files").string());
    EXPECT_TRUE(fs::is_directory(files.persistent_data_path()));
}

TEST_F(LocalFilesTest, WriteAllBytesCreatesAndReplacesLeavingNoTemporaryFile) {
    ASSERT_TRUE(files.write_all_bytes(at("a.bin"), {1, 2, 3}));
    ASSERT_TRUE(files.write_all_bytes(at("a.bin"), {9}));
    std::ifstream in(at("a.bin"), std::ios::binary);
    // The old content was three bytes, so finding exactly one shows the file was replaced, not
    // overwritten at its start.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), std::string(1, '\x09'));
    ASSERT_EQ(files.list_files(files.persistent_data_path()).size(), 1u);
}

TEST_F(LocalFilesTest, FailedWriteReportsAndKeepsTheOldFile) {
    ASSERT_TRUE(files.write_all_bytes(at("keep.bin"), {7}));
    std::string error;
    // Missing parent folders are not created; the write fails instead.
    EXPECT_FALSE(files.write_all_bytes(at("no/such/dir/x.bin"), {1}, &error));
    EXPECT_FALSE(error.empty());
    fs::create_directories(at("dir"));
    EXPECT_FALSE(files.write_all_bytes(at("dir"), {1}, &error));  // a folder is not replaced
    // Folders are not listed, so the one entry is keep.bin and neither failed write left a file
    // here.
    EXPECT_EQ(files.list_files(files.persistent_data_path()).size(), 1u);
}

TEST_F(LocalFilesTest, LastWriteTicksRoundTripExactlyAndListSkipsSubFolders) {
    ASSERT_TRUE(files.write_all_bytes(at("t.png"), {1}));
    // The trailing 123 exposes lost precision: doubles of this size are 128 apart, so a trip
    // through one would return 128 at the end.
    const std::int64_t ticks = 638'000'000'000'000'123;
    ASSERT_TRUE(files.set_last_write_ticks(at("t.png"), ticks));
    EXPECT_EQ(files.last_write_ticks(at("t.png")), ticks);
    fs::create_directories(at("sub"));
    ASSERT_TRUE(files.write_all_bytes(at("sub/deep.png"), {1}));
    // The trailing slash checks that the folder may be given with a separator.
    auto list = files.list_files(files.persistent_data_path() + "/");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(fs::path(list[0].path).filename(), "t.png");
    EXPECT_EQ(list[0].last_write_ticks, ticks);
}

TEST_F(LocalFilesTest, MissingFilesAreReportedNotThrown) {
    std::string error;
    EXPECT_FALSE(files.exists(at("none")));
    EXPECT_FALSE(files.remove(at("none")));
    EXPECT_FALSE(files.set_last_write_ticks(at("none"), 638'000'000'000'000'000, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(files.write_all_bytes(at("t"), {1}));
    // Cleared so that the next failure has to supply its own message.
    error.clear();
    EXPECT_FALSE(files.set_last_write_ticks(at("t"), 1, &error));  // year 1: no file time holds it
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(files.last_write_ticks(at("none")), std::nullopt);
    EXPECT_TRUE(files.list_files(at("none")).empty());
}

TEST(DataDir, FollowsXdgDataHomeThenHome) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv call below may invalidate the pointer from getenv; afterwards
    // old_xdg serves only to tell whether the variable was set.
    const std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(default_data_dir(), "/srv/data/pellacourt");
    ::unsetenv("XDG_DATA_HOME");
    if (const char* home = std::getenv("HOME")) {
        EXPECT_EQ(default_data_dir(), std::string(home) + "/.local/share/pellacourt");
    }
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace pc
