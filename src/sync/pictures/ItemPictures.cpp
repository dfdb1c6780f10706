// The item pictures of the sale screen: the files of "POSImages" beside the program, fetched
// again for the local picture list and then for the pictures the sync server reports as
// changed since the mark kept in the book resource "分店商品图片".
#include "sync/LocalSyncDataProcess.h"

#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemCache.h"
#include "platform/fetch/UrlDownloads.h"
#include "services/organisation.h"
#include "services/positem.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/PagedDownload.h"
#include "sync/pictures/PictureFiles.h"

#include <exception>
#include <filesystem>

namespace synch {

namespace {

namespace fs = std::filesystem;

constexpr const char *kItemPictureMark = "分店商品图片";
constexpr const char *kItemPictureFolder = "POSImages";
//! The image service's query for a picture fitted into 140 x 110.
constexpr const char *kItemPictureResize = "?x-oss-process=image/resize,m_lfit,limit_1,h_110,w_140";

std::string ItemPictureTime(core::TDateTime time)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", time);
}

//! The file of the record's picture in the folder; empty (with one WARN line naming the
//! record) when its number or type cannot name a file.
fs::path ItemPictureFile(const fs::path &folder, const model::TPosImage &image)
{
    const std::string name = pictures::ItemPictureName(image.ItemNum, image.PosImageType);
    if (name.empty()) {
        core::LogWarn(core::Format("商品图片[商品%d, 类型%s]的文件名无效，跳过", image.ItemNum,
                                   image.PosImageType));
        return {};
    }
    const fs::path file = folder / name;
    if (!pictures::LiesInFolder(folder, file)) {
        core::LogWarn(core::Format("商品图片[商品%d]的文件不在图片文件夹内，跳过", image.ItemNum));
        return {};
    }
    return file;
}

//! The item's files of every picture extension.
void RemoveItemPictureFiles(const fs::path &folder, int itemNum)
{
    for (const std::string &extension : pictures::PictureExtensions())
        pictures::RemoveInFolder(folder, folder / (std::to_string(itemNum) + extension));
}

//! Only pictures of loose items and of items without a standard barcode are shown: a packaged
//! item's picture comes with its barcode elsewhere.
bool ShowsItemPicture(const model::TPosItem &item)
{
    return item.ItemWeightFlag || !params::HasStandardBarcode(item);
}

} // namespace

std::unique_ptr<model::TPosImageArray> TLocalSyncDataProcess::FetchPosImagePage(core::TDateTime since)
{
    core::LogInfo("开始RPC下载商品图片");
    const TSyncTill &till = m_host.Till();
    return Remote(
        [&] {
            return m_services.Synch->DownloadPOSImage(till.BookCode, till.BranchNum, till.MachineId, since,
                                                      GetActiveUserCode());
        },
        "完成RPC下载商品图片");
}

