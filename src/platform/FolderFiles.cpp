#include "platform/FolderFiles.h"

#include "core/Exception.h"

#include <algorithm>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::vector<std::string> ListDirFiles(const fs::path &folder, std::vector<std::string> &names)
{
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        throw core::EInOutError("无法读取文件夹 " + folder.string() + "：" + ec.message());
    for (const fs::directory_entry &entry : it)
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> paths;
    names.clear();
    for (const fs::path &file : files) {
        paths.push_back(file.string());
        names.push_back(file.filename().string());
    }
    return paths;
}

} // namespace platform
