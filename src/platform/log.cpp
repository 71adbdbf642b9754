/*
 * Sends log messages to one current sink, held in g_sink, where null stands for stderr. LogCapture
 * and LogCounter put themselves in that place when built and restore the one before when
 * destroyed, so nested ones must go in reverse order of creation. While one is installed the
 * earlier sink gets nothing from log_write; with echo_ set, messages also go to stderr.
 */
#include "platform/log.hpp"

#include <atomic>
#include <cstdio>

namespace pc {
namespace {

class StderrSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override {
        std::lock_guard lock(mutex_);
        fmt::print(stderr, "[{}] {}\n", level_name(level), message);
    }

private:
    std::mutex mutex_;
};

StderrSink& stderr_sink() {
    // Built on first use, so logging works even from the constructors of other static objects.
    static StderrSink sink;
    return sink;
}

std::atomic<LogSink*> g_sink{nullptr};
std::atomic<bool> g_trace{false};

LogSink& current_sink() {
    LogSink* s = g_sink.load();
    return s ? *s : stderr_sink();
}

}  // namespace

std::string_view level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return "trace";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void log_write(LogLevel level, std::string_view message) { current_sink().write(level, message); }

void set_trace_enabled(bool on) { g_trace = on; }
bool trace_enabled() { return g_trace; }

LogCapture::LogCapture() : previous_(g_sink.exchange(this)) {}

LogCapture::~LogCapture() { g_sink.store(previous_); }

void LogCapture::write(LogLevel level, std::string_view message) {
    {
        // The lock ends before the echo, so a slow write to stderr does not hold up readers of
        // lines_.
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(message)});
    }
    if (echo_) stderr_sink().write(level, message);
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

int LogCapture::count(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts lines, not hits: a line holding the needle twice adds 1, and an empty needle matches
    // every line.
    for (const auto& l : lines_) n += l.text.find(needle) != std::string::npos;
    return n;
}

int LogCapture::count(LogLevel level, std::string_view needle) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) n += l.level == level && l.text.find(needle) != std::string::npos;
    return n;
}

LogCounter::LogCounter(std::vector<std::string> texts) {
    for (auto& t : texts) counts_.emplace_back(std::move(t), 0);
    // Installed after counts_ is filled, as other threads may log through it from then on.
    previous_ = g_sink.exchange(this);
}

LogCounter::~LogCounter() { g_sink.store(previous_); }

void LogCounter::write(LogLevel level, std::string_view message) {
    {
        std::lock_guard lock(mutex_);
        for (auto& [text, n] : counts_) n += message.find(text) != std::string_view::npos;
    }
    if (echo_) stderr_sink().write(level, message);
}

int LogCounter::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // The text must equal one given to the constructor; any other gives 0.
    for (const auto& [t, n] : counts_)
        if (t == text) return n;
    return 0;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace pc
