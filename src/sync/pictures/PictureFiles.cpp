#include "sync/pictures/PictureFiles.h"

#include "core/Logging.h"

#include <cctype>
#include <system_error>

namespace synch::pictures {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxImageIdLength = 64;

fs::path NormalAbsolute(const fs::path &path)
{
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored);
    return (absolute.empty() ? path : absolute).lexically_normal();
}

} // namespace

const std::vector<std::string> &PictureExtensions()
{
    static const std::vector<std::string> extensions = {".jpg", ".jpeg", ".png", ".gif", ".bmp"};
    return extensions;
}

std::string PictureExtension(std::string_view type)
{
    std::string lower = type.substr(0, 1) == "." ? std::string(type) : "." + std::string(type);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string &extension : PictureExtensions())
        if (lower == extension)
            return extension;
    return {};
}

std::string ItemPictureName(int itemNum, std::string_view type)
{
    const std::string extension = PictureExtension(type);
    if (itemNum < 0 || extension.empty())
        return {};
    return std::to_string(itemNum) + extension;
}

std::string SystemImageName(std::string_view id, std::string_view type)
{
    const std::string extension = PictureExtension(type);
    if (id.empty() || id.size() > kMaxImageIdLength || extension.empty())
        return {};
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return {};
    return std::string(id) + extension;
}

bool LiesInFolder(const fs::path &folder, const fs::path &path)
{
    const fs::path base = NormalAbsolute(folder / "");
    const fs::path file = NormalAbsolute(path);
    return file.has_filename() && file.parent_path() / "" == base;
}

bool RemoveInFolder(const fs::path &folder, const fs::path &path)
{
    if (!LiesInFolder(folder, path)) {
        core::LogError("拒绝删除文件夹以外的文件：" + path.string());
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status))
        return true;
    if (fs::is_directory(status) || !fs::remove(path, error) || error) {
        core::LogError("无法删除文件：" + path.string() + " " + error.message());
        return false;
    }
    return true;
}

} // namespace synch::pictures
