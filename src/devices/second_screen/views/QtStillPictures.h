// The carousel's pictures decoded by Qt: a QImage per picture, the first frame of a GIF.
#pragma once

#include "devices/second_screen/ScreenImages.h"

#include <QImage>

namespace devices::second_screen {

class TQtStillPicture final : public TStillPicture
{
public:
    explicit TQtStillPicture(QImage image)
        : m_image(std::move(image))
    {}
    int Width() const override { return m_image.width(); }
    int Height() const override { return m_image.height(); }
    const QImage &Image() const { return m_image; }

private:
    QImage m_image;
};

class TQtStillDecoder final : public IStillDecoder
{
public:
    TStillPtr Decode(const std::filesystem::path &file, std::string_view format) override;
    TStillPtr DecodeData(const std::string &bytes, std::string_view format) override;
};

//! The QImage of a picture the Qt decoder made; null for any other.
const QImage *QtImageOf(const TStillPicture *picture);

} // namespace devices::second_screen
