/*
 * Checks how speeds inside a sentence are turned into miles: 70 km/h is 43.496 mph and becomes 43,
 * 1.5 km/h is 0.93 and becomes 1, and a number without a space before its unit stays as written.
 */
#include "core/player_settings.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(PlayerSettings, SpeedsInTextsAreWrittenInTheChosenUnit) {
    struct Row {
        const char* text;
        bool miles;
        const char* want;
    };
    for (const Row& r :
         {Row{"faster than 70 km/h.", false, "faster than 70 km/h."},
          Row{"faster than 70 km/h.", true, "faster than 43 mph."},
          Row{"100 km/h, then 160 km/h", true, "62 mph, then 99 mph"}, Row{"at 1.5 km/h", true, "at 1 mph"},
          Row{"no speed here", true, "no speed here"}, Row{"70km/h", true, "70km/h"}})
        EXPECT_EQ(PlayerSettings::in_speed_units(r.text, r.miles), r.want) << r.text;
}

}  // namespace
}  // namespace pc
