#include "ui/ItemPictures.h"

#include "core/Logging.h"
#include "core/Pinyin.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace ui {

QPixmap StretchBitmap(const QPixmap &picture, int width, int height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return QPixmap(std::max(width, 0), std::max(height, 0));
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QPixmap> LoadPictureAsBitmap(const std::string &path)
{
    const auto dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    QImage image;
    const QString file = QString::fromStdString(path);
    if (ext == ".PNG") {
        if (!image.load(file, "PNG"))
            return std::nullopt;
    } else if (ext == ".JPG" || ext == ".JPEG") {
        if (!image.load(file, "JPEG") && !image.load(file, "BMP"))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return QPixmap::fromImage(image);
}

std::string DefaultItemPictureName(int index, int count)
{
    count = std::clamp(count, 1, 6);
    const int number = (index < 0 ? 0 : index) % count + 1;
    return (index >= 0 && index % 2 == 1 ? "PosItemTwo_" : "PosItem_") + std::to_string(number);
}

std::optional<QPixmap> ResourcePicture(const std::string &name)
{
    QPixmap picture;
    if (!picture.load(QString::fromStdString(":/pictures/" + name + ".png")))
        return std::nullopt;
    return picture;
}

void LoadPictureReaders()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // bytes no reader takes: each reader is asked whether it can, and so loaded
    QByteArray none("\0", 1);
    QBuffer buffer(&none);
    QImageReader reader(&buffer);
    static_cast<void>(reader.canRead());
}

QPixmap GetDefaultItemBitmap(int index, int width, int height, int count)
{
    static std::mutex lock;
    static std::map<std::string, QPixmap> cache;
    const std::string name = DefaultItemPictureName(index, count);
    const std::lock_guard guard(lock);
    if (const auto it = cache.find(name); it != cache.end())
        return it->second;
    const std::optional<QPixmap> picture = ResourcePicture(name);
    if (!picture) {
        core::LogError("商品图片读取错误");
        return QPixmap();
    }
    QPixmap stretched = StretchBitmap(*picture, width, height);
    cache.emplace(name, stretched);
    return stretched;
}

TButtonPictures LoadButtonPictures(const std::string &caption,
                                   std::string code,
                                   bool upFirst,
                                   int screenClassWidth,
                                   int alipayBCType,
                                   bool unionOneCodePay)
{
    TButtonPictures result;
    result.Caption = caption;
    if (code.empty()) {
        // The hold button's pictures were drawn under the code "ZSC".
        code = caption == "暂存" ? std::string("ZSC") : core::GetPinyinInitials(caption);
        if (!code.empty() && screenClassWidth < 950) {
            code = "800" + code;
            if (code == "800LSJG")
                code = "LSJG";
            else if (code == "800LJ")
                code = "LJ";
        }
    }
    if (code.empty()) {
        result.UpName = upFirst ? "Default_Z" : "Default_F";
        result.DownName = upFirst ? "Default_F" : "Default_Z";
        result.Up = ResourcePicture(result.UpName).value_or(QPixmap());
        result.Down = ResourcePicture(result.DownName).value_or(QPixmap());
        return result;
    }
    if (alipayBCType > 0) {
        if (code == "HYLR")
            code = "SLHYLR";
        else if (code == "XSJS" || code == "ZFBJS")
            code = "SLXSJS";
    }
    if (unionOneCodePay && (code == "ZFBJS" || code == "XSJS"))
        code = "YMFXSJS";
    result.UpName = code + (upFirst ? "_Z" : "_F");
    result.DownName = code + (upFirst ? "_F" : "_Z");
    if (const auto up = ResourcePicture(result.UpName)) {
        result.Up = *up;
        result.Caption = caption == "挂单" || caption == "在线订单" ? std::string(" ") : std::string();
    } else {
        result.UpName = "Default_Z";
        result.Up = ResourcePicture("Default_Z").value_or(QPixmap());
        result.Caption = code;
    }
    if (const auto down = ResourcePicture(result.DownName)) {
        result.Down = *down;
    } else {
        result.DownName = "Default_F";
        result.Down = ResourcePicture("Default_F").value_or(QPixmap());
        result.Caption = code;
    }
    return result;
}

} // namespace ui
