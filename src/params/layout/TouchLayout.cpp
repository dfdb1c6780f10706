/*
 * Builds, completes and caches the touch layout of the sale screen. A loaded layout passes through
 * CompleteTouchFormStyle, which keeps it or takes the default, lays the PosConfig.xml values over
 * it, fills empty bars and rewrites the main bar's action names, in that order. The getters hand
 * out shared pointers to const, so readers share one finished object. Which main bar is shown is
 * decided afterwards, between this till's layout and the one of branch 99. Two further functions
 * serve saving: one decides whether a layout also goes to the central server, the other packs it
 * for the transfer.
 */
#include "params/layout/TouchLayout.h"

#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "model/organisation.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/layout/ActionSequences.h"
#include "params/layout/TilePictures.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

namespace params {
namespace {

// Used both to load the central layout and to recognise a till that stands at head office.
constexpr int kHeadOfficeBranch = 99;
// A head-office bar saved after this day is no longer handed to the branches: they keep
// their own bar from then on.
constexpr const char *kLastSharedMainBarDay = "20181022";

// One row of the tables given to MakeGrid, filled by position: {4, 45, false, "优惠金额"} is the
// column with index 4, 45 wide and hidden at first.
struct Column
{
    int index;
    int width;
    bool visible;
    const char *name;
};

// Fills the column list inside the new grid, so the columns leave with it. Each column gets
// ColHideEnable, whether it starts visible or hidden.
std::unique_ptr<model::TGridCustomSetting> MakeGrid(std::initializer_list<Column> columns)
{
    auto grid = std::make_unique<model::TGridCustomSetting>();
    grid->GridName = "default";
    model::TColumnCustomSettingArray *list = grid->GetColSettings();
    for (const Column &c : columns) {
        model::TColumnCustomSetting *col = list->Add();
        col->ColIndex = c.index;
        col->ColWidth = c.width;
        col->ColVisable = c.visible;
        col->ColName = c.name;
        col->ColHideEnable = true;
    }
    return grid;
}

// The match is exact and the first hit counts. Null entries are passed over but still take up an
// index, so the result can go straight to GetItems or Delete; -1 means no such action.
int IndexOfAction(const model::TActionSequenceArray &bar, std::string_view name)
{
    for (int i = 0; i < bar.Count(); ++i) {
        const model::TActionSequence *action = bar.GetItems(i);
        if (action && action->ActionName == name)
            return i;
    }
    return -1;
}

// Changes one entry at most and does nothing when the name is absent. It does not look whether the
// bar already holds the new name; FoldIntoPaidMember is the variant that does.
void RenameFirst(model::TActionSequenceArray &bar, std::string_view from, const char *to)
{
    const int i = IndexOfAction(bar, from);
    if (i >= 0)
        bar.GetItems(i)->ActionName = to;
}

void DeleteFirst(model::TActionSequenceArray &bar, std::string_view name)
{
    const int i = IndexOfAction(bar, name);
    if (i >= 0)
        bar.Delete(i);
}

// Renamed to "付费会员" while the bar has none of that name; otherwise it would be a second
// button for the same action, so it goes.
void FoldIntoPaidMember(model::TActionSequenceArray &bar, std::string_view name)
{
    const int i = IndexOfAction(bar, name);
    if (i < 0)
        return;
    if (IndexOfAction(bar, "付费会员") < 0)
        bar.GetItems(i)->ActionName = "付费会员";
    else
        bar.Delete(i);
}

// A bar that was never set and one without entries count the same, so both get the default.
bool IsEmpty(const model::TActionSequenceArray *bar)
{
    return !bar || bar->Count() == 0;
}

// The section's system type decides for the whole configuration: without a matching section the
// button lists of PosConfig.xml are ignored as well. With one, the sizes and switches are copied
// whatever they hold, zero included.
void OverrideFromPosConfig(model::TTouchFormStyle &layout,
                           const config::TRetailPosConfig &posConfig,
                           std::string_view posSystemType)
{
    const auto &section = posConfig.TouchFormStyleXml;
    if (!section || section->POSSystemType != posSystemType)
        return;
    layout.ActionPageIndex = section->ActionPageIndex;
    layout.CategoryWidth = section->CategoryWidth;
    layout.CategorySize = section->CategorySize;
    layout.PosItemWidth = section->PosItemWidth;
    layout.PositemSize = section->PositemSize;
    layout.PosItemHeigh = section->PosItemHeigh;
    layout.CategoryHeigh = section->CategoryHeigh;
    layout.ShowStandardPrice = section->ShowStandardPrice;
    layout.UserJinPrice = section->UserJinPrice;
    layout.OrderJin = section->OrderJin;
    layout.OrderDetailWidth = section->OrderDetailWidth;
    layout.OrderFruitWidth = section->OrderFruitWidth;

    // A list that is absent or empty leaves the layout's bar alone; a filled one replaces the
    // entire bar, nothing is merged.
    auto replace = [](const std::optional<config::TActionSequenceList> &mine, auto set) {
        if (mine && !mine->empty())
            set(ActionSequencesFromList(*mine));
    };
    replace(posConfig.ActionSequenceList,
            [&](auto list) { layout.SetActionSequenceList(std::move(list)); });
    replace(posConfig.DetailActionSequenceList,
            [&](auto list) { layout.SetDetailActionSequenceList(std::move(list)); });
    replace(posConfig.InputActionSequenceList,
            [&](auto list) { layout.SetInputActionSequenceList(std::move(list)); });
    replace(posConfig.CardActionSequenceList,
            [&](auto list) { layout.SetCardActionSequenceList(std::move(list)); });
}

// Leaves posConfig null. GetLayout sets it, because the plain pointer needs an owner that outlives
// this function.
TouchLayoutCompletion CompletionForSession(ISessionState &session, bool headOffice)
{
    TouchLayoutCompletion how;
    how.posSystemType = session.PosSystemType();
    how.screenWidth = session.ScreenWidth();
    how.orderJin = session.TenantLists().Contains(config::tenantlist::OrderJin, session.BookCode());
    how.icCardByNumber =
        session.TenantLists().Contains(config::tenantlist::IcCardByNumber, session.BookCode());
    how.mainBarOnly = headOffice;
    return how;
}

// The key and headOffice must belong together, since the cache knows the layout by the key alone:
// a head-office layout stored under the till's key would be served as the till's own. The lambda
// does the loading and completing, so what is cached is already complete.
std::shared_ptr<const model::TTouchFormStyle> GetLayout(const char *key, bool headOffice)
{
    ISessionState &session = Session();
    return cache::GetSingle<model::TTouchFormStyleArray, model::TTouchFormStyle>(
        session.Cache(), key, [&] {
            IParamSources &sources = session.Sources();
            auto stored = sources.RetailParamService()->LoadTouchFormStyle(
                session.BookCode(), headOffice ? kHeadOfficeBranch : session.BranchNum());
            TouchLayoutCompletion how = CompletionForSession(session, headOffice);
            // Declared outside the if so that it keeps the configuration alive until
            // CompleteTouchFormStyle has returned; how.posConfig does not own it.
            std::shared_ptr<const config::TRetailPosConfig> posConfig;
            if (!headOffice) {
                posConfig = session.PosConfig();
                how.posConfig = posConfig.get();
            }
            return CompleteTouchFormStyle(std::move(stored), how);
        });
}

// The result points at the bar but shares ownership of the whole layout, so the bar stays valid
// while a caller holds it, even after the cache has dropped the layout. The layout must not be
// null.
std::shared_ptr<const model::TActionSequenceArray>
MainBarOf(std::shared_ptr<const model::TTouchFormStyle> layout)
{
    // Read before the return statement, where the layout is moved from and can no longer be asked
    // for its bar.
    const model::TActionSequenceArray *bar = layout->PeekActionSequenceList();
    return std::shared_ptr<const model::TActionSequenceArray>(std::move(layout), bar);
}

} // namespace

// The order matters because later steps work on names that earlier ones gave. "优享会员续卡" first
// becomes "会员续费" and then "付费会员"; "优享会员发卡" becomes "会员注册" and is deleted near the end. A bar with
// one "会员续费" and one "会员升级" ends with a single "付费会员": the first is renamed, the second finds the
// name taken and goes.
void ApplyMemberCentreNames(model::TActionSequenceArray &mainBar)
{
    RenameFirst(mainBar, "会员卡", "会员录入");
    RenameFirst(mainBar, "优享会员", "会员录入");
    RenameFirst(mainBar, "优享会员发卡", "会员注册");
    RenameFirst(mainBar, "优享会员续卡", "会员续费");
    RenameFirst(mainBar, "会员绑定", "绑定储值卡");
    RenameFirst(mainBar, "修改卡信息", "修改会员信息");
    FoldIntoPaidMember(mainBar, "会员续费");
    FoldIntoPaidMember(mainBar, "会员升级");
    DeleteFirst(mainBar, "会员注册");
    DeleteFirst(mainBar, "激活电子卡");
}

std::unique_ptr<model::TTouchFormStyle>
CompleteTouchFormStyle(std::unique_ptr<model::TTouchFormStyle> stored,
                       const TouchLayoutCompletion &how)
{
    std::unique_ptr<model::TTouchFormStyle> layout = std::move(stored);
    // A stored layout with an empty system type fits any till and is kept. When the types differ,
    // nothing of the stored layout survives, its bars included.
    if (!layout || (!layout->POSSystemType.empty() && layout->POSSystemType != how.posSystemType))
        layout = NewDefaultTouchFormStyle(how.screenWidth, how.posSystemType, how.orderJin);

    // Comes before the work on the bars, so that a main bar from PosConfig.xml gets its action
    // names rewritten like a stored one.
    if (!how.mainBarOnly && how.posConfig)
        OverrideFromPosConfig(*layout, *how.posConfig, how.posSystemType);

    if (IsEmpty(layout->PeekActionSequenceList()))
        layout->SetActionSequenceList(GetDefaultActionSequences());
    // The detail bar gets no default and may stay empty. In the head-office layout the input and
    // card bars stay as they were loaded.
    if (!how.mainBarOnly) {
        if (IsEmpty(layout->PeekInputActionSequenceList()))
            layout->SetInputActionSequenceList(GetDefaultInputActionSequences());
        if (IsEmpty(layout->PeekCardActionSequenceList()))
            layout->SetCardActionSequenceList(GetDefaultCardActionSequences(how.icCardByNumber));
    }

    // Works on the layout's own bar, in place. A default bar set just above goes through the same
    // steps, so it too loses "客户订单" and gets the member-centre names.
    model::TActionSequenceArray &mainBar = *layout->GetActionSequenceList();
    DeleteFirst(mainBar, "客户订单");
    ApplyMemberCentreNames(mainBar);
    return layout;
}

std::unique_ptr<model::TTouchFormStyle> NewDefaultTouchFormStyle()
{
    const ISessionState &session = Session();
    return NewDefaultTouchFormStyle(
        session.ScreenWidth(),
        session.PosSystemType(),
        session.TenantLists().Contains(config::tenantlist::OrderJin, session.BookCode()));
}

// Sets values for wide screens first, then lets the narrower ranges overwrite some. A width of
// 1024 gives tiles of 80 by 71 and an order detail width of 325; 800 gives 73 by 57 and 300. From
// 1100 on the first values stand: 80 by 75, width 0 and no grid settings.
std::unique_ptr<model::TTouchFormStyle>
NewDefaultTouchFormStyle(int screenWidth, const std::string &posSystemType, bool orderJin)
{
    auto layout = std::make_unique<model::TTouchFormStyle>();
    // The string is built from the view with its length, so zero bytes inside the bitmap do not
    // cut it short.
    layout->GetCategoryImage()->SetBytes(std::string(CategoryTilePicture()));
    layout->CategoryImageType = ".bmp";
    layout->GetPosItemImage()->SetBytes(std::string(PosItemTilePicture()));
    layout->PosItemImageType = ".bmp";

    layout->CategoryBackground = "clWindow";
    layout->PosItemBackground = "clWindow";
    layout->OrderEvenButtonColor = "clSkyBlue";
    layout->DetailButtonColor = "clSkyBlue";
    layout->CardButtonColor = "clSkyBlue";
    layout->NumberButtonColor = "clSkyBlue";
    layout->OrderOddButtonColor = "clMoneyGreen";
    layout->CategoryColor = "clRed";
    layout->PosItemColor = "clBlack";

    layout->CategoryWidth = 80;
    layout->CategoryHeigh = 75;
    layout->CategorySize = 9;
    layout->PosItemWidth = 80;
    layout->PosItemHeigh = 75;
    layout->PositemSize = 9;
    layout->ActionPageIndex = 0;
    layout->OrderDetailWidth = 0;
    layout->ShowPosOrderInfo = false;
    layout->ShowStandardPrice = true;
    layout->UserJinPrice = true;
    layout->OrderJin = orderJin;
    layout->POSSystemType = posSystemType;

    // This range alone also sets up the calculation grid, whose column indexes start at 0; those
    // of the order detail grid start at 1.
    if (screenWidth < 900) {
        layout->OrderDetailWidth = 300;
        layout->CategoryWidth = layout->PosItemWidth = 73;
        layout->CategoryHeigh = layout->PosItemHeigh = 57;
        layout->SetCalcGridSetting(MakeGrid({{0, 80, true, "重量（千克）"},
                                             {1, 80, true, "单价（元/千克）"},
                                             {2, 80, true, "总价（元）"}}));
        layout->SetOrderDetailGridSetting(MakeGrid({{1, 60, true, "商品项目"},
                                                    {2, 45, true, "数量"},
                                                    {3, 45, true, "单价"},
                                                    {4, 45, false, "优惠金额"},
                                                    {5, 45, true, "小计金额"}}));
    } else if (screenWidth < 1100) {
        layout->OrderDetailWidth = 325;
        layout->CategoryWidth = layout->PosItemWidth = 80;
        layout->CategoryHeigh = layout->PosItemHeigh = 71;
        layout->SetOrderDetailGridSetting(MakeGrid({{1, 79, true, "商品项目"},
                                                    {2, 43, true, "数量"},
                                                    {3, 50, true, "单价"},
                                                    {4, 45, false, "优惠金额"},
                                                    {5, 50, true, "小计金额"}}));
    }
    return layout;
}

std::shared_ptr<const model::TTouchFormStyle> GetTouchFormStyle()
{
    return GetLayout(cachekey::TouchFormStyle, false);
}

std::shared_ptr<const model::TTouchFormStyle> GetCenterTouchFormStyle()
{
    return GetLayout(cachekey::CenterTouchFormStyle, true);
}

std::shared_ptr<const model::TActionSequenceArray> GetMainActionSequence()
{
    ISessionState &session = Session();
    auto own = GetTouchFormStyle();
    // At head office the till's own layout is already that of branch 99, so the central one is not
    // fetched.
    if (session.BranchNum() == kHeadOfficeBranch)
        return MainBarOf(std::move(own));
    auto center = GetCenterTouchFormStyle();
    // Equal save times keep the till's own bar. The day is compared as text, which works because
    // yyyymmdd has a fixed width with the year first: "20181022" still passes, "20181023" does
    // not.
    if (center->ConfigDate > own->ConfigDate &&
        core::FormatDateTime("yyyymmdd", center->ConfigDate) <= kLastSharedMainBarDay)
        return MainBarOf(std::move(center));
    return MainBarOf(std::move(own));
}

// The branch list is read last, after the other conditions have passed. Missing cached lists or a
// missing branch list count as no.
bool LayoutGoesToCentre(ISessionState &session)
{
    if (session.TenantLists().Contains(config::tenantlist::TenantsNoCentralLayoutSave, session.BookCode())
        || session.BranchNum() != kHeadOfficeBranch || !session.IsOnline())
        return false;
    TCachedLists *lists = session.CachedLists();
    if (!lists)
        return false;
    const auto branches = lists->GetCacheBranchListALL();
    return branches && branches->Count() >= 2;
}

// The layout is turned into XML here, so later changes to style do not reach the resource.
std::unique_ptr<model::TBranchResource> CentralLayoutResource(const std::string &bookCode, int branchNum,
                                                             const model::TTouchFormStyle &style)
{
    auto resource = std::make_unique<model::TBranchResource>();
    resource->SystemBookCode = bookCode;
    resource->BranchNum = branchNum;
    resource->BranchResourceName = "触摸屏界面布局";
    resource->BranchResourceParam = paramdocs::TTouchFormStyleXMLSerializable::Serialize(style);
    return resource;
}

} // namespace params
