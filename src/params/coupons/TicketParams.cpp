/*
 * Finds coupon parameters in the cached list by name, code, branch or outside platform id, and
 * picks the order lines that hold platform coupons. Two walks carry the lookups: FindFirst stops
 * at the first match and lets errors through, while WalkLoggingErrors visits the whole list and
 * logs them. Platform lookups first turn the platform's name into a short code with
 * PlatformCouponCode, then compare that code and a value with a parameter's key/value maps.
 * Returned parameters share the cached list; returned order lines are plain pointers into the
 * caller's array.
 */
#include "params/coupons/TicketParams.h"

#include "model/state.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <exception>

namespace params {
namespace {

constexpr int kTicketHeadOfficeBranch = 99;
constexpr std::string_view kCardDepositCategory = "会员卡储值券";
constexpr std::string_view kItemCouponCategory = "商品券";

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool TicketListsBranch(const model::TAppliedBranchArray *branches, int branchNum)
{
    if (!branches)
        return false;
    for (int i = 0; i < branches->Count(); ++i) {
        const model::TAppliedBranch *b = branches->GetItems(i);
        if (b && b->AppliedBranchNum == branchNum)
            return true;
    }
    return false;
}

// An exception outweighs the applied list. No applied list, an empty one or an entry for branch 0
// admits every other branch: with 0 applied and 5 excepted, branch 6 passes and branch 5 does not.
bool UsableAtBranch(const model::TTicketParam &param, int branchNum)
{
    if (TicketListsBranch(param.PeekOfflineExceptionBranchIds(), branchNum))
        return false;
    const model::TAppliedBranchArray *applied = param.PeekAppliedBranchArray();
    return !applied || applied->Count() == 0 || TicketListsBranch(applied, 0) ||
           TicketListsBranch(applied, branchNum);
}

// Key and value must match within the same entry, exactly and with letter case counted.
bool MapsPair(const model::TObjectMapArray *map, std::string_view key, std::string_view value)
{
    if (!map)
        return false;
    for (int i = 0; i < map->Count(); ++i) {
        const model::TObjectMap *entry = map->GetItems(i);
        if (entry && entry->Key == key && entry->Value == value)
            return true;
    }
    return false;
}

// With several matches the earliest in list order wins; an absent list and no match both answer
// null.
TicketParamPtr FindFirst(auto &&match)
{
    auto list = GetTicketParams();
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        auto param = ShareItem(list, i);
        if (param && match(*param))
            return param;
    }
    return nullptr;
}

// Hands each cached parameter to visit in list order; an error on the way is logged after the
// prefix and ends the walk, so the caller answers with what it found so far.
void WalkLoggingErrors(const char *errorPrefix, auto &&visit)
{
    try {
        // Fetched inside the try, so a failing load is logged like a failing visit and the caller
        // simply finds nothing.
        auto list = GetTicketParams();
        for (int i = 0; list && i < list->Count(); ++i)
            if (auto param = ShareItem(list, i))
                visit(param);
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string(errorPrefix) + e.what());
    }
}

} // namespace

// The loop does not stop at a hit, so a text naming both "美团" and "抖音V2" gives "DY", the later
// table row. A name that contains no table entry gives an empty code.
std::string PlatformCouponCode(std::string_view platformName)
{
    static constexpr std::pair<std::string_view, const char *> kPlatforms[] = {
        {"口碑", "KB"}, {"美团", "MT"}, {"抖音V2", "DY"}, {"快手", "KS"}, {"支付宝", "ZFB"}};
    std::string code;
    for (const auto &[name, platform] : kPlatforms)
        if (Contains(platformName, name))
            code = platform;
    return code;
}

bool TicketParamExceptsBranch(const model::TTicketParam &param, int branchNum)
{
    return TicketListsBranch(param.PeekOfflineExceptionBranchIds(), branchNum);
}

// Looks at the applied list alone: a branch that is only in the exception list gets false here and
// true from TicketParamExceptsBranch.
bool TicketParamAppliedElsewhere(const model::TTicketParam &param, int branchNum)
{
    const model::TAppliedBranchArray *applied = param.PeekAppliedBranchArray();
    return applied && applied->Count() > 0 && !TicketListsBranch(applied, 0) && !TicketListsBranch(applied, branchNum);
}

TicketParamList GetBranchTicketParams()
{
    const int branchNum = Session().BranchNum();
    auto list = GetTicketParams();
    // Branch 99 gets every record, even those whose applied or exception list would rule it out.
    if (branchNum == kTicketHeadOfficeBranch)
        return ShareItems(list);
    return ShareItemsIf(
        list, [&](const model::TTicketParam &p) { return UsableAtBranch(p, branchNum); });
}

// No branch rule is applied, so the parameter found may be one this branch cannot use.
TicketParamPtr FindTicketParamByName(std::string_view name)
{
    return FindFirst([&](const model::TTicketParam &p) { return p.TicketName == name; });
}

TicketParamPtr FindTicketParamByCode(std::string_view code)
{
    return FindFirst([&](const model::TTicketParam &p) { return p.TicketCode == code; });
}

