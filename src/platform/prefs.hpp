#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pc {

// The persistent key-value preference store. Each key holds one value of one type; a read
// of another type, like a read of an absent key, gives the default.
class Prefs {
public:
    using Value = std::variant<int, float, std::string>;

    virtual ~Prefs() = default;

    [[nodiscard]] virtual int get_int(std::string_view key, int fallback = 0) = 0;
    [[nodiscard]] virtual float get_float(std::string_view key, float fallback = 0.0f) = 0;
    [[nodiscard]] virtual std::string get_string(std::string_view key, std::string_view fallback = {}) = 0;
    virtual void set_int(std::string_view key, int value) = 0;
    virtual void set_float(std::string_view key, float value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    // The stored value with its type, for tools that do not know the key's type.
    [[nodiscard]] virtual std::optional<Value> get_any(std::string_view key) = 0;
    [[nodiscard]] virtual bool has_key(std::string_view key) = 0;
    virtual void delete_key(std::string_view key) = 0;
    virtual void delete_all() = 0;
    // Flushes to storage. Writes are already durable; this exists for callers that ask.
    virtual void save() = 0;
    // Writes between begin and commit reach storage together or not at all. Batches nest;
    // the outermost commit stores them.
    virtual void begin_batch() = 0;
    virtual void commit_batch() = 0;
};

// One action that writes several keys: they are stored together when it goes out of scope.
class PrefsBatch {
public:
    explicit PrefsBatch(Prefs& prefs) : prefs_(prefs) { prefs_.begin_batch(); }
    ~PrefsBatch() { prefs_.commit_batch(); }
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

private:
    Prefs& prefs_;
};

}  // namespace pc
