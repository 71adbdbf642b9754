/*
 * Loads content folders from disk and checks both what comes out and what is reported when a
 * folder is broken. One group reads the shipped content and tests its balance, such as whether
 * affordable bikes can reach the speed gates. Another exercises the process-wide content in child
 * processes, since what is set there stays set. The largest group copies the assets to a temporary
 * folder, changes one JSON file per case and looks for the expected text among the loader's
 * errors. Those cases reach into the shipped files by index, so reordering bikes, missions or
 * layout entries there can break them.
 */
#include "content/content_data.hpp"

#include "support/process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pc {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kShipped = fs::path(PELLACOURT_SOURCE_DIR) / "assets" / "content";

// Ends each line with a newline, the last one too; an empty list gives an empty string. The broken
// cases search this text as one piece, so a message may match anywhere in it.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(ShippedContent, LoadsWithoutAFault) {
    const GameContent c = load_content(kShipped);
    EXPECT_TRUE(c.complete()) << joined(c.errors);
    ASSERT_GE(c.bikes.size(), 2u);
    EXPECT_TRUE(c.bikes[0].owned);
    EXPECT_EQ(c.bikes[0].price, 0);
    EXPECT_FALSE(c.missions.empty());
    EXPECT_EQ(c.reward_days.size(), 7u);
    // Compares by top speed alone and yields an iterator, which would be end() for an empty list;
    // the size check above rules that out.
    const auto fastest = std::max_element(c.bikes.begin(), c.bikes.end(), [](const auto& a, const auto& b) {
        return a.tuning.top_speed < b.tuning.top_speed;
    });
    // Speeds are in metres per second: 77.8 times 3.6 is about 280 km/h.
    EXPECT_FLOAT_EQ(fastest->tuning.top_speed, 77.8f);
    // Each class has an engine of its own: a scooter buzzes higher than a chopper thumps.
    std::set<EngineVoice> voices;
    // The set drops equal voices, so the sizes agree only if no two bikes share one: five bikes of
    // which two sound alike would give 4 against 5.
    for (const auto& b : c.bikes) voices.insert(b.engine);
    EXPECT_EQ(voices.size(), c.bikes.size());
    EXPECT_GT(c.bikes[0].engine.note_hz, 2 * c.bikes[4].engine.note_hz) << c.bikes[4].name;
}

// A speed gate is only fair if the bike its tier expects can pass it with speed to spare: the
// fastest bike the pay of every mission of the tiers before buys (the starting bike in the first).
TEST(ShippedContent, TheBikeATierExpectsCanReachItsSpeedGatesSpeed) {
    const GameContent c = load_content(kShipped);
    ASSERT_FALSE(c.bikes.empty());
    int gates = 0;
    for (const auto& m : c.missions) {
        if (m.kind != "speed_gate") continue;
        ++gates;
        // Adds up one win for each mission of a strictly lower tier, wherever it stands in the
        // list. Missions of the same tier do not count, so for a gate in the lowest tier the sum
        // stays 0.
        int earned = 0;
        for (const auto& before : c.missions)
            if (before.tier < m.tier) earned += before.win;
        // Starting from the first bike leaves something to compare with even when nothing has been
        // earned.
        float fastest = c.bikes[0].tuning.top_speed;
        // Each price is held against the whole sum, not against what other purchases would leave.
        // With 5000 earned, bikes at 3000 and 4500 both count, and the faster one sets the bar.
        for (const auto& b : c.bikes)
            if (b.price <= earned) fastest = std::max(fastest, b.tuning.top_speed);
        // Dividing by 3.6 turns km/h into m/s, the unit of top_speed. A gate of 120 km/h is 33.3
        // m/s, so the bike must do more than 33.3 / 0.8 = 41.7 m/s.
        EXPECT_LT(m.required_speed_kmh / 3.6f, fastest * 0.8f) << m.title;
    }
    // Without a least count the loop would pass on content that has no speed gates at all, for
    // instance after the kind was renamed.
    EXPECT_GE(gates, 3);
}

