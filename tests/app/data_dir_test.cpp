/*
 * Checks that resolve_data_dir returns an absolute path keeping the last folder name, with a
 * relative folder such as "data" placed under the current directory.
 */
#include "app/data_dir.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DataDir, AGivenFolderIsMadeAbsoluteSoFileAddressesWork) {
    for (auto [given, last] :
         {std::pair{"data", "data"}, {"./a/../data", "data"}, {"/srv/pc-data", "pc-data"}}) {
        auto dir = resolve_data_dir(given);
        EXPECT_TRUE(dir.is_absolute()) << given;
        EXPECT_EQ(dir.filename(), last) << given;
    }
    EXPECT_EQ(resolve_data_dir("data"), std::filesystem::current_path() / "data");
}

}  // namespace
}  // namespace pc
