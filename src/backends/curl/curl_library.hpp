#pragma once

#include <curl/curl.h>

#include <string>

namespace pc {

// The libcurl functions the web back-end calls, taken from the library when the web is first
// used: linked, the library and its thirty-odd dependencies (TLS, Kerberos, LDAP, SSH...) would
// be loaded and relocated before the first frame, long before anything goes on the web.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;

    // Opens `file` and starts it the first time it is asked for; later calls, from any thread,
    // get the same outcome without trying again. Null when the library, one of its functions or
    // its start-up is missing: `error` then says which, and one warning has been logged.
    [[nodiscard]] static const CurlLibrary* open(const std::string& file, std::string& error);
};

}  // namespace pc