// A content folder without the screens' layouts (the small fixture) plays on the game's own, and
// the shipped layouts lay out every screen the builders make.
TEST(ContentFolder, WithoutLayoutsTakesTheShippedOnes) {
    const GameContent small = load_content(fs::path(PELLACOURT_SOURCE_DIR) / "tests/fixtures/content-small");
    EXPECT_TRUE(small.complete()) << joined(small.errors);
    const GameContent shipped = load_content(kShipped);
    for (const char* screen : {"Panels0", "Panels1", "Panels2", "Panels3", "Panels4", "Panels5",
                               "DailyRewardPanel", "DailyRewardItem"}) {
        // Asserted first, because at() on the next line throws for a key that is not there.
        ASSERT_TRUE(shipped.menu_layout.screens.contains(screen)) << screen;
        // Only the number of top-level entries is compared, not what they hold.
        EXPECT_EQ(small.menu_layout.screens.at(screen).size(), shipped.menu_layout.screens.at(screen).size())
            << screen;
    }
    ASSERT_TRUE(small.hud_layout.screens.contains("Canvas"));
    EXPECT_FALSE(small.hud_layout.screens.at("Canvas").empty());
}

// The content in use belongs to the process: each of these runs in a fresh one, so that what
// an earlier test set is not what is read.
void in_fresh_process(const std::function<void()>& body) {
    // In this style the child runs the test binary afresh up to the death test instead of going on
    // from a fork of the parent, so it inherits neither content nor threads from earlier tests.
    // Expectations that fail in the child are not counted in the parent, hence the exit code: 1 if
    // the body had a failure, 0 if not, and the parent asks for 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

const fs::path kSmall = fs::path(PELLACOURT_SOURCE_DIR) / "tests/fixtures/content-small";

// Read ahead on a worker, the folder is what the first askers get, however many ask at once.
TEST(ContentReadAhead, IsWhatEveryFirstAskerGets) {
    in_fresh_process([] {
        read_game_content_ahead(kSmall);
        // Sized before the threads start: each one writes to its own element through a reference,
        // which growing the vector could leave dangling.
        std::vector<const GameContent*> seen(4);
        std::vector<std::thread> askers;
        for (auto& s : seen) askers.emplace_back([&s] { s = &game_content(); });
        // Joining comes before the reads below, so the pointers the threads wrote can be read here
        // without a lock.
        for (auto& t : askers) t.join();
        // Compares addresses, not contents, so two equal copies would fail.
        for (const GameContent* s : seen) EXPECT_EQ(s, seen[0]);
        EXPECT_EQ(game_content().folder, kSmall);
        EXPECT_EQ(game_content().bikes.size(), load_content(kSmall).bikes.size());
    });
}

// Content set while a read is under way wins over it, and a later read ahead changes nothing.
TEST(ContentReadAhead, GivesWayToContentSetMeanwhile) {
    in_fresh_process([] {
        read_game_content_ahead(kSmall);
        // Nothing waits between the two calls, so the read may be unfinished or done by now; the
        // outcome must be the same either way.
        set_game_content(load_content(kShipped));
        EXPECT_EQ(game_content().folder, kShipped);
        read_game_content_ahead(kSmall);
        EXPECT_EQ(game_content().folder, kShipped);
    });
}

// One broken thing per case: the file it is in, the change, and what the report must say.
struct BrokenCase {
    // Also the end of the test's name, so it has to be unique among the cases and made of letters,
    // digits and underscores.
    const char* what;
    // Name inside the content folder. The test edits this file and also uses the name to decide
    // whether the bikes must survive.
    const char* file;
    std::function<void(json&)> change;  // null: the file is deleted
    // Looked for as a part of the whole report, so it may be just the beginning of an error.
    const char* message;
};

// Carries one case per test and holds no state of its own; a run makes its own folder and leaves
// the shipped files untouched.
class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, IsReportedWithFilePathAndWhatWasExpected) {
    const BrokenCase& k = GetParam();
    // A whole assets folder: the content, the models the bikes name and the city's plan.
    test::TempDir dir;
    fs::copy(kShipped, dir.path / "content", fs::copy_options::recursive);
    // The parent of kShipped is the assets folder. The models must come along, since a bike whose
    // model file is missing is an error in itself, as the model_file_missing case shows.
    fs::copy(kShipped.parent_path() / "models", dir.path / "models", fs::copy_options::recursive);
    fs::copy(kShipped.parent_path() / "city", dir.path / "city", fs::copy_options::recursive);
    const fs::path file = dir.path / "content" / k.file;
    // If the copy had faults already, an error found after the change would not prove that the
    // change caused it.
    ASSERT_TRUE(load_content(dir.path).complete()) << "the copy is sound before the change";
    if (k.change) {
        std::ifstream in(file);
        json doc = json::parse(in);
        // Closed by hand before the same file is opened for writing below, which some platforms
        // refuse while a reader holds it.
        in.close();
        k.change(doc);
        // Opening truncates the old text, and the unnamed stream is destroyed at the end of this
        // statement, which flushes and closes the file before the second load.
        std::ofstream(file) << doc.dump(2);
    } else {
        fs::remove(file);
    }
    const GameContent c = load_content(dir.path);
    EXPECT_FALSE(c.complete());
    // Other errors may stand beside the wanted one; what counts is that file, path and expectation
    // appear together in one stretch.
    EXPECT_NE(joined(c.errors).find(k.message), std::string::npos) << "wanted: " << k.message << "\nfound:\n"
                                                                   << joined(c.errors);
    // What was sound is kept.
    if (std::string(k.file) != "bikes.json") {
        // A fault in another file must not cost the bikes. When bikes.json is the broken one,
        // nothing is asked of them.
        EXPECT_FALSE(c.bikes.empty());
    }
}

