#include "devices/recognition/RecognitionHttp.h"

#include <curl/curl.h>

namespace devices::recognition {

namespace {

struct RecognitionGetBody
{
    std::string *Body;
    std::size_t Limit;
    bool TooLong = false;
};

std::size_t OnRecognitionGetBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto &sink = *static_cast<RecognitionGetBody *>(user);
    const std::size_t bytes = size * count;
    if (sink.Body->size() + bytes > sink.Limit) {
        sink.TooLong = true;
        return 0; // ends the transfer
    }
    sink.Body->append(data, bytes);
    return bytes;
}

} // namespace

TRecognitionGetReply RecognitionHttpGet(const TRecognitionGet &request)
{
    TRecognitionGetReply reply;
    CURL *h = curl_easy_init();
    if (!h) {
        reply.Error = "curl_easy_init";
        return reply;
    }
    curl_slist *headers = nullptr;
    for (const std::string &header : request.Headers)
        headers = curl_slist_append(headers, header.c_str());
    char errorBuffer[CURL_ERROR_SIZE] = {};
    RecognitionGetBody sink{&reply.Body, request.MaxBodyBytes};
    curl_easy_setopt(h, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnRecognitionGetBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.ConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.TotalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBodyBytes));
    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.Status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    if (sink.TooLong) {
        reply.Error = "reply longer than " + std::to_string(request.MaxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        reply.Error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else if (reply.Status < 200 || reply.Status >= 300) {
        reply.Error = "HTTP " + std::to_string(reply.Status);
    } else {
        reply.Ok = true;
        return reply;
    }
    reply.Body.clear();
    return reply;
}

} // namespace devices::recognition
