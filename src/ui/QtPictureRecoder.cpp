/*
 * Turns picture bytes into PNG through QImage, and registers that recoder with the fetch code for
 * as long as the registration object lives.
 */
#include "ui/QtPictureRecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <memory>

namespace ui {

bool TQtPictureRecoder::RecodePng(std::string_view bytes, std::string &png)
{
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<int>(bytes.size())))
        return false;
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    // Written only once decoding and encoding have both succeeded; on false the caller's string is
    // as it was.
    png.assign(out.constData(), static_cast<std::size_t>(out.size()));
    return true;
}

TQtPictureRecoderRegistration::TQtPictureRecoderRegistration()
{
    platform::fetch::SetPictureRecoder(std::make_shared<TQtPictureRecoder>());
}

TQtPictureRecoderRegistration::~TQtPictureRecoderRegistration()
{
    platform::fetch::SetPictureRecoder(nullptr);
}

} // namespace ui
