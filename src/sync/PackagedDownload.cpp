// The packaged master-data download: the day's large sets (items, branch prices, book
// resources) as one packed file from the central services' cloud storage, unpacked into the
// day's package folder and saved set by set. It never fails the download: any failure answers
// false and the sets are then fetched one by one.
#include "sync/LocalRetailDataProcess.h"

#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sync.h"
#include "services/json/sync/SynchBasicJson.h"
#include "services/retail/RetailPosRpcService.h"
#include "platform/fetch/Archive.h"
#include "platform/fetch/Fetch.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace synch {

namespace {

namespace fs = std::filesystem;

//! The sets a package holds, in the order they are saved.
const char *const kPackageSets[] = {"商品项目", "分店分类属性", "帐套资源"};
//! The progress of the package's first set, before its step of 5.
constexpr int kPackageProgress = 70;

//! A set the package's files add up to: the first file's list, with the lists of the later
//! files of the same set appended (items and branch prices come in parts).
template <class TArray>
struct TJoinedList
{
    TArray *(model::TSynchBasic::*Peek)() const;
    std::unique_ptr<TArray> (model::TSynchBasic::*Set)(std::unique_ptr<TArray>);

    //! Appends the file's list to the set's; false when the file held none.
    bool Join(model::TSynchBasic &into, model::TSynchBasic &from, bool first) const
    {
        TArray *list = (from.*Peek)();
        if (first) {
            (into.*Set)((from.*Set)(nullptr));
            return true;
        }
        if (!list)
            return false;
        TArray *target = (into.*Peek)();
        if (!target) {
            (into.*Set)((from.*Set)(nullptr));
            return true;
        }
        for (int i = 0; i < list->Count(); ++i)
            target->Add(list->ReleaseItem(i));
        return true;
    }
};

constexpr TJoinedList<model::TPosItemArray> kItems{&model::TSynchBasic::PeekPosItemList,
                                                   &model::TSynchBasic::SetPosItemList};
constexpr TJoinedList<model::TStoreMatrixArray> kPrices{&model::TSynchBasic::PeekStoreMatrixs,
                                                        &model::TSynchBasic::SetStoreMatrixs};

//! The file belongs to the set: its name holds the set's name; the book resources' file is
//! named for them alone (with or without an extension).
bool BelongsTo(const std::string &file, const std::string &set)
{
    if (set == "帐套资源")
        return file == set || fs::path(file).stem().string() == set;
    return file.find(set) != std::string::npos;
}

} // namespace

std::filesystem::path TLocalRetailDataProcess::PackageFolder() const
{
    const fs::path &dir = m_host.Till().ProgramDir;
    if (dir.empty())
        return {};
    return dir / "Datas" / core::FormatDateTime("yyyymmdd", m_host.Clock().Now());
}

std::vector<std::string> TLocalRetailDataProcess::PackageFiles() const
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(PackageFolder(), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool TLocalRetailDataProcess::DownloadAndUnpackOss(const std::string &url)
{
    const fs::path folder = PackageFolder();
    if (folder.empty()) {
        core::LogError("未设置程序目录，无法下载oss文件");
        return false;
    }
    fs::path packed = folder;
    packed += ".zip";
    std::error_code error;
    if (!fs::exists(packed, error)) {
        fs::create_directories(folder.parent_path(), error);
        if (error) {
            core::LogError("无法创建目录：" + folder.parent_path().string() + " " + error.message());
            return false;
        }
        if (!Remote([&] { return platform::fetch::FetchFileOrLog(url, packed); }))
            return false;
    }
    std::string failure;
    // A package refused by the bounds loses nothing: the sets are then fetched one by one.
    if (platform::fetch::UnpackArchive(packed, folder, platform::fetch::TArchiveEntries::JsonOnly, failure,
                                       platform::fetch::FetchedPackageLimits()))
        return true;
    core::LogError("解压oss文件失败：" + failure);
    // a broken file would refuse every later try of the day: the next one downloads it again
    fs::remove(packed, error);
    return false;
}

std::unique_ptr<model::TSynchBasic>
TLocalRetailDataProcess::LoadPackageSynchBasic(const std::vector<std::string> &files,
                                               const std::string &name)
{
    std::unique_ptr<model::TSynchBasic> basic;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (!BelongsTo(*file, name))
            continue;
        auto sets = services::json::TSynchBasicJson::FromJsonFile(PackageFolder() / *file);
        if (sets->Count() == 0)
            continue;
        model::TSynchBasic &first = *sets->GetItems(0);
        const bool isFirst = !basic;
        if (isFirst)
            basic = NewSynchBasic(name);
        if (name == "商品项目") {
            kItems.Join(*basic, first, isFirst);
            core::LogInfo("商品信息：" + std::to_string(basic->GetPosItemList()->Count()));
        } else if (name == "分店分类属性") {
            kPrices.Join(*basic, first, isFirst);
            core::LogInfo("分店分类信息：" + std::to_string(basic->GetStoreMatrixs()->Count()));
        } else {
            basic->SetBookResouseList(first.SetBookResouseList(nullptr));
            break;
        }
    }
    return basic;
}

