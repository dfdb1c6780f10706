/*
 * Keeps one process-wide recoder behind a mutex and turns a fetched body into PNG bytes with it,
 * or checks only the signature when none is set.
 */
#include "platform/fetch/PictureRecoder.h"

#include <mutex>

namespace platform::fetch {

namespace {

std::mutex &RecoderLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IPictureRecoder> &RecoderSlot()
{
    static std::shared_ptr<IPictureRecoder> recoder;
    return recoder;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

} // namespace

void SetPictureRecoder(std::shared_ptr<IPictureRecoder> recoder)
{
    const std::lock_guard<std::mutex> guard(RecoderLock());
    RecoderSlot() = std::move(recoder);
}

// The returned copy keeps the recoder alive through a decode, even when another thread replaces it
// meanwhile.
std::shared_ptr<IPictureRecoder> PictureRecoder()
{
    const std::lock_guard<std::mutex> guard(RecoderLock());
    return RecoderSlot();
}

bool PngToWrite(std::string_view body, std::string &png)
{
    if (const auto recoder = PictureRecoder())
        return recoder->RecodePng(body, png);
    if (body.substr(0, kPngSignature.size()) != kPngSignature)
        return false;
    png.assign(body);
    return true;
}

} // namespace platform::fetch
