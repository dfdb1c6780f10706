/*
 * Decodes picture files and in-memory bytes through QImageReader into shared stills, and gives the
 * QImage back to painting code. A failed read raises core::Exception with Qt's reason, so a
 * returned still holds a non-null image.
 */
#include "devices/second_screen/views/QtStillPictures.h"

#include "core/Exception.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>

namespace devices::second_screen {

TStillPtr TQtStillDecoder::Decode(const std::filesystem::path &file, std::string_view format)
{
    QImageReader reader(QString::fromStdString(file.string()),
                        QByteArray(format.data(), static_cast<qsizetype>(format.size())));
    QImage image = reader.read(); // a GIF gives its first frame
    if (image.isNull())
        throw core::Exception(reader.errorString().toStdString());
    return std::make_shared<TQtStillPicture>(std::move(image));
}

TStillPtr TQtStillDecoder::DecodeData(const std::string &bytes, std::string_view format)
{
    // The buffer reads from data without owning it, so data is declared first and outlives both
    // buffer and reader.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, QByteArray(format.data(), static_cast<qsizetype>(format.size())));
    QImage image = reader.read();
    if (image.isNull())
        throw core::Exception(reader.errorString().toStdString());
    return std::make_shared<TQtStillPicture>(std::move(image));
}

const QImage *QtImageOf(const TStillPicture *picture)
{
    // A null picture casts to null as well, so callers can pass an empty still.
    const auto *qt = dynamic_cast<const TQtStillPicture *>(picture);
    return qt ? &qt->Image() : nullptr;
}

} // namespace devices::second_screen
