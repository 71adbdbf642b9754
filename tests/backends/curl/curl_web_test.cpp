/*
 * Runs CurlWeb against a loopback HTTP server and local files, and checks what a request reports
 * once its answer has been handed over. A request moves on in two steps: a worker does the
 * transfer and posts to the MainThreadQueue, then drain() on the test's thread completes it, which
 * is why most tests wait through finish(). The queue is declared before the service in each test,
 * so it outlives the service that posts to it. Two parameterised suites cover the tables of
 * outcomes: one for served answers, one for web libraries that cannot be used.
 */
#include "backends/curl/curl_web.hpp"

#include "support/crosspromo_world.hpp"
#include "support/http_test_server.hpp"
#include "support/process.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace pc {
namespace {

using test::HttpTestServer;

// Waits for the worker to post, then hands the answer over as the frame loop would.
bool finish(MainThreadQueue& q, const WebRequestPtr& r) {
    // The limit turns an answer that never comes into a failed assertion instead of a hung test
    // run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->done() && std::chrono::steady_clock::now() < deadline) {
        // Draining is what completes the request, so waiting without it would run into the
        // deadline every time.
        q.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks the request again rather than reporting a timeout, so an answer delivered by the last
    // drain still counts.
    return r->done();
}

// One row of the outcome table: the route the server offers, the kind of answer asked for, and
// what the request must then report. error_part is only a piece of the message, which leaves the
// wording around it free to change.
struct Served {
    const char* name;
    HttpTestServer::Route route;
    WebAnswerKind kind;
    bool error;
    // Independent of error: a body that is cut short, too large or undecodable fails with 200,
    // while an answer that never arrived in time leaves 0.
    long status;
    const char* error_part;
};

class CurlWebAnswers : public ::testing::TestWithParam<Served> {};

TEST_P(CurlWebAnswers, ReportTheirOutcome) {
    HttpTestServer server;
    MainThreadQueue q;
    // The last limit is the body size in bytes. The 5000 bytes of TooLarge exceed 4096, while the
    // 1000 bytes of Truncated stay below it, so that row fails for its cut body and not for its
    // size.
    CurlWeb web(q, WebLimits{400, 400, 4096});
    server.set("/x", GetParam().route);
    // The route is registered as /x without the query, so the server has to match on the path
    // alone.
    auto r = web.get(server.url("/x?stamp=1"), GetParam().kind);
    ASSERT_TRUE(finish(q, r));
    EXPECT_EQ(r->has_error(), GetParam().error) << r->error();
    EXPECT_EQ(r->status(), GetParam().status);
    EXPECT_NE(r->error().find(GetParam().error_part), std::string::npos) << r->error();
    // Holds for failed requests and for those that asked for bytes too, so a caller may
    // dereference the texture without testing it first.
    EXPECT_NE(r->texture(), nullptr);
}

// The row names become test names through the last argument, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Loopback, CurlWebAnswers,
    ::testing::Values(
        Served{"Text", {200, "hello"}, WebAnswerKind::Bytes, false, 200, ""},
        Served{"NotFound", {404, "gone"}, WebAnswerKind::Bytes, true, 404, "404"},
        Served{"Slow", {200, "late", "text/plain", 1500}, WebAnswerKind::Bytes, true, 0, ""},
        Served{"Truncated",
               {200, std::string(1000, 'x'), "text/plain", 0, true},
               WebAnswerKind::Bytes,
               true,
               200,
               ""},
        Served{
            "TooLarge", {200, std::string(5000, 'x')}, WebAnswerKind::Bytes, true, 200, "larger than 4096"},
        Served{"NotAnImage", {200, "plain text"}, WebAnswerKind::Image, true, 200, "decoded"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurlWeb, TextAndImageAnswersCarryTheBody) {
    HttpTestServer server;
    MainThreadQueue q;
    CurlWeb web(q);
    server.set("/t", {200, "hello"});
    server.set("/i.png", {200, test::sample_banner(1), "image/png"});
    auto t = web.get(server.url("/t"));
    auto i = web.get(server.url("/i.png"), WebAnswerKind::Image);
    ASSERT_TRUE(finish(q, t));
    ASSERT_TRUE(finish(q, i));
    EXPECT_EQ(t->text(), "hello");
    EXPECT_FALSE(i->has_error()) << i->error();
    EXPECT_EQ(i->texture()->width, 320);
    EXPECT_EQ(i->texture()->height, 80);
    // Decoding must leave the downloaded bytes as they were: the size is that of the encoded
    // image, not of 320 x 80 pixels.
    EXPECT_EQ(i->bytes().size(), test::sample_banner(1).size());
}

TEST(CurlWeb, AnswerArrivesOnlyThroughTheMainThreadQueue) {
    HttpTestServer server;
    MainThreadQueue q;
    CurlWeb web(q);
    server.set("/t", {200, "hello"});
    auto r = web.get(server.url("/t"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Watches pending() and does not drain, so the loop ends with the answer posted but not yet
    // delivered. Using finish() here would hide the very step under test. If nothing is posted in
    // time, the check after drain() fails.
    while (q.pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(r->done());
    q.drain();
    EXPECT_TRUE(r->done());
}

TEST(CurlWeb, FileAddressesAreReadAndMissingFilesReportAnError) {
    MainThreadQueue q;
    CurlWeb web(q);
    std::string path = std::string(PELLACOURT_ASSET_DIR) + "/crosspromo/ad/banner2.png";
    auto ok = web.get("file://" + path + "?4", WebAnswerKind::Image);  // a stamp names no part of the file
    // With an absolute asset directory this address has four slashes in a row, and must still lead
    // to the same folder.
    auto extra_slash = web.get("file:///" + path);
    auto missing = web.get("file:///no/such/file.png");
    // A scheme that is neither web nor file is reported through the request like other failures,
    // so the caller still gets a request to wait on.
    auto other = web.get("ftp://127.0.0.1/x");
    for (auto* r : {&ok, &extra_slash, &missing, &other}) ASSERT_TRUE(finish(q, *r));
    EXPECT_FALSE(ok->has_error()) << ok->error();
    EXPECT_EQ(ok->texture()->width, 320);
    EXPECT_FALSE(extra_slash->has_error()) << extra_slash->error();
    EXPECT_TRUE(missing->has_error());
    EXPECT_TRUE(other->has_error());
}

TEST(CurlWeb, RedirectsAreFollowedOnTheWebButNeverToAFile) {
    HttpTestServer server;
    MainThreadQueue q;
    CurlWeb web(q);
    const std::string file = "file://" + std::string(PELLACOURT_ASSET_DIR) + "/crosspromo/ad/1.json";
    server.set("/to-web", {302, "", "text/plain", 0, false, server.url("/target")});
    server.set("/target", {200, "arrived"});
    server.set("/to-file", {302, "", "text/plain", 0, false, file});
    auto web_hop = web.get(server.url("/to-web"));
    auto file_hop = web.get(server.url("/to-file"));
    ASSERT_TRUE(finish(q, web_hop));
    ASSERT_TRUE(finish(q, file_hop));
    EXPECT_EQ(web_hop->text(), "arrived");
    EXPECT_TRUE(file_hop->has_error());
    // has_error() alone would not tell whether content of the file had reached the caller, so the
    // text is searched as well.
    EXPECT_EQ(file_hop->text().find("slots"), std::string::npos);
}

TEST(CurlWeb, ReleasedRequestIsNeverCompleted) {
    HttpTestServer server;
    MainThreadQueue q;
    CurlWeb web(q);
    server.set("/slow", {200, "late", "text/plain", 200});
    auto r = web.get(server.url("/slow"));
    r->release();
    // Twice the 200 ms the server holds its answer back, so the worker has had time to finish
    // before the drain that would deliver it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    q.drain();
    EXPECT_FALSE(r->done());
    EXPECT_TRUE(r->bytes().empty());
}

TEST(CurlWeb, DestroyingTheServiceAbandonsRunningTransfers) {
    HttpTestServer server;
    MainThreadQueue q;
    server.set("/slow", {200, "late", "text/plain", 3000});
    // Lives outside the block so that the request can still be examined after its service is gone.
    WebRequestPtr r;
    auto start = std::chrono::steady_clock::now();
    {
        CurlWeb web(q);
        r = web.get(server.url("/slow"));
        // Gives the worker time to start, so that the destructor meets a transfer under way and
        // not one still waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Drained after the service is destroyed: whatever it left in the queue must neither complete
    // the request nor touch the service.
    q.drain();
    EXPECT_FALSE(r->done());
    // The server holds its answer for 3 s, so a destructor that waited for the transfer would
    // overrun the 2 s allowed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(CurlWeb, ADigestRunsOnTheWorkerAndItsErrorFailsTheRequest) {
    HttpTestServer server;
    server.set("/list", {200, "12345"});
    MainThreadQueue q;
    CurlWeb web(q);
    // Written by the digest through a reference and read only after finish() has seen the request
    // done, so the two threads do not use it at once.
    std::thread::id digested_on;
    auto r = web.get(server.url("/list"), [&](std::vector<std::uint8_t>& bytes, std::string&) {
        digested_on = std::this_thread::get_id();
        return std::any(static_cast<int>(bytes.size()));
    });
    ASSERT_TRUE(finish(q, r));
    ASSERT_NE(r->digest<int>(), nullptr);
    EXPECT_EQ(*r->digest<int>(), 5);
    // The digest is kept as a std::any, so asking for a type other than the stored int gives null,
    // not a conversion.
    EXPECT_EQ(r->digest<std::string>(), nullptr);
    EXPECT_NE(digested_on, std::this_thread::get_id());
    // The transfer itself succeeds here; the text the digest puts in error is enough to fail the
    // request, and is reported unchanged.
    auto bad = web.get(server.url("/list"), [](std::vector<std::uint8_t>&, std::string& error) {
        error = "not a list";
        return std::any();
    });
    ASSERT_TRUE(finish(q, bad));
    EXPECT_EQ(bad->error(), "not a list");
}

TEST(CurlWeb, AddressesWithControlCharactersAreRefusedBeforeAnythingIsRead) {
    HttpTestServer server;
    server.set("/ok", {200, "fine"});
    test::TempDir dir;
    const std::string file = (dir.path / "ok").string();
    // Both the file and the route exist, so the failures below cannot come from a missing target.
    test::write_file(file, "fine");
    MainThreadQueue q;
    CurlWeb web(q);
    // Covers C0 controls, DEL, and two C1 controls in their two-byte UTF-8 form (U+0085 and
    // U+009F). The NUL is built with a count because a plain literal would end at it and give an
    // empty string.
    const std::string controls[] = {"\n",   "\r\nX-Evil: 1", "\t",       std::string(1, '\0'),
                                    "\x1b", "\x7f",          "\xc2\x85", "\xc2\x9f"};
    for (const std::string& c : controls) {
        // The control sits inside the web address but at the very end of the file address, so
        // trimming the end would not be enough to pass.
        for (const std::string& url : {server.url("/ok") + c + "x", "file://" + file + c}) {
            auto r = web.get(url);
            ASSERT_TRUE(finish(q, r));
            EXPECT_TRUE(r->has_error()) << url;
            EXPECT_NE(r->error().find("control characters"), std::string::npos) << r->error();
            EXPECT_TRUE(r->bytes().empty());
        }
    }
    EXPECT_EQ(server.hits("/ok"), 0);
}

TEST(CurlWeb, TheWebLibraryIsOpenedOnlyWhenAWebAddressIsFirstAsked) {
    // RTLD_NOLOAD only asks whether the library is already loaded. That state belongs to the whole
    // process, so the test means something only if no earlier one has made a web request.
    if (dlopen(kCurlLibraryFile, RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << "an earlier test in this process has opened the web library";
    HttpTestServer server;
    server.set("/t", {200, "hello"});
    MainThreadQueue q;
    CurlWeb web(q);
    auto file = web.get("file://" + std::string(PELLACOURT_ASSET_DIR) + "/crosspromo/ad/1.json");
    ASSERT_TRUE(finish(q, file));
    EXPECT_FALSE(file->has_error()) << file->error();
    // A file request has been completed by now, and neither it nor building the service may have
    // loaded the library.
    EXPECT_EQ(dlopen(kCurlLibraryFile, RTLD_NOW | RTLD_NOLOAD), nullptr);
    auto r = web.get(server.url("/t"));
    ASSERT_TRUE(finish(q, r));
    EXPECT_EQ(r->text(), "hello");
    EXPECT_NE(dlopen(kCurlLibraryFile, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// One way for the web library to be unusable. The reason is looked for both in the requests'
// errors and in the logged warning.
struct MissingWeb {
    const char* name;
    // Makes the library file the web is pointed at, in a fresh folder; each run its own path,
    // because a library is tried once per process.
    std::string (*make)(const std::filesystem::path& folder);
    const char* reason;
};

class CurlWebWithoutItsLibrary : public ::testing::TestWithParam<MissingWeb> {};

TEST_P(CurlWebWithoutItsLibrary, FailsEveryWebRequestAndStillReadsFiles) {
    test::TempDir dir;
    const std::string library = GetParam().make(dir.path);
    // An empty path means that the row could not prepare its library, which is a failure of the
    // setup.
    ASSERT_FALSE(library.empty());
    HttpTestServer server;
    server.set("/t", {200, "hello"});
    const std::string file = (dir.path / "local.txt").string();
    test::write_file(file, "local");
    LogCapture log;
    MainThreadQueue q;
    // The second round builds a new service on the same path: its requests must fail with the same
    // reason, although the warning is not logged again.
    for (int round = 0; round < 2; ++round) {
        CurlWeb web(q, {}, library);
        auto first = web.get(server.url("/t"));
        auto second = web.get(server.url("/t"), WebAnswerKind::Image);
        auto local = web.get("file://" + file);
        for (auto* r : {&first, &second, &local}) ASSERT_TRUE(finish(q, *r));
        for (auto* r : {&first, &second}) {
            EXPECT_TRUE((*r)->has_error());
            EXPECT_EQ((*r)->status(), 0);
            EXPECT_TRUE((*r)->bytes().empty());
            EXPECT_NE((*r)->error().find("No web"), std::string::npos) << (*r)->error();
            EXPECT_NE((*r)->error().find(GetParam().reason), std::string::npos) << (*r)->error();
        }
        EXPECT_EQ(local->text(), "local") << local->error();
    }
    EXPECT_EQ(server.hits("/t"), 0);
    // Said once, with the file and the reason, however many services and requests ask.
    EXPECT_EQ(log.count(LogLevel::Warning, library), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, GetParam().reason), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, CurlWebWithoutItsLibrary,
    ::testing::Values(MissingWeb{"Missing",
                                 [](const std::filesystem::path& d) {
                                     // Only names a path in the fresh folder and creates nothing
                                     // there, so the load fails for want of a file.
                                     return (d / "libno-such-web.so.4").string();
                                 },
                                 "cannot load"},
                      MissingWeb{"NotALibrary",
                                 [](const std::filesystem::path& d) {
                                     // Here the file exists but its content is not a shared
                                     // object, so the loader refuses it.
                                     test::write_file(d / "libtext.so.4", "not a library");
                                     return (d / "libtext.so.4").string();
                                 },
                                 "cannot load"},
                      // A real library, loaded already, that has none of the web's functions.
                      MissingWeb{"WithoutTheWebFunctions",
                                 [](const std::filesystem::path& d) {
                                     Dl_info info{};
                                     // dlsym finds puts among the loaded libraries and dladdr
                                     // turns its address into the path of the file that holds it.
                                     // If that fails, the empty result stops the test at its
                                     // assertion.
                                     if (!dladdr(dlsym(RTLD_DEFAULT, "puts"), &info) || !info.dli_fname)
                                         return std::string();
                                     // The link gives the C library a path of its own in this
                                     // run's folder, so loading succeeds and the failure comes
                                     // from the function lookup.
                                     std::filesystem::create_symlink(info.dli_fname, d / "libc-alias.so");
                                     return (d / "libc-alias.so").string();
                                 },
                                 "lacks curl_global_init"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
