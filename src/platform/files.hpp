#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

struct FileEntry {
    std::string path;
    std::int64_t last_write_ticks = 0;  // universal time, ticks of the wall clock
};

// The application's files: the persistent data folder and the operations on it. Times are
// ticks of the wall clock in universal time, so ages do not jump when the local offset does.
class Files {
public:
    virtual ~Files() = default;

    // Folder for files the game keeps across launches; empty when there is none.
    [[nodiscard]] virtual std::string persistent_data_path() const = 0;
    [[nodiscard]] virtual bool exists(const std::string& path) const = 0;
    // Creates or replaces the file as a whole: written beside it first, then renamed over it.
    [[nodiscard]] virtual bool write_all_bytes(const std::string& path,
                                               const std::vector<std::uint8_t>& bytes,
                                               std::string* error = nullptr) = 0;
    virtual bool remove(const std::string& path) = 0;
    [[nodiscard]] virtual bool set_last_write_ticks(const std::string& path, std::int64_t ticks,
                                                    std::string* error = nullptr) = 0;
    [[nodiscard]] virtual std::optional<std::int64_t> last_write_ticks(const std::string& path) const = 0;
    // Regular files directly in `folder`, not in its sub-folders.
    [[nodiscard]] virtual std::vector<FileEntry> list_files(const std::string& folder) const = 0;
};

// Files on the local disk, the persistent folder at `data_dir`/files (created when missing).
class LocalFiles final : public Files {
public:
    explicit LocalFiles(std::string data_dir);

    [[nodiscard]] std::string persistent_data_path() const override { return persistent_; }
    [[nodiscard]] bool exists(const std::string& path) const override;
    [[nodiscard]] bool write_all_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                       std::string* error = nullptr) override;
    bool remove(const std::string& path) override;
    [[nodiscard]] bool set_last_write_ticks(const std::string& path, std::int64_t ticks,
                                            std::string* error = nullptr) override;
    [[nodiscard]] std::optional<std::int64_t> last_write_ticks(const std::string& path) const override;
    [[nodiscard]] std::vector<FileEntry> list_files(const std::string& folder) const override;

private:
    std::string persistent_;
};

// $XDG_DATA_HOME/pellacourt, else ~/.local/share/pellacourt; empty when neither is known.
[[nodiscard]] std::string default_data_dir();

}  // namespace pc
