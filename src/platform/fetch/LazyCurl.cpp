// The HTTP client library's functions the till calls, defined here and passed on to libcurl,
// which is opened at the first of them instead of being linked. Linked, libcurl and the two
// dozen libraries it needs (TLS, Kerberos, LDAP, SSH, IDN, ...) were mapped, relocated and
// initialised before main on every start, though the start to the login makes no request. The
// callers keep libcurl's own interface (curl/curl.h) and need not know.
//
// The library is started (its global init) when it is opened, once for the process.
// Without the library every call fails as libcurl's do when it cannot start: no handle from
// an init, CURLE_FAILED_INIT from a transfer or an option; the reason is logged once.
#include "platform/LazyLibrary.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

struct TCurlLibrary
{
    //! Opened, the library is started once for the process: its callers never start it.
    TCurlLibrary() { this->curl_global_init(CURL_GLOBAL_DEFAULT); }

    platform::TLazyLibrary Library{"libcurl.so.4"};
    TILL_LAZY_FUNCTION(curl_global_init);
    TILL_LAZY_FUNCTION(curl_easy_init);
    TILL_LAZY_FUNCTION(curl_easy_cleanup);
    TILL_LAZY_FUNCTION(curl_easy_reset);
    TILL_LAZY_FUNCTION(curl_easy_perform);
    TILL_LAZY_FUNCTION(curl_easy_setopt);
    TILL_LAZY_FUNCTION(curl_easy_getinfo);
    TILL_LAZY_FUNCTION(curl_easy_strerror);
    TILL_LAZY_FUNCTION(curl_slist_append);
    TILL_LAZY_FUNCTION(curl_slist_free_all);
    TILL_LAZY_FUNCTION(curl_multi_init);
    TILL_LAZY_FUNCTION(curl_multi_cleanup);
    TILL_LAZY_FUNCTION(curl_multi_add_handle);
    TILL_LAZY_FUNCTION(curl_multi_remove_handle);
    TILL_LAZY_FUNCTION(curl_multi_perform);
    TILL_LAZY_FUNCTION(curl_multi_poll);
    TILL_LAZY_FUNCTION(curl_multi_info_read);
    TILL_LAZY_FUNCTION(curl_share_init);
    TILL_LAZY_FUNCTION(curl_share_cleanup);
    TILL_LAZY_FUNCTION(curl_share_setopt);
};

//! The library, opened at the first call from any thread; null when it or one of its
//! functions cannot be had.
constexpr auto &Curl = platform::LazyTableOrNull<TCurlLibrary>;

// The one argument after the option, read as libcurl reads it: its type follows from the
// option's number (curl/curl.h, CURLOPTTYPE_*).
CURLcode SetOption(const TCurlLibrary &curl, CURL *handle, CURLoption option, va_list args)
{
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return curl.curl_easy_setopt(handle, option, va_arg(args, long));
    if (option < CURLOPTTYPE_OFF_T)
        return curl.curl_easy_setopt(handle, option, va_arg(args, void *));
    if (option < CURLOPTTYPE_BLOB)
        return curl.curl_easy_setopt(handle, option, va_arg(args, curl_off_t));
    return curl.curl_easy_setopt(handle, option, va_arg(args, void *));
}

} // namespace

// The names in parentheses: curl/curl.h makes three of them macros in C++.

CURLcode curl_global_init(long flags)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_global_init(flags) : CURLE_FAILED_INIT;
}

CURL *curl_easy_init()
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_easy_init() : nullptr;
}

void curl_easy_cleanup(CURL *handle)
{
    if (const TCurlLibrary *curl = Curl())
        curl->curl_easy_cleanup(handle);
}

void curl_easy_reset(CURL *handle)
{
    if (const TCurlLibrary *curl = Curl())
        curl->curl_easy_reset(handle);
}

CURLcode curl_easy_perform(CURL *handle)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_easy_perform(handle) : CURLE_FAILED_INIT;
}

CURLcode(curl_easy_setopt)(CURL *handle, CURLoption option, ...)
{
    const TCurlLibrary *curl = Curl();
    if (!curl)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    const CURLcode code = SetOption(*curl, handle, option, args);
    va_end(args);
    return code;
}

CURLcode(curl_easy_getinfo)(CURL *handle, CURLINFO info, ...)
{
    const TCurlLibrary *curl = Curl();
    if (!curl)
        return CURLE_FAILED_INIT;
    // every kind of information is answered through a pointer
    va_list args;
    va_start(args, info);
    void *answer = va_arg(args, void *);
    va_end(args);
    return curl->curl_easy_getinfo(handle, info, answer);
}

const char *curl_easy_strerror(CURLcode code)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_easy_strerror(code) : "libcurl.so.4 cannot be loaded";
}

curl_slist *curl_slist_append(curl_slist *list, const char *text)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist *list)
{
    if (const TCurlLibrary *curl = Curl())
        curl->curl_slist_free_all(list);
}

CURLM *curl_multi_init()
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM *multi)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM *multi, CURL *handle)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *handle)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM *multi, int *running)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode
curl_multi_poll(CURLM *multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int *ready)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMsg *curl_multi_info_read(CURLM *multi, int *left)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_multi_info_read(multi, left) : nullptr;
}

CURLSH *curl_share_init()
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_share_init() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH *share)
{
    const TCurlLibrary *curl = Curl();
    return curl ? curl->curl_share_cleanup(share) : CURLSHE_INVALID;
}

CURLSHcode(curl_share_setopt)(CURLSH *share, CURLSHoption option, ...)
{
    const TCurlLibrary *curl = Curl();
    if (!curl)
        return CURLSHE_INVALID;
    // what to share and what not is an int, the lock functions and their data pointers
    va_list args;
    va_start(args, option);
    CURLSHcode code = CURLSHE_BAD_OPTION;
    switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
        code = curl->curl_share_setopt(share, option, va_arg(args, int));
        break;
    default:
        code = curl->curl_share_setopt(share, option, va_arg(args, void *));
        break;
    }
    va_end(args);
    return code;
}
