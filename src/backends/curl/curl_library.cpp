/*
 * Loads libcurl at run time and fills a table of its functions, once per file name.
 * CurlLibrary::open serves results from a locked cache, and load does the work on a miss: open the
 * library, look up each function, then run the global start-up. Failures are cached like
 * successes.
 */
#include "backends/curl/curl_library.hpp"

#include "platform/log.hpp"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace pc {
namespace {

// Holds either a library or an error text, never both.
struct Opened {
    std::unique_ptr<CurlLibrary> library;
    std::string error;
};

// Looks up one function as the slot's own pointer type. A name not found is appended to `missing`,
// so one error can list them all.
template <class F>
void take(void* handle, const char* name, F& slot, std::string& missing) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (slot) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
}

Opened load(const std::string& file) {
    Opened out;
    // Never closed: libcurl and its TLS library keep process-wide state once started.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = "cannot load " + file + " (" + (why ? why : "unknown reason") + ")";
        return out;
    }
    auto lib = std::make_unique<CurlLibrary>();
    std::string missing;
    take(handle, "curl_global_init", lib->global_init, missing);
    take(handle, "curl_easy_init", lib->easy_init, missing);
    take(handle, "curl_easy_setopt", lib->easy_setopt, missing);
    take(handle, "curl_easy_getinfo", lib->easy_getinfo, missing);
    take(handle, "curl_easy_strerror", lib->easy_strerror, missing);
    take(handle, "curl_easy_cleanup", lib->easy_cleanup, missing);
    take(handle, "curl_multi_init", lib->multi_init, missing);
    take(handle, "curl_multi_add_handle", lib->multi_add_handle, missing);
    take(handle, "curl_multi_remove_handle", lib->multi_remove_handle, missing);
    take(handle, "curl_multi_perform", lib->multi_perform, missing);
    take(handle, "curl_multi_info_read", lib->multi_info_read, missing);
    take(handle, "curl_multi_poll", lib->multi_poll, missing);
    take(handle, "curl_multi_wakeup", lib->multi_wakeup, missing);
    take(handle, "curl_multi_cleanup", lib->multi_cleanup, missing);
    // Closing is possible here because curl_global_init has not run yet.
    if (!missing.empty()) {
        out.error = file + " lacks " + missing;
        dlclose(handle);
        return out;
    }
    if (CURLcode code = lib->global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        out.error = file + " did not start (" + lib->easy_strerror(code) + ")";
        return out;
    }
    out.library = std::move(lib);
    return out;
}

}  // namespace

const CurlLibrary* CurlLibrary::open(const std::string& file, std::string& error) {
    // Held through load as well, so two threads asking at once cannot both start the library.
    static std::mutex mutex;
    // Map nodes do not move, so a returned pointer stays good as other files are added.
    static std::map<std::string, Opened, std::less<>> opened;
    std::lock_guard lock(mutex);
    auto it = opened.find(file);
    if (it == opened.end()) {
        it = opened.emplace(file, load(file)).first;
        if (!it->second.library)
            log_warning("web: {}; every web request fails as if offline", it->second.error);
    }
    // On success this assigns an empty text, clearing whatever the caller had there.
    error = it->second.error;
    return it->second.library.get();
}

}  // namespace pc
