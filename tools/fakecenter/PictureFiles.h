// The picture files of the tenant's image service, on a loopback server of their own: every
// picture a download may meet, and the answers it must survive.
//  - "/pictures/<name>": the picture's bytes ("picture <name>"), whatever query follows;
//  - "/missing/<name>": 404;
//  - "/fullonly/<name>": 404 when a query asks for a resized picture, else the bytes;
//  - "/stall/<name>": headers and a few bytes, then nothing until the server is released or
//    stopped (a reader with a read time-out gives up first);
//  - RefusedUrl: an address where nothing listens.
// Every request is recorded with its query, in order.
#pragma once

#include "fakecenter/FakeCenter.h"

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace fakecenter {

//! An answer of a few bytes, then nothing until `released` is ready: a stalled transfer that a
//! reader with a read time-out gives up on, and that ends when its server stops.
void StallAnswer(httplib::Response &res, std::shared_future<void> released);

class PictureFiles
{
public:
    //! Serves at once on a free loopback port.
    PictureFiles();
    //! Releases the stalled answers and stops.
    ~PictureFiles();
    PictureFiles(const PictureFiles &) = delete;
    PictureFiles &operator=(const PictureFiles &) = delete;

    //! "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string &path) const;
    //! The address of a picture of that name.
    std::string PictureUrl(const std::string &name) const { return Url("/pictures/" + name); }
    //! The bytes "/pictures/<name>" serves.
    static std::string PictureBytes(const std::string &name) { return "picture " + name; }

    //! The requests so far, each its path and, after "?", its query.
    std::vector<std::string> Requests() const;
    //! How many requests asked for the path (any query).
    int RequestsOf(const std::string &path) const;

    //! An address on a port where nothing listens (a server that has stopped).
    static std::string RefusedUrl(const std::string &path = "/pictures/refused.jpg");

private:
    void Record(const std::string &request);

    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
    FakeCenter m_center;
};

} // namespace fakecenter