bool TLocalRetailDataProcess::ApplyOssPackage(const std::string &url)
{
    core::LogInfo("url:" + url);
    if (!DownloadAndUnpackOss(url)) {
        core::LogInfo("下载oss文件失败");
        return false;
    }
    try {
        const std::vector<std::string> files = PackageFiles();
        core::LogInfo("开始解析oss文件");
        // the download skips the items and prices after a package (and the book resources
        // of the tenants that name theirs): the package counts only when it held them
        std::vector<std::string> missing;
        int p = kPackageProgress;
        for (const char *set : kPackageSets) {
            const std::string name = set;
            core::LogInfo("开始解析：" + name);
            auto basic = LoadPackageSynchBasic(files, name);
            if (!basic) {
                if (name != "帐套资源"
                    || m_host.TenantLists().Contains(config::tenantlist::NamedBookResourceTenants,
                                                     m_host.Till().BookCode))
                    missing.push_back(name);
                continue;
            }
            core::LogInfo("完成解析：" + name);
            p += 5;
            m_host.Progress(p, "正在备份" + name);
            core::LogInfo("开始处理：" + name);
            SaveSynchBasic(*basic);
            core::LogInfo("完成处理：" + name);
            m_host.PumpMessages();
        }
        if (files.empty()) {
            core::LogError("未找到本地oss文件，走正常数据同步流程");
            return false;
        }
        if (!missing.empty()) {
            std::string names;
            for (const std::string &name : missing)
                names += (names.empty() ? "" : ",") + name;
            core::LogError("oss文件缺少数据项[" + names + "]，走正常数据同步流程");
            return false;
        }
        core::LogInfo("完成解析oss文件");
        return true;
    } catch (const std::exception &error) {
        core::LogError(std::string("解析Oss错误： ") + error.what());
    }
    return false;
}

bool TLocalRetailDataProcess::DownloadOssPackage()
{
    m_host.Progress(40, "正在下载基础资料...");
    try {
        core::LogInfo("开始下载云端oss数据Url");
        std::string url;
        Remote([&] { m_services.Retail->FindSynchLogOssUrl(m_host.Till().BookCode, url); });
        core::LogInfo(core::Format("完成下载云端oss数据Url，返回数据[%s]", url));
        if (url.empty())
            return false;
        core::LogInfo("开始解析Oss数据");
        if (!ApplyOssPackage(url)) {
            core::LogInfo("解析oss文件失败， 走正常数据同步流程");
            return false;
        }
        const fs::path folder = PackageFolder();
        core::LogInfo("删除文件处理：" + folder.string());
        std::error_code error;
        fs::remove_all(folder, error);
        core::LogInfo("完成文件处理：" + folder.string());
        core::LogInfo("完成解析Oss数据");
        return true;
    } catch (const std::exception &error) {
        core::LogError(std::string("下载oss数据错误：") + error.what());
    } catch (...) {
        core::LogError("下载oss数据错误");
    }
    return false;
}

} // namespace synch
