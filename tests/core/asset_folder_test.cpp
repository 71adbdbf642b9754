/*
 * Builds a throwaway install tree in the temporary folder and checks which asset folder is found
 * from the path of the program in its bin folder.
 */
#include "core/asset_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pc {
namespace {

namespace fs = std::filesystem;

class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = fs::temp_directory_path() /
                 ("assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can repeat between runs, so a tree left by an earlier run is cleared before the
        // new one is made.
        fs::remove_all(prefix);
        fs::create_directories(prefix / "bin");
        // The stream creates an empty file but no folders, so bin has to exist by now.
        std::ofstream(prefix / "bin" / "pellacourt") << "";
    }
    void TearDown() override { fs::remove_all(prefix); }
    fs::path prefix;
};

TEST_F(AssetFolderTest, AnInstalledGameReadsTheSharedFolderBesideItsBin) {
    fs::create_directories(prefix / "share" / "pellacourt" / "content");
    EXPECT_EQ(find_asset_folder(prefix / "bin" / "pellacourt"), prefix / "share" / "pellacourt");
}

TEST_F(AssetFolderTest, ABuildWithoutAnInstalledFolderReadsTheSourceTree) {
    fs::create_directories(prefix / "share" / "pellacourt");  // no content: not an install
    EXPECT_EQ(find_asset_folder(prefix / "bin" / "pellacourt"), fs::path(PELLACOURT_ASSET_DIR));
    // The fallback must itself hold a content folder, or a build run from the source tree would
    // find nothing to load.
    EXPECT_TRUE(fs::is_directory(fs::path(PELLACOURT_ASSET_DIR) / "content"));
}

}  // namespace
}  // namespace pc
