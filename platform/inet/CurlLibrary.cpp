#include "inet/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace plat {
namespace {

// The soname of the libcurl the headers describe (libcurl4-openssl-dev).
constexpr char kCurlLibrary[] = "libcurl.so.4";

CurlLibrary gCurl;
bool gLoaded = false;

template <class F>
bool Bind(void *handle, const char *name, F *out) {
    *out = reinterpret_cast<F>(dlsym(handle, name));
    return *out != nullptr;
}

bool LoadOnce() {
    // Kept for the life of the process: handles may live to its end.
    void *handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    CurlLibrary &c = gCurl;
    const bool all =
        Bind(handle, "curl_global_init", &c.global_init) && Bind(handle, "curl_easy_init", &c.easy_init) &&
        Bind(handle, "curl_easy_cleanup", &c.easy_cleanup) && Bind(handle, "curl_easy_setopt", &c.easy_setopt) &&
        Bind(handle, "curl_easy_getinfo", &c.easy_getinfo) && Bind(handle, "curl_easy_pause", &c.easy_pause) &&
        Bind(handle, "curl_easy_strerror", &c.easy_strerror) && Bind(handle, "curl_multi_init", &c.multi_init) &&
        Bind(handle, "curl_multi_cleanup", &c.multi_cleanup) &&
        Bind(handle, "curl_multi_add_handle", &c.multi_add_handle) &&
        Bind(handle, "curl_multi_remove_handle", &c.multi_remove_handle) &&
        Bind(handle, "curl_multi_perform", &c.multi_perform) && Bind(handle, "curl_multi_poll", &c.multi_poll) &&
        Bind(handle, "curl_multi_wakeup", &c.multi_wakeup) &&
        Bind(handle, "curl_multi_info_read", &c.multi_info_read) &&
        Bind(handle, "curl_multi_strerror", &c.multi_strerror) && Bind(handle, "curl_slist_append", &c.slist_append) &&
        Bind(handle, "curl_slist_free_all", &c.slist_free_all);
    return all && c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary *LoadCurl() {
    static std::once_flag once;
    std::call_once(once, [] { gLoaded = LoadOnce(); });
    return gLoaded ? &gCurl : nullptr;
}

const CurlLibrary &Curl() { return gCurl; }

}  // namespace plat
