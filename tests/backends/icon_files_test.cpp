/*
 * Checks that IconFiles finds a picture by bare name in one folder, returns the same texture when
 * asked again, and gives null for other names. The fixture writes real PNGs before each test and
 * removes them afterwards, so lookups run against actual files.
 */
#include "backends/stb/icon_files.hpp"

#include "backends/stb/image_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace pc {
namespace {

namespace fs = std::filesystem;

struct IconFolder : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("pellacourt-icons-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::create_directories(folder / "sub");
        Texture t;
        t.width = t.height = 2;
        // 2 x 2 pixels at 4 bytes each make the 16 bytes.
        t.rgba.assign(16, 255);
        ASSERT_TRUE(write_png((folder / "flag.png").string(), t));
        ASSERT_TRUE(write_png((folder / "sub" / "star.png").string(), t));
        ASSERT_TRUE(write_png((folder.parent_path() / "outside.png").string(), t));
    }
    void TearDown() override {
        fs::remove_all(folder);
        fs::remove(folder.parent_path() / "outside.png");
    }
};

TEST_F(IconFolder, AnIconIsReadOnceAndShared) {
    IconFiles icons(folder);
    const TexturePtr a = icons.picture("flag");
    ASSERT_TRUE(a && a->valid());
    EXPECT_EQ(a->width, 2);
    EXPECT_EQ(icons.picture("flag"), a);
}

// Names are file stems: nothing but the folder's own PNGs is read.
TEST_F(IconFolder, UnknownNamesAndPathsGiveNone) {
    IconFiles icons(folder);
    // The files behind sub/star, ../outside and flag.png exist, so null here means the name was
    // refused.
    for (const char* name : {"", "missing", "sub/star", "../outside", "flag.png"})
        EXPECT_EQ(icons.picture(name), nullptr) << name;
    EXPECT_EQ(IconFiles{}.picture("flag"), nullptr);
}

}  // namespace
}  // namespace pc
