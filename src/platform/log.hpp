#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class LogLevel { Trace, Info, Warning, Error };

[[nodiscard]] std::string_view level_name(LogLevel level);

// Where log lines go. The default sink writes to stderr; tests install a capture.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

void log_write(LogLevel level, std::string_view message);

// The trace channel carries the managers' private diagnostics; it is off unless --trace.
void set_trace_enabled(bool on);
[[nodiscard]] bool trace_enabled();

template <class... Args>
void log_info(fmt::format_string<Args...> f, Args&&... args) {
    log_write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void log_warning(fmt::format_string<Args...> f, Args&&... args) {
    log_write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void log_error(fmt::format_string<Args...> f, Args&&... args) {
    log_write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void log_trace(fmt::format_string<Args...> f, Args&&... args) {
    if (trace_enabled()) log_write(LogLevel::Trace, fmt::format(f, std::forward<Args>(args)...));
}

// Installs itself as the sink for its lifetime and keeps every line (thread-safe).
class LogCapture final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(LogLevel level, std::string_view message) override;

    [[nodiscard]] std::vector<Line> lines() const;
    // Lines whose text contains `needle`.
    [[nodiscard]] int count(std::string_view needle) const;
    [[nodiscard]] int count(LogLevel level, std::string_view needle) const;
    [[nodiscard]] bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear();
    // Also pass lines on to stderr (off by default to keep test output short).
    void set_echo(bool on) { echo_ = on; }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    LogSink* previous_ = nullptr;
    bool echo_ = false;
};

// Installs itself as the sink for its lifetime and counts the lines that contain each of
// the texts it watches, keeping no line: a long run's log costs no memory (thread-safe).
class LogCounter final : public LogSink {
public:
    explicit LogCounter(std::vector<std::string> texts);
    ~LogCounter() override;
    LogCounter(const LogCounter&) = delete;
    LogCounter& operator=(const LogCounter&) = delete;

    void write(LogLevel level, std::string_view message) override;
    // Lines so far that contain `text`; 0 for a text that is not watched.
    [[nodiscard]] int count(std::string_view text) const;
    // Also pass lines on to stderr.
    void set_echo(bool on) { echo_ = on; }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> counts_;
    LogSink* previous_ = nullptr;
    bool echo_ = false;
};

}  // namespace pc
