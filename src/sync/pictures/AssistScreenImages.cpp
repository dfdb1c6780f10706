// The second screen's pictures: the list of the tenant's pictures and templates for this
// branch, stored in place of the old list, the files of "photo" beside the program kept in
// step with it, and the logo "LOGO.bmp".
#include "sync/pictures/AssistScreenImages.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "model/settings.h"
#include "params/session/CachedLists.h"
#include "platform/FolderFiles.h"
#include "platform/fetch/UrlDownloads.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/LocalRetailDataProcess.h"
#include "sync/pictures/PictureFiles.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>

namespace synch {

namespace {

namespace fs = std::filesystem;

using TImages = std::vector<std::unique_ptr<model::TSystemImage>>;

// The logo comes in the same list as the other pictures and is told apart by this kind alone.
constexpr const char *kLogoKind = "QR_Code_Bmp";
// With this reference type SystemImageRegion holds a branch number; with others it holds a region
// number, so the type must be checked before the number is compared.
constexpr const char *kBranchRefType = "门店";
constexpr const char *kSecondScreenTemplate = "ASSIST";
constexpr const char *kLogoFile = "LOGO.bmp";
constexpr const char *kEveryWeekDay = "1111111";
//! Pictures larger than this are asked fitted into the main screen.
constexpr int kLargestWidth = 1920;
constexpr int kLargestHeight = 1080;

//! The picture's file name; empty (with one WARN line naming the picture) when its id or type
//! cannot name a file.
std::string AssistImageName(const model::TSystemImage &image)
{
    // The same name serves to look a picture up in the folder, to decide which files stay and to
    // write the file, so all three must go through this function.
    const std::string name = pictures::SystemImageName(image.SystemImageId, image.SystemImageType);
    if (name.empty())
        core::LogWarn(core::Format("副屏图片[%s, 类型%s]的文件名无效，跳过", image.SystemImageId,
                                   image.SystemImageType));
    return name;
}

bool HasName(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

//! Whether a picture of all branches or of a region reaches this branch.
bool ReachesBranch(const model::TSystemImage &image, bool showBranchImages, const TSyncTill &till,
                   const model::TBranch *branch, const model::TBranchRegionArray *regions)
{
    // Region 0 stands for all branches and is tested first, whatever the reference type says.
    if (image.SystemImageRegion == 0)
        return true;
    if (image.SystemImageRefType == kBranchRefType)
        // a branch's own picture names a branch number, never a region
        return showBranchImages && image.SystemImageRegion == till.BranchNum;
    // Without the branch's own record its region is unknown, so a picture meant for a region is
    // left out.
    if (!branch)
        return false;
    if (image.SystemImageRegion == branch->BranchRegionNum)
        return true;
    if (!regions)
        return false;
    // A picture of a region also reaches branches in the regions below it: one for region 1 is
    // shown by a branch of region 3 when 3 lies in the tree of 1.
    const std::vector<int> reached = CollectSubRegions(*regions, image.SystemImageRegion);
    return std::find(reached.begin(), reached.end(), branch->BranchRegionNum) != reached.end();
}

// Asks the picture's server to shrink the image into the box with its proportions kept and without
// enlarging it. A screen of 1024 by 768 gives "h_768,w_1024" at the end. The text starts with "?",
// so it fits an address that has no query yet.
std::string FitQuery(int width, int height)
{
    return "?x-oss-process=image/resize,m_lfit,limit_1,h_" + std::to_string(height) + ",w_"
           + std::to_string(width);
}

} // namespace

// Gives the region numbers of the tree in the order it was collected, each number once. If two
// regions share the wanted number, the first in the list is the root.
std::vector<int> CollectSubRegions(const model::TBranchRegionArray &regions, int regionNum)
{
    model::TBranchRegion *region = nullptr;
    for (int i = 0; i < regions.Count() && !region; ++i)
        if (model::TBranchRegion *r = regions.GetItems(i); r && r->BranchRegionNum == regionNum)
            region = r;
    std::vector<model::TBranchRegion *> tree;
    params::TCachedLists::CollectRegionTree(regions, region, tree);
    std::vector<int> numbers;
    for (const model::TBranchRegion *r : tree)
        if (std::find(numbers.begin(), numbers.end(), r->BranchRegionNum) == numbers.end())
            numbers.push_back(r->BranchRegionNum);
    return numbers;
}

// Works in a fixed order: download the list, pick this branch's pictures, bring "photo" in step,
// add the template pictures, replace the stored list, and see to the logo last. A picture that
// cannot be fetched is logged and stays in the list. An exception before ReplaceAll leaves the
// stored list as it was, although files in "photo" may already have changed.
void TLocalRetailDataProcess::DownloadAssistScreenImages(bool showBranchImages)
{
    const TSyncTill &till = m_host.Till();
    try {
        // An empty directory would make "photo" a path relative to the working directory, and
        // files would be created and deleted there.
        if (till.ProgramDir.empty())
            throw core::Exception("程序目录未知，无法保存副屏图片");
        const fs::path folder = till.ProgramDir / "photo";
        fs::create_directories(folder);
        m_host.Progress(10, "正在下载辅屏图片数据");

        core::LogInfo("开始RPC下载辅屏图片");
        const std::unique_ptr<model::TSystemImageArray> downloaded = Remote([&] {
            return m_services.Synch->DownloadPOSSystemImage(till.BookCode, till.BranchNum, till.MachineId,
                                                            m_host.ActiveUserCode());
        });
        core::LogInfo("完成RPC下载辅屏图片");
        localdb::TLocalSystemImageService store;
        // The old list is read before ReplaceAll overwrites it, because the logo step at the end
        // compares against it.
        const std::unique_ptr<model::TSystemImageArray> old = store.FindByBook(till.BookCode);

        // the logo and the branch's own pictures, keeping the server's order
        std::unique_ptr<model::TSystemImage> logo;
        TImages images;
        TImages branchImages;
        const int count = downloaded ? downloaded->Count() : 0;
        // Walking backwards and inserting at the front keeps the order: from A, B, C the list
        // grows as C, then B C, then A B C. The logo is overwritten on the way, so of several the
        // first in the server's order remains.
        for (int i = count - 1; i >= 0; --i) {
            const model::TSystemImage *image = downloaded->GetItems(i);
            if (!image)
                continue;
            if (image->SystemImageKind == kLogoKind) {
                logo = model::CloneOf(*image);
                continue;
            }
            if (AssistImageName(*image).empty())
                continue;
            // A picture of this branch goes into both lists, since which list counts is only known
            // once all pictures have been seen.
            if (image->SystemImageRefType == kBranchRefType && image->SystemImageRegion == till.BranchNum)
                branchImages.insert(branchImages.begin(), model::CloneOf(*image));
            images.insert(images.begin(), model::CloneOf(*image));
        }
        // Without showBranchImages, a branch that has pictures of its own shows those alone. With
        // two of its own and three for its region, the flag off gives two and the flag on gives
        // all five. A branch with none falls back to the general and regional pictures.
        if (branchImages.empty() || showBranchImages) {
            // These two pointers keep the branch and the regions alive while the filter below
            // works on the bare pointers.
            const std::shared_ptr<const model::TBranch> branch = m_host.CurrentBranch();
            const std::shared_ptr<const model::TBranchRegionArray> regions = m_host.CachedBranchRegions();
            std::erase_if(images, [&](const std::unique_ptr<model::TSystemImage> &image) {
                return !ReachesBranch(*image, showBranchImages, till, branch.get(), regions.get());
            });
        } else {
            images = std::move(branchImages);
        }

        if (images.empty()) {
            core::LogInfo("删除所有副屏图片");
            std::vector<std::string> names;
            for (const std::string &file : platform::ListDirFiles(folder, names))
                pictures::RemoveInFolder(folder, file);
        } else {
            std::vector<std::string> present;
            const std::vector<std::string> files = platform::ListDirFiles(folder, present);
            std::set<std::string> wanted;
            for (const auto &image : images)
                wanted.insert(AssistImageName(*image));
            // The two lists run in parallel, present[i] being the name of files[i]. Files of
            // template pictures go too unless the main list names them; they are fetched again
            // further down.
            for (std::size_t i = 0; i < files.size(); ++i)
                if (!wanted.count(present[i]))
                    pictures::RemoveInFolder(folder, files[i]);
            int status = platform::fetch::kUrlFileOther;
            for (const auto &image : images) {
                const std::string name = AssistImageName(*image);
                // A file already in the folder is not fetched again, so a changed picture arrives
                // only under a new id or type. The listing was made before the removals, but
                // wanted names were not removed, so it still holds for them.
                if (HasName(present, name))
                    continue;
                // The status is that of the previous fetch. After one time-out the remaining
                // missing pictures are given up instead of each waiting for its own.
                if (status == platform::fetch::kUrlFileTimeOut) {
                    core::LogInfo("下载超时，中止下载处理");
                    break;
                }
                platform::fetch::UrlToFile(image->SystemImageUrl, image->SystemImageType, folder / name, status,
                                           m_pictureOptions);
                if (status != platform::fetch::kUrlFileDone)
                    core::LogError(core::Format("%s转图片失败", image->SystemImageUrl));
            }
        }

        core::LogInfo(" 开始RPC下载辅屏模板图片");
        const std::unique_ptr<model::TAssistScreenTemplateArray> templates =
            Remote([&] { return m_services.Retail->FindAssistScreenTemplate(till.BookCode, till.BranchNum); });
        core::LogInfo(" 完成RPC下载模板图片");
        if (templates && templates->Count() > 0) {
            core::LogInfo("副屏图片模板: " + std::to_string(templates->Count()));
            const TScreenSize screen = m_host.MainScreenSize();
            // Starts afresh, so a time-out among the pictures above does not keep the templates
            // from being tried.
            int status = platform::fetch::kUrlFileOther;
            std::vector<std::string> done;
            // Templates are taken from last to first and a picture is used once. If picture 7 is
            // in the first and the second template, its entry carries the dates and times of the
            // second.
            for (int t = templates->Count() - 1; t >= 0; --t) {
                const model::TAssistScreenTemplate *screenTemplate = templates->GetItems(t);
                if (!screenTemplate || screenTemplate->AssistScreenType != kSecondScreenTemplate)
                    continue;
                const model::TSystemImageArray *pictures = screenTemplate->PeekSystemImages();
                for (int i = 0; pictures && i < pictures->Count(); ++i) {
                    const model::TSystemImage *picture = pictures->GetItems(i);
                    if (!picture)
                        continue;
                    const std::string name = AssistImageName(*picture);
                    if (name.empty() || HasName(done, name))
                        continue;
                    std::string url = picture->SystemImageUrl;
                    // One side too large is enough. On a screen of 1366 by 768 a picture of 1600
                    // by 900 is asked for in a fitted size, while one of 1280 by 720 is fetched as
                    // it is.
                    if (picture->SystemImageWidth > kLargestWidth || picture->SystemImageHeight > kLargestHeight
                        || screen.Width < picture->SystemImageWidth || screen.Height < picture->SystemImageHeight)
                        url += FitQuery(screen.Width, screen.Height);
                    // The break leaves only this template's pictures, but the status stays, so the
                    // next template also stops at its first picture still to be fetched.
                    if (status == platform::fetch::kUrlFileTimeOut) {
                        core::LogInfo("下载超时，中止下载处理");
                        break;
                    }
                    // Unlike the pictures of the main list, these are fetched on every run, even
                    // when the folder already has the file.
                    platform::fetch::UrlToFile(url, picture->SystemImageType, folder / name, status,
                                               m_pictureOptions);
                    if (status != platform::fetch::kUrlFileDone)
                        core::LogError(core::Format("副屏模板%s转图片失败", picture->SystemImageUrl));
                    // The picture belongs to the downloaded template and is read-only here, so a
                    // copy takes on the template's period. The entry is added even after a failed
                    // fetch, and its name then keeps other templates from trying it again.
                    std::unique_ptr<model::TSystemImage> shown = model::CloneOf(*picture);
                    shown->SystemImageStartDate = screenTemplate->AssistScreenDateFrom;
                    shown->SystemImageEndDate = screenTemplate->AssistScreenDateTo;
                    shown->SystemImageStartTime = screenTemplate->AssistScreenTimeFrom;
                    shown->SystemImageEndTime = screenTemplate->AssistScreenTimeTo;
                    // A template without week days is shown on all of them.
                    shown->SystemImageWeek =
                        screenTemplate->AssistScreenWeek.empty() ? kEveryWeekDay : screenTemplate->AssistScreenWeek;
                    shown->SystemImageExceptDate = screenTemplate->AssistScreenExceptDate;
                    images.push_back(std::move(shown));
                    done.push_back(name);
                }
            }
        }

        // oldLogo says that the stored list had a logo, sameLogo that the new logo's id was
        // already stored; together they decide below whether LOGO.bmp is fetched, kept or removed.
        bool oldLogo = false;
        bool sameLogo = false;
        for (int i = 0; old && i < old->Count(); ++i)
            if (const model::TSystemImage *image = old->GetItems(i)) {
                oldLogo = oldLogo || image->SystemImageKind == kLogoKind;
                sameLogo = sameLogo || (logo && image->SystemImageId == logo->SystemImageId);
            }
        // Taken now because the logo is moved into the stored list next and its pointer is null
        // from then on.
        const bool hasLogo = logo != nullptr;
        const std::string logoUrl = hasLogo ? logo->SystemImageUrl : std::string();
        model::TSystemImageArray stored;
        for (auto &image : images)
            stored.Add(std::move(image));
        if (hasLogo)
            stored.Add(std::move(logo));
        store.ReplaceAll(stored);
        // The host is told only after the replacement, so that a reader reacting to it finds the
        // new list.
        m_host.ScreenImagesChanged();

        const fs::path logoFile = till.ProgramDir / kLogoFile;
        // a logo already stored is fetched again only when its file has gone
        if (hasLogo && (!sameLogo || !fs::exists(logoFile))) {
            // The old file goes before the fetch, so a failed download does not leave an outdated
            // logo on show. The missing file also makes the next run try again, even though the id
            // is stored by then.
            pictures::RemoveInFolder(till.ProgramDir, logoFile);
            int status = platform::fetch::kUrlFileOther;
            platform::fetch::UrlToFile(logoUrl, ".bmp", logoFile, status, m_pictureOptions);
            if (status != platform::fetch::kUrlFileDone)
                core::LogError(core::Format("%s转图片失败", logoUrl));
        } else if (!hasLogo && oldLogo && !pictures::RemoveInFolder(till.ProgramDir, logoFile)) {
            // The file is removed only when the stored list had a logo and the server sends none,
            // so a LOGO.bmp that did not come from the list is left alone.
            core::LogError("LOGO.bmp图片删除失败");
        }
        m_host.Progress(10, "下载辅屏图片数据完成");
    } catch (const std::exception &error) {
        core::LogError(std::string("下载辅屏图片数据错误") + error.what());
        throw core::Exception(core::Format("下载辅屏图片数据错误[%s]！", error.what()));
    }
}

} // namespace synch
