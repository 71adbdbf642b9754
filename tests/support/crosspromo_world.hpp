#pragma once

#include "backends/curl/curl_web.hpp"
#include "backends/desktop/desktop_java_bridge.hpp"
#include "platform/files.hpp"
#include "platform/wall_clock.hpp"
#include "support/http_test_server.hpp"
#include "support/test_world.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc::test {

// A wall clock the test sets.
class ManualWallClock final : public WallClock {
public:
    std::int64_t now = 638'000'000'000'000'000;  // a day in 2022
    [[nodiscard]] std::int64_t now_local_ticks() const override { return now; }
    [[nodiscard]] std::int64_t now_utc_ticks() const override { return now; }
};

// A test world with the real web service (libcurl), the real files service on a fresh
// temporary data folder, a settable wall clock, the desktop package bridge and a loopback
// HTTP server. Static state of the cross-promotion classes is reset on both ends.
class CrossPromoWorld {
public:
    explicit CrossPromoWorld(std::string installed_packages = "", WebLimits limits = {});
    CrossPromoWorld(const CrossPromoWorld&) = delete;
    CrossPromoWorld& operator=(const CrossPromoWorld&) = delete;
    ~CrossPromoWorld();

    TestWorld w;
    HttpTestServer server;
    std::string data_dir;
    LocalFiles files;
    ManualWallClock clock;
    CurlWeb web;
    DesktopJavaBridge bridge;

    // Steps frames (sleeping a little between them, so that the worker can answer) until
    // `done` holds; false if 10 s of wall time pass first.
    bool run_until(const std::function<bool()>& done, double frame_dt = 1.0 / 60.0);
    [[nodiscard]] std::string cache_path(const std::string& name) const {
        return files.persistent_data_path() + "/" + name;
    }
    [[nodiscard]] std::vector<std::string> cache_names() const;
};

// Bytes of a banner shipped under assets/crosspromo/ad/.
[[nodiscard]] std::string sample_banner(int n);
// Colour of the pixel at (10, 10) as 0xRRGGBB; -1 for an empty image.
[[nodiscard]] int pixel_colour(const Texture* t);

void reset_crosspromo_statics();

}  // namespace pc::test