bool TLocalSyncDataProcess::DownloadItemPictures()
{
    const TSyncTill &till = m_host.Till();
    // one connection for every picture of the run, closed when the run ends
    platform::fetch::TFetchClient client;
    client.Options = m_pictureOptions;
    bool ok = true;
    try {
        if (till.ProgramDir.empty())
            throw core::Exception("程序目录未知，无法保存商品图片");
        const std::shared_ptr<services::IBookResourceService> resources =
            localdb::NewLocalService<services::IBookResourceService>();
        std::unique_ptr<model::TBookResource> mark = resources->Read(till.BookCode, kItemPictureMark);
        core::TDateTime since = core::IncDay(m_host.Clock().Now(), -30);
        if (!mark) {
            mark = std::make_unique<model::TBookResource>();
            mark->BookCode = till.BookCode;
            mark->BookResourceName = kItemPictureMark;
            mark->BookResourceParam = core::DateTimeToIsoStr(since);
            resources->Save(mark.get());
        } else {
            // an unreadable mark asks the last 30 days again instead of stopping every run or
            // asking every picture there is
            core::TDateTime stored;
            try {
                stored = core::IsoStrToDateTime(mark->BookResourceParam);
            } catch (const std::exception &) {
            }
            if (stored.Value() > 0)
                since = stored;
            else
                core::LogWarn("商品图片下载时间无效[" + mark->BookResourceParam + "]，从30天前开始下载");
        }
        const fs::path folder = till.ProgramDir / kItemPictureFolder;
        fs::create_directories(folder);
        const std::shared_ptr<services::IPOSItemService> items =
            localdb::NewLocalService<services::IPOSItemService>();

        const std::unique_ptr<model::TPosImageArray> local = items->FindValidPosImage(till.BookCode);
        const int localCount = local ? local->Count() : 0;
        core::LogInfo(core::Format("开始下载本地商品图片%d数据", localCount));
        for (int i = 0; i < localCount; ++i) {
            const model::TPosImage *image = local->GetItems(i);
            if (!image || image->PosImageUrl.empty())
                continue;
            const fs::path file = ItemPictureFile(folder, *image);
            if (file.empty())
                continue;
            pictures::RemoveInFolder(folder, file);
            const std::string type = file.extension().string();
            if (platform::fetch::UrlToFile(client, i, image->PosImageUrl + kItemPictureResize, file, type) > 0)
                items->UpdateAndDeleteItem(till.BookCode, image->ItemNum, type);
        }
        core::LogInfo(core::Format("完成下载本地商品图片%d数据", localCount));

        const bool thirdPartyTenant =
            m_host.TenantLists().Contains(config::tenantlist::ThirdPartyPayment, till.BookCode);
        for (int page = 1;; ++page) {
            const std::string text = core::Format("正在分批次下载商品图片数据，第%d批", page);
            core::LogInfo(text);
            Report(page, text);
            const std::unique_ptr<model::TPosImageArray> answer = FetchPosImagePage(since);
            const int count = answer ? answer->Count() : 0;
            core::LogInfo("下载商品图片数据完成" + std::to_string(count) + ";" + ItemPictureTime(since));
            if (count == 0)
                break;
            // a server that keeps answering the same pages ends at the till's page limit
            paging::CheckPageLimit(page, till.DownloadPageLimit, "DownloadPageLimit",
                                   static_cast<std::size_t>(count));
            if (count > m_pageSize && thirdPartyTenant) {
                ok = false;
                break;
            }
            const model::TPosImage *interrupted = nullptr;
            for (int i = 0; i < count && !interrupted; ++i) {
                const model::TPosImage *image = answer->GetItems(i);
                if (!image || !image->PosImageDefault)
                    continue;
                try {
                    const fs::path file = ItemPictureFile(folder, *image);
                    if (file.empty())
                        continue;
                    RemoveItemPictureFiles(folder, image->ItemNum);
                    if (image->PosImageUrl.empty()) {
                        core::LogInfo("未找到图片信息");
                        continue;
                    }
                    const std::shared_ptr<const model::TPosItem> item = m_host.FindCachedPosItem(image->ItemNum);
                    if (!item || !ShowsItemPicture(*item))
                        continue;
                    // the item keeps the type its file is named with
                    const std::string type = file.extension().string();
                    const int resized =
                        platform::fetch::UrlToFile(client, i, image->PosImageUrl + kItemPictureResize, file, type);
                    if (resized < 0) {
                        const int full = platform::fetch::UrlToFile(client, i, image->PosImageUrl, file, type);
                        if (full == platform::fetch::kUrlClientConnectionFailure) {
                            interrupted = image;
                            break;
                        }
                        // the full picture stands in until the local pass gets the small one
                        std::unique_ptr<model::TPosImage> waiting = model::CloneOf(*image);
                        waiting->PosImageType = type;
                        items->SaveOrUpdatePosImage(waiting.get());
                    }
                    if (resized == platform::fetch::kUrlClientDone)
                        items->UpdateAndDeleteItem(till.BookCode, image->ItemNum, type);
                } catch (const std::exception &error) {
                    core::LogError(std::string("下载商品图片数据错误") + error.what());
                }
            }
            if (interrupted) {
                since = core::IncSecond(interrupted->PosImageLastModdate, -5);
                mark->BookResourceParam = core::DateTimeToIsoStr(since);
                resources->Update(mark.get());
                core::LogInfo("中断图片下载, 时间戳: " + ItemPictureTime(since));
                ok = false;
                break;
            }
            core::LogInfo("完成下载商品图片数据完成" + std::to_string(count) + ";" + ItemPictureTime(since));
            if (const model::TPosImage *last = answer->GetItems(count - 1))
                since = core::IncSecond(last->PosImageLastModdate, 1);
            mark->BookResourceParam = core::DateTimeToIsoStr(since);
            resources->Update(mark.get());
        }
    } catch (const std::exception &error) {
        core::LogError(std::string("下载商品图片数据错误") + error.what());
        throw core::Exception(core::Format("下载商品图片数据错误[%s]！", error.what()));
    }
    return ok;
}

} // namespace synch
