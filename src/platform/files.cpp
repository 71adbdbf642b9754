/*
 * Implements file access on the local disk with std::filesystem, reporting failures through return
 * values and optional error texts. File times cross the interface as 100 ns ticks, converted by
 * to_ticks and from_ticks on the way out and in. Writes go to a uniquely named temporary file that
 * is then renamed over the target.
 */
#include "platform/files.hpp"

#include "platform/log.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace pc {
namespace fs = std::filesystem;
namespace {

// Ticks (100 ns since year 1) at 1970-01-01 00:00 UTC.
constexpr std::int64_t kUnixEpochTicks = 719'162LL * 86'400LL * 10'000'000LL;

// Goes through the system clock, whose epoch is 1970: a file time one second after it has
// 1,000,000,000 ns, which adds 10,000,000 ticks to kUnixEpochTicks. Anything finer than 100 ns is
// cut off.
std::int64_t to_ticks(fs::file_time_type t) {
    auto sys = std::chrono::file_clock::to_sys(t);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
    return kUnixEpochTicks + ns / 100;
}

// File times hold nanoseconds in 64 bits: about the years 1890 to 2255 are representable.
constexpr std::int64_t kMinFileTicks = kUnixEpochTicks - 2'500'000'000LL * 10'000'000LL;
// 9,000,000,000 s is 9.0e18 ns, just under the signed 64-bit limit of about 9.22e18.
constexpr std::int64_t kMaxFileTicks = kUnixEpochTicks + 9'000'000'000LL * 10'000'000LL;

std::optional<fs::file_time_type> from_ticks(std::int64_t ticks) {
    // Must come before the multiplication by 100 below, which could overflow for ticks outside the
    // range.
    if (ticks < kMinFileTicks || ticks > kMaxFileTicks) return std::nullopt;
    std::chrono::sys_time<std::chrono::nanoseconds> sys{
        std::chrono::nanoseconds((ticks - kUnixEpochTicks) * 100)};
    return std::chrono::file_clock::from_sys(sys);
}

// The name stays in the target's folder so that the later rename does not cross file systems. The
// random suffix keeps concurrent writers of one target from sharing a temporary file.
std::string temp_name_beside(const fs::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return target.string() + ".tmp-" + std::to_string(rng());
}

void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

LocalFiles::LocalFiles(std::string data_dir) {
    // With no data folder, or one that cannot be created, persistent_ stays empty, which callers
    // read as having no place to keep files.
    if (data_dir.empty()) return;
    fs::path folder = fs::path(data_dir) / "files";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        log_error("Files: cannot create the data folder {}: {}", folder.string(), ec.message());
        return;
    }
    persistent_ = folder.string();
}

// A path that cannot be examined counts as missing, and a folder counts as existing.
bool LocalFiles::exists(const std::string& path) const {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool LocalFiles::write_all_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                 std::string* error) {
    const std::string temp = temp_name_beside(path);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        // Catches a failed open, write or flush alike, since the stream keeps its error state. The
        // target has not been touched at this point.
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            set_error(error, "cannot write " + temp);
            return false;
        }
    }
    std::error_code ec;
    // The block above has closed the stream, so the file is complete under its temporary name. If
    // the rename fails, the temporary file is removed and the error returned.
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        set_error(error, "cannot replace " + path + ": " + ec.message());
        return false;
    }
    return true;
}

// Also false when there was nothing to remove, so false does not by itself mean an error.
bool LocalFiles::remove(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

bool LocalFiles::set_last_write_ticks(const std::string& path, std::int64_t ticks, std::string* error) {
    auto when = from_ticks(ticks);
    if (!when) {
        set_error(error, "time out of range for a file");
        return false;
    }
    std::error_code ec;
    fs::last_write_time(path, *when, ec);
    if (ec) {
        set_error(error, ec.message());
        return false;
    }
    return true;
}

std::optional<std::int64_t> LocalFiles::last_write_ticks(const std::string& path) const {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return to_ticks(t);
}

std::vector<FileEntry> LocalFiles::list_files(const std::string& folder) const {
    std::vector<FileEntry> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened gives an empty list, and an error while advancing ends the
    // walk with the entries found so far. The order is whatever the file system yields.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec)) continue;
        auto t = it->last_write_time(entry_ec);
        // Skips just this entry, for example a file deleted since the folder was read.
        if (entry_ec) continue;
        out.push_back({it->path().string(), to_ticks(t)});
    }
    return out;
}

std::string default_data_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "pellacourt").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "pellacourt").string();
    return {};
}

}  // namespace pc