bool IsItemOrShoppingTicketCategory(std::string_view category)
{
    return category == kItemCouponCategory || category == "购物抵用券";
}

// Tries the narrowest match first. OrderDetailItemDepartment is passed as the platform's coupon id
// and OrderDetailMemo as the platform name, so both must be filled; the item name and then
// OrderDetailAiInfo as ticket code are fallbacks.
TicketParamPtr FindTicketParamForDetail(const model::TPosOrderDetail &line)
{
    TicketParamPtr param;
    if (!line.OrderDetailItemDepartment.empty() && !line.OrderDetailMemo.empty())
        param = FindCouponByThirdId(
            line.OrderDetailItemDepartment, line.OrderDetailItem, line.OrderDetailMemo);
    if (!param)
        param = FindTicketParamByName(line.OrderDetailItem);
    if (!param && !line.OrderDetailAiInfo.empty())
        param = FindTicketParamByCode(line.OrderDetailAiInfo);
    return param;
}

// A line must pass all the tests below to be taken. The pointers stay valid only as long as
// `lines` keeps its records.
std::vector<model::TPosOrderDetail *>
GetPlatformCouponDetails(model::TPosOrderDetailArray &lines, std::string_view onlineUnit)
{
    std::vector<model::TPosOrderDetail *> taken;
    for (int i = 0; i < lines.Count(); ++i) {
        model::TPosOrderDetail *line = lines.GetItems(i);
        if (!line || line->OrderDetailType != "消费券" || line->OrderDetailCouponState == 0)
            continue;
        const model::TState *state = line->PeekOrderDetailState();
        if (!state || state->Code != 1)
            continue;
        const std::string &memo = line->OrderDetailMemo;
        if (!Contains(memo, "快手") && !Contains(memo, "抖音V2") && !Contains(memo, "美团"))
            continue;
        if (line->OrderDetailOnlineUnit != onlineUnit)
            continue;
        // Changes the caller's line: one without a number gets its 1-based position in `lines`, so
        // index 2 stores 3. Skipped lines count towards the position too.
        if (line->OrderDetailNum == 0)
            line->OrderDetailPolicyFlag = i + 1;
        taken.push_back(line);
    }
    return taken;
}

TicketParamList FindCouponByThirdV2(std::string_view couponId,
                                    std::string_view platformName,
                                    std::string_view kind)
{
    TicketParamList found;
    const std::string platform = PlatformCouponCode(platformName);
    WalkLoggingErrors("FindCouponByThirdV2 Error：", [&](const TicketParamPtr &param) {
        // The two named kinds select exactly their own category. Any other kind, an empty one
        // included, selects everything except card deposit coupons, so item coupons come along as
        // well.
        const bool selected = kind == kCardDepositCategory || kind == kItemCouponCategory
                                  ? param->TicketCategory == kind
                                  : param->TicketCategory != kCardDepositCategory;
        const model::TObjectMapArray *map = param->PeekThirdCouponList();
        if (!selected || !map)
            return;
        for (int m = 0; m < map->Count(); ++m) {
            const model::TObjectMap *entry = map->GetItems(m);
            if (entry && entry->Key == platform && entry->Value == couponId)
                found.push_back(param);
        }
    });
    return found;
}

// Unlike FindFirst, the walk goes on after a hit, so the last match in list order wins. An empty
// ticketName accepts any name. After a logged error the match found before it is still returned.
TicketParamPtr FindCouponByThirdId(std::string_view couponId,
                                   std::string_view ticketName,
                                   std::string_view platformName)
{
    TicketParamPtr found;
    const std::string platform = PlatformCouponCode(platformName);
    WalkLoggingErrors("FindCouponByThirdId Error：", [&](const TicketParamPtr &param) {
        if ((ticketName.empty() || param->TicketName == ticketName) &&
            MapsPair(param->PeekThirdCouponList(), platform, couponId))
            found = param;
    });
    return found;
}

// A null parameter or an absent map answers false, so a lookup's result can be passed in
// unchecked.
bool IsThirdSaleCouponPaidUp(const model::TTicketParam *param, std::string_view platformName)
{
    return param && MapsPair(param->PeekThirdSaleCouponList(),
                             PlatformCouponCode(platformName),
                             "PLATFORM_PAID_UP");
}

bool IsPellowValueThirdCoupon(const model::TTicketParam *param, std::string_view platformName)
{
    return param &&
           MapsPair(param->PeekThirdValueCouponList(), PlatformCouponCode(platformName), "PELLOW");
}

// Applies the branch rules that FindTicketParamByName leaves out. Branch 99 has no exemption here,
// unlike in GetBranchTicketParams: it must pass UsableAtBranch like the others.
TicketParamPtr FindCardDepositTicketParam(std::string_view name)
{
    const int branchNum = Session().BranchNum();
    return FindFirst([&](const model::TTicketParam &p) {
        return p.TicketCategory == kCardDepositCategory && UsableAtBranch(p, branchNum) &&
               p.TicketName == name;
    });
}

} // namespace params
