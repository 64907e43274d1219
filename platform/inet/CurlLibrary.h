#pragma once
// libcurl, loaded when the first exchange opens: linked, it and the thirty
// libraries below it (TLS, Kerberos, LDAP, SSH, ...) would be loaded and
// their symbols bound at every start of every program, most of which never
// go on the network. The functions the exchanges call, by their names
// without the "curl_" prefix.
#include <curl/curl.h>

namespace plat {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL *(*easy_init)();
    void (*easy_cleanup)(CURL *easy);
    CURLcode (*easy_setopt)(CURL *easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL *easy, CURLINFO info, ...);
    CURLcode (*easy_pause)(CURL *easy, int mask);
    const char *(*easy_strerror)(CURLcode code);
    CURLM *(*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM *multi);
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_perform)(CURLM *multi, int *running);
    CURLMcode (*multi_poll)(CURLM *multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int *ready);
    CURLMcode (*multi_wakeup)(CURLM *multi);
    CURLMsg *(*multi_info_read)(CURLM *multi, int *left);
    const char *(*multi_strerror)(CURLMcode code);
    struct curl_slist *(*slist_append)(struct curl_slist *list, const char *text);
    void (*slist_free_all)(struct curl_slist *list);
};

// The library, loaded and globally initialised once per process (any
// thread); null when it cannot be loaded or lacks a function.
const CurlLibrary *LoadCurl();
// The loaded library; only after LoadCurl gave it.
const CurlLibrary &Curl();

}  // namespace plat
