// The window system's picture reader behind the fetched pictures: a body is decoded with QImage
// (any format Qt reads) and written again as PNG.
#pragma once

#include "platform/fetch/PictureRecoder.h"

namespace ui {

class TQtPictureRecoder : public platform::fetch::IPictureRecoder
{
public:
    bool RecodePng(std::string_view bytes, std::string &png) override;
};

//! Registers a TQtPictureRecoder for the process while it lives (the program's start).
class TQtPictureRecoderRegistration
{
public:
    TQtPictureRecoderRegistration();
    ~TQtPictureRecoderRegistration();
    TQtPictureRecoderRegistration(const TQtPictureRecoderRegistration &) = delete;
    TQtPictureRecoderRegistration &operator=(const TQtPictureRecoderRegistration &) = delete;
};

} // namespace ui
