#include "backends/stb/icon_files.hpp"

#include "backends/stb/image_file.hpp"

namespace pc {

TexturePtr IconFiles::picture(std::string_view name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    // A name is a file's stem, never a path: nothing outside the folder is read.
    TexturePtr t;
    const bool plain = !name.empty() && name.find_first_of("/\\.") == std::string_view::npos;
    if (plain && !folder_.empty()) {
        std::error_code ec;
        const std::filesystem::path file = folder_ / (std::string(name) + ".png");
        if (std::filesystem::exists(file, ec)) t = load_image(file.string());
    }
    // Shared by every object that shows it and read by none once a renderer has its copy.
    if (t) t->upload_only = true;
    loaded_.emplace(std::string(name), t);
    return t;
}

}  // namespace pc
