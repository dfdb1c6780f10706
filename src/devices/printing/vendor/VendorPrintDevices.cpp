#include "devices/printing/vendor/VendorPrintDevices.h"

#include "core/Gbk.h"
#include "core/Logging.h"
#include "platform/symbols/ZintSymbol.h"

#include <algorithm>
#include <system_error>

namespace devices {

void RequireLoaded(const TVendorLibrary &library)
{
    if (!library.Loaded())
        throw VendorPrintError(library.File(), library.File() + "不存在！");
}

std::vector<std::string> FeedLines(int count)
{
    return std::vector<std::string>(static_cast<std::size_t>(std::max(count, 0)), kVendorFeedLine);
}

std::string JoinBlock(const std::vector<std::string> &lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::filesystem::path FirstExisting(const std::filesystem::path &programDir,
                                    const std::vector<const char *> &files)
{
    std::error_code error;
    for (const char *file : files) {
        const std::filesystem::path path = programDir / file;
        if (std::filesystem::exists(path, error))
            return path;
    }
    return {};
}

std::vector<std::string> ExportVendorLines(platform::printing::IPrintableReport &report,
                                           const std::filesystem::path &programDir,
                                           const char *brand)
{
    std::vector<std::string> lines = report.ExportTextLines(programDir / "pos.txt");
    if (lines.empty())
        core::LogWarn(std::string("小票无内容, 未打印: ") + brand);
    return lines;
}

std::filesystem::path ExportVendorPicture(platform::printing::IPrintableReport &report,
                                          const std::filesystem::path &programDir,
                                          const char *brand)
{
    const std::filesystem::path path = programDir / "pos.1.bmp";
    std::error_code error;
    if (!report.ExportPicture(path) || !std::filesystem::exists(path, error)) {
        core::LogWarn(std::string("小票图片未生成, 未打印: ") + brand);
        return {};
    }
    return path;
}

bool TakeBarcodeBlock(std::vector<std::string> &lines, BarcodeSplit &split)
{
    const auto marker = std::find(lines.begin(), lines.end(), kBarcodeMarkerLine);
    if (marker == lines.end() || marker + 1 == lines.end())
        return false;
    split.block.assign(lines.begin(), marker);
    split.value = *(marker + 1);
    lines.erase(lines.begin(), marker + 2);
    return true;
}

std::filesystem::path MakeVendorBarcode(const std::filesystem::path &programDir,
                                        const std::string &gbkValue,
                                        bool logFailure)
{
    // The picture replaces the last receipt's file, or leaves none when it cannot be made.
    const std::filesystem::path path = programDir / "BARCode.bmp";
    if (!platform::symbols::MakeBarcodeBitmapFile(core::GbkToUtf8(gbkValue, core::GbkMode::Lenient),
                                                  path, logFailure))
        return {};
    return path;
}

void RemoveWorkFile(const std::filesystem::path &file)
{
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error)
        core::LogWarn("文件删除失败 " + file.string() + ": " + error.message());
}

} // namespace devices
