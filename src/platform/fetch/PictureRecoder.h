// The port through which a fetched PNG picture is decoded and written again: the program
// registers the window system's picture reader at start; without one the PNG signature is
// checked and the bytes are kept as they came.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform::fetch {

class IPictureRecoder
{
public:
    virtual ~IPictureRecoder() = default;
    //! The picture in `bytes` encoded again as PNG into `png`; false when it is no picture.
    virtual bool RecodePng(std::string_view bytes, std::string &png) = 0;
};

//! Makes `recoder` the process's (null: none).
void SetPictureRecoder(std::shared_ptr<IPictureRecoder> recoder);
std::shared_ptr<IPictureRecoder> PictureRecoder();

//! The PNG bytes to write for a fetched body: re-encoded by the registered recoder, or the body
//! itself when it starts with the PNG signature and no recoder is there; false: no picture.
bool PngToWrite(std::string_view body, std::string &png);

} // namespace platform::fetch
