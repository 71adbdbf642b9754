/*
 * Runs the built game as a child process and judges it by its exit code, its output and the files
 * it leaves behind. Scripts drive the play: exit 0 means the run held, 1 a failed expectation, 2 a
 * script error or a bad option. Runs within one test share a data folder, so what one run stores
 * the next one reads, and several tests depend on that order. Where a script cannot reach, the
 * tests send signals, open the preference store themselves or read a screenshot's header.
 */
#include "backends/sqlite/sqlite_prefs.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

namespace pc {
namespace {

namespace fs = std::filesystem;

struct ProgramTest : ::testing::Test {
    test::TempDir dir;
    // Must stay below dir, since members are initialised in the order they are declared and this
    // path is built from it. Nothing here creates the folder, so a test that puts a plain file in
    // it before the first run creates it itself.
    fs::path data = dir.path / "data";

    // Each call overwrites the same script file but leaves the data folder alone, so a second call
    // in a test continues with the profile of the first. The extra options go after the fixed
    // ones.
    test::RunResult run_script(const std::string& script, std::vector<std::string> extra = {}) {
        fs::path file = dir.path / "script.txt";
        test::write_file(file, script);
        std::vector<std::string> args{PELLACOURT_BINARY, "--headless", "--data-dir",
                                      data.string(),     "--script",   file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::run_program(args);
    }
};

TEST_F(ProgramTest, WalksFromStartUpToTheMenuThroughTheLoader) {
    // The frame counts are exact: after three frames the text still reads 0%, the fourth brings
    // 100% with the bar at 0.9, and the fifth is already in the menu. A loader that takes one
    // frame more or less fails here.
    auto r = run_script(
        "pref-set Bool int 1\n"  // the consent popup was answered in an earlier run
        "frames 3\n"
        "print text LoadingText\n"
        "frames 1\n"
        "expect text LoadingText 100%\n"
        "expect fill LoadingFillAmount 0.9\n"
        "frames 1\n"
        "expect scene 02_MainMenu\n"
        "print timescale\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("text LoadingText = 0%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("timescale = 1"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, FailedExpectationExitsOneWithLineWantedAndFound) {
    auto r = run_script("frames 1\nexpect scene 00_Consent\nexpect scene Elsewhere\nframes 1\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("wanted Elsewhere, found 00_Consent"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, ScriptErrorsExitTwo) {
    // One script for each way of being wrong: an unknown command, a button that does not exist, a
    // count that is no number, a missing name, an unclosed quote, an unknown preference type and a
    // fraction given for an int. Code 2 keeps these apart from an expectation that failed, which
    // gives 1.
    for (const char* script :
         {"jump 3\n", "frames 1\npress NoSuchButton\n", "frames x\n", "print text\n", "expect text \"open\n",
          "pref-set Cash money 3\n", "pref-set Cash int 1.5\n"}) {
        auto r = run_script(script);
        EXPECT_EQ(r.exit_code, 2) << script << r.err;
    }
}

TEST_F(ProgramTest, PreferencesSetBeforeTheFirstFrameAreReadByStartUp) {
    // A preference that does not exist is matched by the word (absent). No frame is run between
    // the deletion and the last expectation, so the deletion has to show at once.
    auto r = run_script(
        "pref-set Cash int 250\nframes 1\nexpect pref Cash 250\npref-del Cash\nexpect pref Cash (absent)\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(ProgramTest, AWrittenPreferenceSurvivesSigkill) {
    fs::path file = dir.path / "script.txt";
    // The long wait keeps the game running until it is killed, so the value has to reach the disk
    // while the game plays and not as part of an orderly exit.
    test::write_file(file, "pref-set Cash int 777\nframes 1\nwait 100000\n");
    int pid = test::start_program(
        {PELLACOURT_BINARY, "--headless", "--data-dir", data.string(), "--script", file.string()});
    bool seen = false;
    // Polls for up to 10 s, 200 rounds of 50 ms, and stops at the first round that reads the
    // value.
    for (int i = 0; i < 200 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Opening a store also creates one where there is none, as the next test relies on.
        // Without this check the reader could make the file before the game does.
        if (!fs::exists(data / "prefs.sqlite3")) continue;
        auto reader = SqlitePrefs::open(data / "prefs.sqlite3");
        seen = reader && reader->get_int("Cash") == 777;
    }
    // The kill and the wait come before the assertions, so a run that never stored the value does
    // not leave its process behind.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(seen) << "the running game never stored the value";
    // Death by the signal proves that no shutdown code ran, so the value the next run finds was
    // already stored before the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto r = run_script("expect pref Cash 777\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(ProgramTest, AStoreHeldByAnotherProgramIsPlayedFromACopyAndSaysSoOnScreen) {
    {
        // The inner block closes this connection before the other one asks for its exclusive lock,
        // which would be refused while the store is still in use here.
        auto p = SqlitePrefs::open(data / "prefs.sqlite3");
        p->set_int("Cash", 250);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // The deletion stays inside an open transaction. A game that reads 250 has therefore seen the
    // last committed state and not the other program's unfinished work.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM prefs;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto r = run_script(
        "frames 1\n"
        "expect pref Cash 250\n"
        "expect active Toast true\n"
        "expect text Toast \"The profile is in use by another program: this run's progress is not saved.\"\n"
        "pref-set Cash int 9\n");
    // Rolling back restores the deleted row. The closing check for 250 then covers both sides: the
    // deletion was undone, and the 9 set by the game stayed in its copy.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    // A locked store is not a damaged one, so no file may have been renamed the way an unreadable
    // store is.
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    EXPECT_EQ(SqlitePrefs::open(data / "prefs.sqlite3")->get_int("Cash"), 250);
}

TEST_F(ProgramTest, SigtermAndSigintEndEveryHeadlessModeSoonWithTheProfileClosed) {
    fs::path script = dir.path / "long.txt";
    test::write_file(script, "frames 1\nwait 100000\n");
    struct Case {
        std::vector<std::string> mode;
        int signal;
    };
    // Two modes by two signals; an empty mode gives no script, so the game simply runs on. The
    // four rounds share one data folder, and the wait for the log file below means something only
    // because the round before left none.
    for (const Case& c : {Case{{"--script", script.string()}, SIGTERM},
                          Case{{"--script", script.string()}, SIGINT}, Case{{}, SIGTERM}, Case{{}, SIGINT}}) {
        SCOPED_TRACE(c.mode.empty() ? "live" : "script");
        std::vector<std::string> args{PELLACOURT_BINARY, "--headless", "--data-dir", data.string()};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        const int pid = test::start_program(args);
        const fs::path wal = data / "prefs.sqlite3-wal";
        // SQLite's write-ahead log appears once the store is in use, so its presence tells that
        // the game has opened its profile. The wait lasts at most 4 s.
        for (int i = 0; i < 400 && !fs::exists(wal); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(wal)) << "the game opened its profile";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, c.signal);
        int status = 0;
        bool ended = false;
        // With WNOHANG waitpid returns 0 while the child still runs and its pid once it has ended,
        // so this polls for up to 5 s instead of blocking on a game that ignores the signal.
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A game that did not stop is killed and reaped before the assertion leaves the test, so
        // it cannot run on with the folder in use.
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(ended) << "still running 5 s after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of on its own";
        // The game exits by itself with 128 plus the signal's number: 143 for SIGTERM, which is
        // 15, and 130 for SIGINT, which is 2.
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        EXPECT_FALSE(fs::exists(wal)) << "the last connection to a closed store removes its log";
    }
}

TEST_F(ProgramTest, AGarbageStoreIsMovedAsideAndTheGameStartsFresh) {
    fs::create_directories(data);
    std::string garbage(4096, '\0');
    // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated. The
    // cast below keeps the low eight bits of each number.
    std::mt19937 rng(11);
    for (char& c : garbage) c = static_cast<char>(rng());
    test::write_file(data / "prefs.sqlite3", garbage);

    // The second count is the control: a text that was never logged must give 0, so the 1 for the
    // unreadable store is a real match.
    auto r = run_script(
        "frames 1\nexpect scene 00_Consent\nexpect pref Cash (absent)\nexpect log-count unreadable 1\n"
        "expect log-count \"no such line\" 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("unreadable"), std::string::npos) << r.err;
    // Only a renamed file that still has all 4096 bytes counts, so the old store must be kept
    // whole, and exactly once.
    int aside = 0;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.sqlite3.corrupt-", 0) == 0)
            aside += fs::file_size(e.path()) == garbage.size();
    EXPECT_EQ(aside, 1);
}

TEST_F(ProgramTest, AWatchedVideoInTheMenuPaysThroughTheSimulatedNetwork) {
    // The reward must show in the menu's text and also be stored. The profile starts empty, so 100
    // is the payment alone.
    auto r = run_script(
        "frames 1\n"
        "press OnUserClickAccept\n"
        "frames 8\n"
        "expect scene 02_MainMenu\n"
        "wait 2\n"  // the networks answer after about a second
        "press WatchAd\n"
        "frames 2\n"
        "expect active AdCard true\n"
        "wait 6\n"
        "press AdClose\n"
        "wait 1\n"
        "expect text CashText0 100\n"
        "expect pref Cash 100\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(ProgramTest, ACheckpointMissionRiddenThroughItsTriggersPaysItsWin) {
    auto r = run_script(
        "frames 2\n"
        "expect active MissionInfoPanel false\n"
        "ride-into MissionZone0\n"
        "wait-until active MissionInfoPanel true 6\n"  // after the offer's flight over the route
        "wait 0.3\n"                                   // while the panel fades in
        "press AcceptMission\n"
        "wait 1\n"
        "ride-into Mission0Checkpoint0\n"
        "wait 0.5\n"
        "ride-into Mission0Checkpoint1\n"
        "wait 0.5\n"
        "ride-into Mission0Checkpoint2\n"
        "wait 0.5\n"
        "ride-into Mission0Checkpoint3\n"
        "wait 3\n"
        "expect active MissionCompletePanel true\n"
        "expect text CashWonText +600\n"
        "press Continue\n"
        "wait 1\n"
        "expect pref Cash 600\n"
        "ride-into NotATrigger\n",
        {"--scene", "03_GameplayScene"});
    EXPECT_EQ(r.exit_code, 2) << r.err;  // every expectation held; the last line names no object
    EXPECT_NE(r.err.find("line 21: script error: object not found: NotATrigger"), std::string::npos) << r.err;
}

// Width and height from a PNG's header.
std::pair<int, int> png_size(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the header chunk's length and type, 4 bytes each,
    // which puts the width at byte 16 and the height at 20. A file that cannot be read leaves
    // zeros, and a size of 0 by 0 fails the comparison.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // PNG numbers have the highest byte first: 00 00 03 20 gives 3 * 256 + 32 = 800. The bytes are
    // unsigned so that one above 127 does not turn negative before the shift.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

TEST_F(ProgramTest, TheStoredWindowSizeOpensTheNextRunUnlessTheCommandLineSaysOtherwise) {
    fs::path shot = dir.path / "shot.png";
    // What the settings store; the next start opens the window from it.
    test::write_file(dir.path / "store.txt",
                     "pref-set WindowWidth int 800\npref-set WindowHeight int 450\nframes 1\n");
    test::write_file(dir.path / "shot.txt", "frames 2\nshot " + shot.string() + "\n");
    // Uses --offscreen instead of run_script's --headless, because a screenshot needs a drawn
    // picture.
    auto run = [&](const char* script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{PELLACOURT_BINARY, "--offscreen", "--data-dir",
                                      data.string(),     "--script",    (dir.path / script).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::run_program(args);
    };
    ASSERT_EQ(run("store.txt").exit_code, 0);
    auto r = run("shot.txt");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(png_size(shot), std::make_pair(800, 450));
    // This run writes to the same picture file. If it took no shot, the 800 by 450 one would still
    // be there and the check would fail.
    r = run("shot.txt", {"--size", "640x360"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(png_size(shot), std::make_pair(640, 360));
}

// Drawn, a scene named on the command line is built and readied in a frame of its own before
// it shows; headless it is live in the very first frame.
TEST_F(ProgramTest, ADirectStartIsBuiltUnseenWhenDrawnAndLiveAtOnceHeadless) {
    const std::string live_first = "frames 1\nexpect scene 03_GameplayScene\n";
    auto headless = run_script(live_first, {"--scene", "03_GameplayScene", "--ads", "enabled=0"});
    EXPECT_EQ(headless.exit_code, 0) << headless.err;

    test::write_file(dir.path / "drawn.txt", live_first);
    // The same script that passes headless must fail here with code 1, since after one drawn frame
    // the scene is not yet live.
    auto drawn = test::run_program({PELLACOURT_BINARY, "--offscreen", "--data-dir", data.string(), "--script",
                                    (dir.path / "drawn.txt").string(), "--scene", "03_GameplayScene", "--ads",
                                    "enabled=0", "--scene-timings"});
    EXPECT_EQ(drawn.exit_code, 1) << "not live in the first frame";
    test::write_file(dir.path / "drawn.txt", "wait-until scene 03_GameplayScene 0.2\n");
    drawn = test::run_program({PELLACOURT_BINARY, "--offscreen", "--data-dir", data.string(), "--script",
                               (dir.path / "drawn.txt").string(), "--scene", "03_GameplayScene", "--ads",
                               "enabled=0", "--scene-timings"});
    // The pattern below needs at least three frame times in the load's list, so a load squeezed
    // into one or two frames does not match.
    EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
    // One frame built it, the next ones readied it unseen, a few pipeline states a frame; the
    // scene's own first frame follows.
    EXPECT_TRUE(std::regex_search(drawn.err, std::regex("03_GameplayScene first frame at [^;]*; the load's "
                                                        "frames [0-9.]+ [0-9.]+( [0-9.]+)+ ms")))
        << drawn.err;
}

TEST_F(ProgramTest, WaitUntilStopsWhenTheValueComesAndFailsWhenTheTimeRunsOut) {
    // The menu's time scale is 1, which 1.05 ~0.1 accepts as its range runs from 0.95 to 1.15. The
    // last line then waits for a scene that does not come and must report the time limit along
    // with the scene it found.
    auto r = run_script(
        "pref-set Bool int 1\n"
        "wait-until scene 02_MainMenu 5\n"
        "expect timescale 1.05 ~0.1\n"
        "wait-until scene 03_GameplayScene 0.5\n");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(
        r.err.find(
            "line 4: expectation failed: scene: wanted 03_GameplayScene within 0.5 s, found 02_MainMenu"),
        std::string::npos)
        << r.err;
    // The other side of the tolerance: 1.2 ~0.1 starts at 1.1, so a time scale of 1 has to fail.
    auto off = run_script("pref-set Bool int 1\nwait-until scene 02_MainMenu 5\nexpect timescale 1.2 ~0.1\n");
    EXPECT_EQ(off.exit_code, 1) << off.err;
}

TEST_F(ProgramTest, ABoundAsksForMoreOrLessThanANumber) {
    auto more = run_script(
        "pref-set Bool int 1\nwait-until scene 02_MainMenu 5\nexpect timescale >0.5\nexpect timescale "
        "<1.5\n");
    EXPECT_EQ(more.exit_code, 0) << more.err;
    // A failed bound is reported with its sign, so the message reads <0.5 and not just the number.
    auto less = run_script("pref-set Bool int 1\nwait-until scene 02_MainMenu 5\nexpect timescale <0.5\n");
    EXPECT_EQ(less.exit_code, 1) << less.err;
    EXPECT_NE(less.err.find("timescale: wanted <0.5, found"), std::string::npos) << less.err;
}

// A rotation is a place on the circle: a bike standing straight matches 0 and 360 alike,
// and a bound still reads the plain number.
TEST_F(ProgramTest, RotationsAreComparedRoundTheCircle) {
    const std::vector<std::string> ride{"--scene", "03_GameplayScene", "--ads", "enabled=0"};
    // An angle of 0 lies 0.1 from 359.9 round the circle but 359.9 away by plain subtraction, far
    // outside the tolerance of 0.5.
    auto round = run_script(
        "frames 2\nexpect rotation Vehicle0 359.9 0 360 ~0.5\nexpect rotation Vehicle0 <1 <1 <1\n", ride);
    EXPECT_EQ(round.exit_code, 0) << round.err;
    // Half a turn is the farthest two angles can be apart, so this must fail, or the comparison
    // would accept anything.
    auto half = run_script("frames 2\nexpect rotation Vehicle0 180 0 0 ~0.5\n", ride);
    EXPECT_EQ(half.exit_code, 1) << half.err;
}

TEST_F(ProgramTest, ListsTheNamedObjectsOfAScene) {
    auto r =
        test::run_program({PELLACOURT_BINARY, "--data-dir", data.string(), "--list-objects", "01_Start"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Canvas/LoadingScreen/LoadingText [RectTransform, Text]"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("LoadSceneHandler [LoadSceneHandler]"), std::string::npos) << r.out;
    auto bad =
        test::run_program({PELLACOURT_BINARY, "--data-dir", data.string(), "--list-objects", "Nowhere"});
    EXPECT_EQ(bad.exit_code, 2);
}

// The scenes find every object they wire in the shipped layouts, and every control's binding
// reaches its component.
TEST_F(ProgramTest, TheShippedLayoutsHoldEveryPartTheScenesWire) {
    for (const char* scene : {"02_MainMenu", "03_GameplayScene"}) {
        auto r = test::run_program({PELLACOURT_BINARY, "--data-dir", data.string(), "--list-objects", scene});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // These are fragments of error messages, searched for in addition to the exit code, so a
        // wiring fault that is only reported also fails the test.
        for (const char* fault : {"layout:", "is not in the scene", "no operation named", "[error]"})
            EXPECT_EQ(r.err.find(fault), std::string::npos) << scene << ": " << r.err;
    }
    auto menu =
        test::run_program({PELLACOURT_BINARY, "--data-dir", data.string(), "--list-objects", "02_MainMenu"});
    EXPECT_NE(menu.out.find("Canvas/PanelRoot/Panels5/QOR_HandlerBack1 [RectTransform, Button, RawImage, "
                            "QOR_Handler] -> QOR_Handler.FncBtnPress"),
              std::string::npos)
        << menu.out;
}

// A broken layout costs the controls that are broken: the game starts, says content is missing,
// and the rest of the menu and the ride work.
TEST_F(ProgramTest, ABrokenLayoutCostsOnlyWhatIsBroken) {
    fs::path broken = dir.path / "broken";
    // With its default options fs::copy creates the target and takes the files directly in the
    // folder, without going into subfolders. Edits therefore touch only the temporary copy.
    fs::copy(PELLACOURT_SOURCE_DIR "/tests/fixtures/content-small", broken);
    const fs::path shipped = PELLACOURT_SOURCE_DIR "/assets/content";
    // Takes the shipped file, replaces the first place where the text occurs and writes the result
    // over the copy's file of that name. The assertion catches a shipped layout that has changed
    // so that the text is no longer found; it leaves only this lambda, while the test goes on,
    // already marked as failed.
    auto edit = [&](const char* name, const std::string& from, const std::string& to) {
        std::ifstream in(shipped / name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        test::write_file(broken / name, text.replace(at, from.size(), to));
    };
    edit("menu_layout.json", "\"bind\": \"MainmenuManager.EnablePanel\", \"argument\": 5",
         "\"bind\": \"MainmenuManager.FlyAway\"");
    edit("hud_layout.json", "\"name\": \"Speedometer\", \"kind\": \"card\"",
         "\"name\": \"Speedometer\", \"kind\": \"dial\"");
    // The button with the unknown operation can still be pressed but must open nothing, so Panels5
    // stays closed. The garage and play buttons, the bike and the fuel bar show that their
    // neighbours still work.
    auto r = run_script(
        "frames 2\n"
        "expect active ContentMissingText true\n"
        "press EnablePanel_Exit\n"
        "wait 1\n"
        "expect active Panels5 false\n"
        "press EnablePanel_Garage\n"
        "wait 1.5\n"
        "press PlayButton\n"
        "wait 4\n"
        "expect scene 03_GameplayScene\n"
        "expect active ContentMissingText true\n"
        "expect active Vehicle0 true\n"
        "expect active FuelImageFillBar true\n",
        {"--assets", broken.string(), "--scene", "02_MainMenu", "--ads", "enabled=0"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The first two messages give the place in the JSON, with indexes from 0, so Panels0[5] is the
    // sixth control. The third follows from the second: the rejected card was not built, so the
    // scene finds no Speedometer to wire.
    for (const char* said :
         {"content: menu_layout.json: $.screens.Panels0[5].bind: expected a registered operation",
          "content: hud_layout.json: $.screens.Canvas[1].children[5].kind: expected one of",
          "layout: Canvas has no GameControls/Speedometer"})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
}

// A designer's new menu button: a caption in texts.json and a control in the layout, no code.
TEST_F(ProgramTest, AButtonAddedToTheLayoutIsPressedLikeTheOthers) {
    fs::path folder = dir.path / "content";
    fs::copy(PELLACOURT_SOURCE_DIR "/tests/fixtures/content-small", folder);
    fs::copy_file(PELLACOURT_SOURCE_DIR "/assets/content/menu_layout.json", folder / "menu_layout.json");
    auto insert = [&](const fs::path& file, const std::string& after, const std::string& text) {
        std::ifstream in(file);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file is closed here because the same path is written a few lines further down.
        in.close();
        const auto at = all.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        test::write_file(file, all.insert(at + after.size(), text));
    };
    insert(folder / "texts.json", "\"texts\": {", "\"quick_shop\": \"QUICK SHOP\", ");
    // The new control goes in first, right after the opening bracket, which is why its text ends
    // in a comma. Its argument 3 is what makes the press below open Panels3.
    insert(folder / "menu_layout.json", "\"Panels0\": [\n",
           "{\"name\": \"QuickShop\", \"kind\": \"button\", \"text\": \"quick_shop\", \"at\": [-700, "
           "-160], \"size\": [300, 90], \"bind\": \"MainmenuManager.EnablePanel\", \"argument\": 3},");
    // The edited folder is checked before it is played, so a slip in the inserted JSON shows up
    // here and not as a button that cannot be found.
    auto check = test::run_program({PELLACOURT_BINARY, "--check-assets", folder.string()});
    EXPECT_EQ(check.exit_code, 0) << check.err;
    auto r = run_script(
        "frames 2\n"
        "press QuickShop\n"
        "wait 1.5\n"
        "expect active Panels3 true\n"
        "expect active Panels0 false\n",
        {"--assets", folder.string(), "--scene", "02_MainMenu", "--ads", "enabled=0"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// The web library and everything it pulls in cost start-up time; the web opens it when first used.
TEST_F(ProgramTest, TheGameStartsWithoutTheWebLibraryLoaded) {
    // ldd also lists what the libraries themselves need, so an indirect link to libcurl would be
    // found too. Finding libSDL2 first proves that the listing is a real one.
    auto ldd = test::run_program({"/usr/bin/ldd", PELLACOURT_BINARY});
    ASSERT_EQ(ldd.exit_code, 0) << ldd.err;
    EXPECT_NE(ldd.out.find("libSDL2"), std::string::npos) << ldd.out;
    EXPECT_EQ(ldd.out.find("libcurl"), std::string::npos) << ldd.out;
}

TEST_F(ProgramTest, HelpVersionAndBadOptions) {
    auto help = test::run_program({PELLACOURT_BINARY, "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
    auto version = test::run_program({PELLACOURT_BINARY, "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("pellacourt ") + PELLACOURT_VERSION + "\n");
    auto bad = test::run_program({PELLACOURT_BINARY, "--frobnicate"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("unknown option --frobnicate"), std::string::npos);
}

TEST_F(ProgramTest, ChecksAContentFolderAndExitsOneOnAFault) {
    auto good = test::run_program({PELLACOURT_BINARY, "--check-assets"});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_NE(good.out.find("0 faults"), std::string::npos) << good.out;
    auto fixture = test::run_program(
        {PELLACOURT_BINARY, "--check-assets", PELLACOURT_SOURCE_DIR "/tests/fixtures/content-small"});
    EXPECT_EQ(fixture.exit_code, 0) << fixture.err;
    EXPECT_NE(fixture.out.find("2 bikes, 1 missions"), std::string::npos) << fixture.out;

    fs::path broken = dir.path / "broken";
    fs::copy(PELLACOURT_SOURCE_DIR "/tests/fixtures/content-small", broken);
    // The kind is a number where a string is expected. The check must exit 1 and name both the
    // file and the place in it.
    test::write_file(broken / "missions.json", "{\"missions\": [{\"kind\": 3}]}");
    auto bad = test::run_program({PELLACOURT_BINARY, "--check-assets", broken.string()});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("missions.json: $.missions[0].kind: expected a non-empty string"),
              std::string::npos)
        << bad.err;
}

// A broken content folder costs what is broken, not the game: it starts, plays what was sound
// and says on screen that content is missing.
TEST_F(ProgramTest, ARunningGameSaysContentIsMissing) {
    fs::path broken = dir.path / "broken";
    fs::copy(PELLACOURT_SOURCE_DIR "/tests/fixtures/content-small", broken);
    fs::remove(broken / "missions.json");
    // The garage still reads 1/2 because the small content folder has two bikes, so losing the
    // missions file must not cost the bikes. The missing-content notice has to appear in the ride
    // as well as in the menu.
    auto r = run_script(
        "frames 2\n"
        "expect active ContentMissingText true\n"
        "expect text ContentMissingText \"CONTENT MISSING\"\n"
        "press EnablePanel_Garage\n"
        "wait 1.5\n"
        "expect text CurrentBikeNumberText 1/2\n"
        "press PlayButton\n"
        "wait 4\n"
        "expect scene 03_GameplayScene\n"
        "expect active ContentMissingText true\n"
        "expect active Vehicle0 true\n",
        {"--assets", broken.string(), "--scene", "02_MainMenu", "--ads", "enabled=0"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("content: missions.json: the file is missing or cannot be read"), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace pc