// The lambda at the end names each test after its case, as in
// Cases/BrokenContent.IsReportedWithFilePathAndWhatWasExpected/not_json.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        BrokenCase{"missing_file", "missions.json", nullptr,
                   "missions.json: the file is missing or cannot be read"},
        BrokenCase{"wrong_type", "bikes.json", [](json& d) { d["bikes"][1]["price"] = "cheap"; },
                   "bikes.json: $.bikes[1].price: expected a whole number from 0 to 10000000"},
        BrokenCase{"unknown_key", "bikes.json", [](json& d) { d["bikes"][2]["prize"] = 5; },
                   "bikes.json: $.bikes[2].prize: unknown key"},
        BrokenCase{"out_of_range", "missions.json", [](json& d) { d["missions"][0]["win"] = -5; },
                   "missions.json: $.missions[0].win: expected a whole number from 1 to 1000000, found -5"},
        BrokenCase{"duplicate_name", "bikes.json",
                   [](json& d) { d["bikes"][1]["name"] = d["bikes"][0]["name"]; },
                   "bikes.json: $.bikes[1].name: duplicate name \"Zippa 125\""},
        BrokenCase{"broken_reference", "missions.json",
                   [](json& d) { d["missions"][0]["follow"] = "Mission1Parcel0"; },
                   "missions.json: $.missions[0].follow: expected the name of one of this mission's objects"},
        BrokenCase{"bike_without_model", "bikes.json", [](json& d) { d["bikes"][3].erase("model"); },
                   "bikes.json: $.bikes[3].model: missing"},
        BrokenCase{"model_outside_the_assets", "bikes.json",
                   [](json& d) { d["bikes"][2]["model"] = "../models/bikes/naked.gltf"; },
                   "bikes.json: $.bikes[2].model: expected \"motorbike\" or a .gltf or .glb file under the "
                   "assets folder, found \"../models/bikes/naked.gltf\""},
        BrokenCase{"model_file_missing", "bikes.json",
                   [](json& d) { d["bikes"][2]["model"] = "models/bikes/moped.gltf"; },
                   "bikes.json: $.bikes[2].model: expected \"motorbike\" or a .gltf"},
        BrokenCase{"redline_below_idle", "bikes.json",
                   [](json& d) { d["bikes"][1]["tuning"]["redline_rpm"] = 1000; },
                   "bikes.json: $.bikes[1].tuning.redline_rpm"},
        BrokenCase{"engine_note_too_low", "bikes.json",
                   [](json& d) { d["bikes"][1]["engine"]["note_hz"] = 5; },
                   "bikes.json: $.bikes[1].engine.note_hz: expected a number from 15 to 200, found 5"},
        BrokenCase{"engine_silent", "bikes.json",
                   [](json& d) {
                       // Replaces the whole engine object. The note of 40 lies within the allowed
                       // 15 to 200, so what is left to report is the timbre: 0 + 0 + 0 is below
                       // 0.05.
                       d["bikes"][1]["engine"] = {{"note_hz", 40}, {"saw", 0}, {"square", 0}, {"sub", 0}};
                   },
                   "bikes.json: $.bikes[1].engine: expected saw, square and sub to add up to 0.05 or more"},
        BrokenCase{"engine_timbre_missing", "bikes.json",
                   [](json& d) { d["bikes"][1]["engine"].erase("sub"); },
                   "bikes.json: $.bikes[1].engine.sub: missing"},
        BrokenCase{"helmet_not_a_colour", "bikes.json",
                   [](json& d) {
                       // A braced list whose entries are not key and value pairs becomes a JSON
                       // array, here of three numbers.
                       d["helmets"][1] = {0.5, 2, 0.5};
                   },
                   "bikes.json: $.helmets[1]: expected"},
        BrokenCase{"first_bike_not_owned", "bikes.json", [](json& d) { d["bikes"][0]["owned"] = false; },
                   "bikes.json: $.bikes[0].owned: expected true"},
        BrokenCase{
            "route_misses_finish", "missions.json",
            [](json& d) { d["missions"][3]["route"].erase(d["missions"][3]["route"].size() - 1); },
            "missions.json: $.missions[3].route: expected the last point to lie on the finish_line object"},
        BrokenCase{"zone_outside_city", "missions.json",
                   [](json& d) {
                       // Only x is far out while z stays at 0, so one coordinate beyond the edge
                       // has to be enough for the report.
                       d["missions"][1]["zone"]["position"] = {1900, 1, 0};
                   },
                   "missions.json: $.missions[1].zone.position: expected a point inside the city"},
        BrokenCase{
            "unknown_kind", "missions.json", [](json& d) { d["missions"][2]["kind"] = "race"; },
            "missions.json: $.missions[2].kind: expected checkpoints, collect, speed_gate, follow or ram"},
        BrokenCase{"unknown_grant", "shop.json", [](json& d) { d["items"][0]["grant"] = "FreeMoney"; },
                   "shop.json: $.items[0].grant: expected one of"},
        BrokenCase{"not_json", "city.json", [](json& d) { d = "x"; }, "city.json: $: expected an object"},
        BrokenCase{"ramp_steeper_than_a_wall", "city.json",
                   [](json& d) {
                       // The outer braces are the array's list, the next pair the one ramp object,
                       // the innermost its keys and values. The limit of 14 in the message is also
                       // this ramp's length; 20 up over 14 along would climb at about 55 degrees.
                       d["ramps"] = json::array({{{"start", {0, 0}}, {"length", 14}, {"height", 20}}});
                   },
                   "city.json: $.ramps[0].height: expected a number from 0.2 to 14, found 20"},
        BrokenCase{"no_days", "daily_rewards.json", [](json& d) { d["days"] = json::array(); },
                   "daily_rewards.json: $.days: expected at least one day"},
        BrokenCase{"object_of_another_mission", "missions.json",
                   [](json& d) { d["missions"][1]["objects"][0]["name"] = "Mission0Parcel0"; },
                   "missions.json: $.missions[1].objects[0].name: expected a name starting \"Mission1\""},
        BrokenCase{"caption_missing", "texts.json", [](json& d) { d["texts"].erase("accept"); },
                   "texts.json: $.texts.accept: missing"},
        BrokenCase{"bike_beyond_economy", "bikes.json", [](json& d) { d["bikes"][4]["price"] = 9000000; },
                   "bikes.json: $.bikes[4].price: expected at most 100 wins of the best mission"},
        BrokenCase{"zone_off_the_roads", "missions.json",
                   [](json& d) {
                       // This point is inside the city, unlike the one in zone_outside_city, so it
                       // is the road check that has to speak.
                       d["missions"][0]["zone"]["position"] = {50, 1, 50};  // the middle of a block
                   },
                   "missions.json: $.missions[0].zone.position: expected a point on a road"},
        BrokenCase{"preview_under_the_roofs", "missions.json",
                   [](json& d) {
                       // The second number is the height: 40, against the 160 m the message asks
                       // for at this spot.
                       d["missions"][0]["preview"][1] = {0, 40, 150};
                   },  // downtown's towers
                   "missions.json: $.missions[0].preview[1]: expected a height of at least 160 m"},
        BrokenCase{"tier_beyond_the_career", "missions.json", [](json& d) { d["missions"][0]["tier"] = 9; },
                   "missions.json: $.missions[0].tier"},
        BrokenCase{"tiers_out_of_order", "missions.json",
                   [](json& d) { d["career"]["tiers"][1]["level"] = 0; },
                   "missions.json: $.career.tiers[1].level"},
        BrokenCase{"caption_no_screen_shows", "texts.json", [](json& d) { d["texts"]["fly"] = "FLY"; },
                   "texts.json: $.texts.fly: unknown key"},
        BrokenCase{"layout_unknown_key", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels0"][2]["colur"] = "accent"; },
                   "menu_layout.json: $.screens.Panels0[2].colur: unknown key"},
        BrokenCase{"backdrop_out_of_range", "menu_layout.json",
                   [](json& d) { d["backdrops"]["Panels0"] = {0.8, 1.5}; },
                   "menu_layout.json: $.backdrops.Panels0: expected an array of 2 numbers from 0 to 1"},
        BrokenCase{"backdrop_unknown_screen", "menu_layout.json",
                   [](json& d) { d["backdrops"]["Panel0"] = {0.8, 0.35}; },
                   "menu_layout.json: $.backdrops.Panel0: unknown key"},
        BrokenCase{"backdrop_on_the_hud", "hud_layout.json", [](json& d) { d["backdrops"] = json::object(); },
                   "hud_layout.json: $.backdrops: unknown key"},
        BrokenCase{"layout_unknown_screen", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels9"] = json::array(); },
                   "menu_layout.json: $.screens.Panels9: unknown key"},
        BrokenCase{"layout_wrong_type", "hud_layout.json",
                   [](json& d) { d["screens"]["Canvas"][1]["children"][0]["size"] = "big"; },
                   "hud_layout.json: $.screens.Canvas[1].children[0].size: expected an array of 2 numbers"},
        BrokenCase{"layout_off_the_canvas", "hud_layout.json",
                   [](json& d) { d["screens"]["Canvas"][0]["at"] = {0, 5000}; },
                   "hud_layout.json: $.screens.Canvas[0].at: expected an array of 2 numbers from -2000 to 2000"},
        BrokenCase{"layout_unknown_kind", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels5"][0]["kind"] = "slider"; },
                   "menu_layout.json: $.screens.Panels5[0].kind: expected one of group, label"},
        BrokenCase{"layout_duplicate_name", "menu_layout.json",
                   [](json& d) {
                       // A reference, since changing a copy of the panel would leave the document
                       // as it was.
                       auto& main = d["screens"]["Panels0"];
                       // The copy of entry 3 lands at the end, and the fault is reported there and
                       // not at the original. Index 21 in the message therefore holds while the
                       // shipped panel has 21 entries, 0 to 20; adding one moves it.
                       main.push_back(main[3]);
                   },
                   "menu_layout.json: $.screens.Panels0[21].name: duplicate name \"EnablePanel_Settings\""},
        BrokenCase{"layout_unregistered_operation", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels5"][2]["bind"] = "MainmenuManager.FlyAway"; },
                   "menu_layout.json: $.screens.Panels5[2].bind: expected a registered operation "
                   "(\"Component.Operation\"); found \"MainmenuManager.FlyAway\""},
        BrokenCase{"layout_button_without_binding", "hud_layout.json",
                   [](json& d) { d["screens"]["Canvas"][1]["children"][0].erase("bind"); },
                   "hud_layout.json: $.screens.Canvas[1].children[0].bind: missing"},
        BrokenCase{"layout_unknown_text", "hud_layout.json",
                   [](json& d) { d["screens"]["Canvas"][6]["text"] = "too_slo"; },
                   "hud_layout.json: $.screens.Canvas[6].text: expected a caption key of texts.json; found "
                   "\"too_slo\""},
        BrokenCase{"layout_argument_missing", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels0"][2].erase("argument"); },
                   "menu_layout.json: $.screens.Panels0[2].argument: missing: MainmenuManager.EnablePanel takes one"},
        BrokenCase{"layout_argument_not_taken", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels0"][6]["argument"] = 2; },
                   "menu_layout.json: $.screens.Panels0[6].argument: expected none: MainmenuManager.WatchAd takes "
                   "no argument"},
        BrokenCase{"layout_unknown_icon", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels0"][3]["icon"] = "cog"; },
                   "menu_layout.json: $.screens.Panels0[3].icon: expected an icon of the set"},
        BrokenCase{"layout_unknown_colour", "hud_layout.json",
                   [](json& d) { d["screens"]["Canvas"][6]["colour"] = "danger.glow"; },
                   "hud_layout.json: $.screens.Canvas[6].colour: expected a theme colour"},
        BrokenCase{"layout_text_too_small", "menu_layout.json",
                   [](json& d) { d["screens"]["Panels0"][1]["font_size"] = 9; },
                   "menu_layout.json: $.screens.Panels0[1].font_size: expected a number from 24 to 200, found 9"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pc
