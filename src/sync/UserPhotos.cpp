/*
 * Rebuilds the folder of user pictures from scratch on each call: it is emptied, then filled by
 * one download per eligible user. PictureExtension decides whether an address may be used and
 * supplies the ending of the file name. A failed picture is only logged, while an exception, for
 * example from emptying the folder, stops the run and reaches the caller as a core::Exception.
 */
#include "sync/UserPhotos.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/AppUserRules.h"
#include "model/organisation.h"
#include "platform/fetch/Fetch.h"

#include <cctype>
#include <exception>
#include <string>
#include <system_error>

namespace synch {

namespace {

namespace fs = std::filesystem;

//! The part of the address after its last dot, lower-cased, when it is a picture's
//! extension; else empty (the text comes from the server and names a file here).
std::string PictureExtension(const std::string &url)
{
    // An address ending in "12.JPG" gives "jpg"; one ending in "12.jpg?x=1" gives "jpg?x=1", which
    // is not in the list, so the result is empty. The fixed list also keeps slashes and other path
    // text out of the file name.
    const std::size_t dot = url.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = url.substr(dot + 1);
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char *const pictures[] = {"jpg", "jpeg", "png", "gif", "bmp"};
    for (const char *picture : pictures)
        if (extension == picture)
            return extension;
    return {};
}

// The folder is created first because the iterator throws on a missing one. Only regular files go;
// subfolders stay.
void EmptyFolder(const fs::path &folder)
{
    fs::create_directories(folder);
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            fs::remove(entry.path());
}

} // namespace

void DownloadUserPhotos(const model::TAppUserArray &users, const std::filesystem::path &programDir)
{
    try {
        const fs::path folder = programDir / "appuserPhone";
        // Clearing first removes pictures of users who have since been deleted, and an old
        // "12.jpg" when user 12 now has a "12.png".
        EmptyFolder(folder);
        for (int i = 0; i < users.Count(); ++i) {
            const model::TAppUser &user = *users[i];
            if (user.AppUserDelTag || !model::IsAppUserActive(user) || user.OssUrl.empty())
                continue;
            const std::string extension = PictureExtension(user.OssUrl);
            if (extension.empty())
                continue;
            const fs::path file = folder / (std::to_string(user.AppUserNum) + "." + extension);
            if (!platform::fetch::FetchFileOrLog(user.OssUrl, file, platform::fetch::PictureOptions()))
                core::LogError(core::Format("%s转图片失败", user.OssUrl));
        }
    } catch (const std::exception &error) {
        core::LogError(std::string("下载用户图片数据错误") + error.what());
        throw core::Exception(core::Format("下载用户图片数据错误[%s]！", error.what()));
    }
}

} // namespace synch
