/*
 * Turns the codes of outside platforms' item coupons into coupon rows and goods lines, redeems the
 * ticked coupons and settles them as an order with a zero cash payment. EnterCode fills the rows
 * through RunCode, ClickCheckBox adds or drops the goods lines of a row, and Settle builds the
 * order, redeems the coupons and hands over to Commit. The order and the redeemed flag outlive a
 * failed attempt, so that a repeat goes on from where the last one stopped. Close is the way back:
 * it cancels redeemed coupons and voids the stored order.
 */
#include "checkout/coupons/CouponItemRedeemModel.h"

#include "calc/OrderTotals.h"
#include "calc/coupons/CouponItemLines.h"
#include "checkout/settle/SettlementCommit.h"
#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/coupons/TicketParams.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleHelpers.h"
#include "platform/MachineIdentity.h"
#include "services/json/JsonValueForms.h"
#include "services/posorder.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <set>
#include <sstream>

namespace checkout {

namespace {

using services::json::TTicketResult;
using services::json::TrimText;

constexpr const char *kItemCoupon = "商品券";
constexpr const char *kMeituan = "美团";
constexpr const char *kKoubei = "口碑";
// The platform key, which differs from the panel caption "抖音". Show compares captions while
// RunCode and the rows compare this key, so the two texts must not be swapped.
constexpr const char *kDouyin = "抖音V2";
constexpr const char *kKuaishou = "快手";
constexpr const char *kCouponLineType = "消费券";
// Put before the name for display in RowCells only; the stored coupon name stays without it, so
// lookups by name still work.
constexpr const char *kRefusedMark = "(异常)";
// Visible panels stand at 8, 98, 188 and so on; once a position has reached 320 or more, Show
// stops moving further to the right.
constexpr int kPanelStart = 8;
constexpr int kPanelStep = 90;
constexpr int kPanelLast = 320;
// An entry of this kind with a use count gets one row for each use, see RunCode.
constexpr int kMultiUseGroupon = 3;
constexpr int kPickUpGroupon = 7;
// Amounts up to this count as zero, so a rounding remainder in a minimum spend does not refuse a
// coupon.
constexpr double kLimitTolerance = 0.001;
// Items of this type are passed over when a coupon's single item is looked for.
constexpr int kKitItemType9 = 9;

// Parts are trimmed and blank ones dropped: "A, ,B" gives A and B, and an empty text gives an
// empty list. It reads the platform list, the grade numbers and the refused codes.
std::vector<std::string> SplitCommas(const std::string &text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (!TrimText(part).empty())
            parts.push_back(TrimText(part));
    return parts;
}

bool IsExpired(core::TDateTime validDate, core::TDateTime now)
{
    // A date in 1970 stands for no date at all.
    if (validDate.Value() == 0 || core::DecodeDate(validDate).year == 1970)
        return false;
    // The last valid day counts in full: 86400000 is the number of milliseconds in a day, so a
    // coupon valid to the 10th is accepted through 23:59:59.999 of the 10th and is expired at
    // midnight.
    return now > core::DateOf(validDate) + 1 - 1.0 / 86400000.0;
}

std::string DateText(core::TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd", value);
}

//! Why a matched type cannot redeem items; empty when it can.
std::string ItemCouponRefusal(const model::TTicketParam &type)
{
    if (type.TicketCategory != kItemCoupon)
        return "只有商品券，才能商品券核销";
    // Only the item category gets this far, so the minimum spend matters just when that category
    // is itself one with a threshold.
    if (params::IsThresholdTicketCategory(type.TicketCategory) && type.TicketLimitMoney > kLimitTolerance)
        return "商品券设置最低消费金额应该为零，才能使用！";
    return {};
}

std::string Money(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

//! Moves the redemption's progress window along the commit's services and passes every point
//! on to the settlement's own observer.
class CouponRedeemProgress final : public ISettleObserver
{
public:
    CouponRedeemProgress(core::IProgress *progress, ISettleObserver *next)
        : m_progress(progress)
        , m_next(next)
    {}
    void Reached(SettlePoint point, const std::string &orderNo, const std::string &detail) override
    {
        // The upload step passes the current text again, so the bar moves to 85 while the caption
        // stays as it was.
        if (point == SettlePoint::ServiceBegun && detail == service::SendConsumeMarketTickets)
            Step(80, "正在应用营销活动");
        else if (point == SettlePoint::ServiceBegun && detail == service::StartPosOrderUpload)
            Step(85, m_text);
        else if ((point == SettlePoint::ServiceDone && detail == service::StartPosOrderUpload)
                 || point == SettlePoint::Printed)
            // The receipt follows the upload; without an upload service, with the receipt.
            Step(90, "正在打印结账小票");
        // Runs whether or not there is a window or the position moved; the progress display must
        // not swallow a point.
        if (m_next)
            m_next->Reached(point, orderNo, detail);
    }

private:
    //! Each position once, never backwards.
    void Step(int position, std::string text)
    {
        // When the finished upload has already moved the bar to 90, the later Printed point asks
        // for 90 again and is dropped here.
        if (!m_progress || position <= m_position)
            return;
        m_position = position;
        // The text comes by value because a caller passes m_text itself; with a reference the
        // string would be moved onto itself.
        m_text = std::move(text);
        m_progress->set(position, m_text);
    }

    // Neither this nor the next observer is owned, and both may be null. They must outlive this
    // object, which Commit ensures by keeping it on its stack.
    core::IProgress *m_progress;
    ISettleObserver *m_next;
    int m_position = 0;
    std::string m_text;
};

} // namespace

// The prompt is dereferenced at once, so the environment must bring one. The two hooks below get
// defaults and can then be called without a null check: without CheckOnline the till counts as
// online.
TCouponItemRedeemModel::TCouponItemRedeemModel(TCouponItemRedeemEnv env)
    : m_env(std::move(env))
    , m_prompt(*m_env.Prompt)
    , m_lines(std::make_unique<model::TPosOrderDetailArray>())
{
    if (!m_env.CheckOnline)
        m_env.CheckOnline = [] { return true; };
    if (!m_env.KuaishouAccountMode)
        m_env.KuaishouAccountMode = [] { return params::GetKuaishouPlatformType(); };
    // Each entry is the panel's name, its caption and its platform key. Show finds panels by
    // caption, clicks and function keys find them by name.
    m_panels = {{"pnlDP", "口碑", kKoubei},
                {"pnlMT", "美团", kMeituan},
                {"pnlNM", "抖音", kDouyin},
                {"pnlKS", "快手", kKuaishou},
                {"pnlZFB", "支付宝", "支付宝"}};
}

TCouponItemRedeemModel::~TCouponItemRedeemModel() = default;

void TCouponItemRedeemModel::Show()
{
    // Stays the platform when no panel gets chosen below.
    m_platform = kKoubei;
    for (TRedeemPanel &panel : m_panels)
        panel.Visible = false;
    std::vector<std::string> list = SplitCommas(m_env.ThirdPartyPlatforms);
    // These three are taken out of the configured list, so their panels stay hidden even when the
    // setting names them.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::string &p) { return p == kKoubei || p == "中国移动券" || p == "支付宝"; }),
               list.end());
    int left = kPanelStart;
    for (const std::string &caption : list)
        for (TRedeemPanel &panel : m_panels)
            if (panel.Caption == caption && !panel.Visible) {
                // Panels take their places in the order of the setting, not of m_panels. A
                // platform listed twice is placed once, because the second pass finds it visible.
                panel.Visible = true;
                panel.Left = left;
                if (left < kPanelLast)
                    left += kPanelStep;
            }
    std::string chosen;
    auto visible = [&](const std::string &caption) {
        return std::any_of(m_panels.begin(), m_panels.end(),
                           [&](const TRedeemPanel &p) { return p.Caption == caption && p.Visible; });
    };
    // The first configured platform is the fallback; the default coupon type below overrides it if
    // its panel is visible. With "美团,快手" and no default type, "抖音" is preferred but hidden, so
    // "美团" stays chosen.
    if (!list.empty() && visible(list.front()))
        chosen = list.front();
    const std::string preferred = m_env.DefaultCouponType.empty() ? "抖音" : m_env.DefaultCouponType;
    if ((preferred == kMeituan || preferred == "抖音" || preferred == kKuaishou) && visible(preferred))
        chosen = preferred;
    for (const TRedeemPanel &panel : m_panels)
        if (!chosen.empty() && panel.Caption == chosen) {
            SelectPlatform(panel.Name);
            break;
        }
    // Comes after the choice above, which compares plain captions: with the key added, "美团" would
    // read "美团(F6)" and no longer match.
    if (m_env.ShortcutsEnabled)
        for (TRedeemPanel &panel : m_panels) {
            static const std::vector<std::pair<std::string, std::string>> keys = {
                {"pnlDP", "(F5)"}, {"pnlMT", "(F6)"}, {"pnlNM", "(F7)"}, {"pnlKS", "(F8)"}};
            for (const auto &[name, key] : keys)
                if (panel.Name == name)
                    panel.Caption += key;
        }
    // Goods lines start empty with each showing; the order of an unfinished settlement is not
    // touched here.
    m_lines = std::make_unique<model::TPosOrderDetailArray>();
}

// A name that no panel has deselects them all and leaves the platform as it was. The entered code
// is cleared because it belongs to the platform it was typed for.
void TCouponItemRedeemModel::SelectPlatform(const std::string &name)
{
    for (TRedeemPanel &panel : m_panels) {
        panel.Selected = panel.Name == name;
        if (panel.Selected)
            m_platform = panel.Platform;
    }
    EditText.clear();
    if (m_platform == kMeituan || m_platform == kKoubei)
        m_tip = "【请输入或扫描电子券：】";
    else if (m_platform == kDouyin)
        m_tip = "【请扫描电子券码：】";
}

void TCouponItemRedeemModel::ClickPanel(const std::string &name)
{
    SelectPlatform(name);
}

bool TCouponItemRedeemModel::FunctionKey(int number)
{
    static const char *const names[] = {"pnlDP", "pnlMT", "pnlNM", "pnlKS"};
    if (number < 5 || number > 8)
        return false;
    // Key 5 maps to index 0 and key 8 to index 3, so the array must keep the order of the key
    // captions set in Show. The result tells the caller whether the key was used.
    SelectPlatform(names[number - 5]);
    return true;
}

// Returns nothing, which lets the void callers write the refusal and their exit as one statement.
void TCouponItemRedeemModel::Refuse(const std::string &text)
{
    m_prompt.message(text);
}

// Gives the caller its own copy of the coupon type, or null after the operator has been told. The
// platform's type id goes first; the name is tried only when there is no id or no chooser, so an
// id that leads to no type is not looked up by name again.
std::unique_ptr<model::TTicketParam> TCouponItemRedeemModel::MatchEntryType(const TTicketResult &entry,
                                                                            const std::string &name)
{
    std::unique_ptr<model::TTicketParam> type;
    if (!entry.TicketTypeId.empty() && m_env.Chooser)
        type = calc::coupons::ChooseThirdCouponParam(entry.TicketTypeId, m_platform, kItemCoupon, *m_env.Chooser,
                                                     m_env.Session ? m_env.Session->BranchNum() : 0);
    else if (const auto byName = params::FindTicketParamByName(name))
        type = model::CloneOf(*byName);
    if (!type) {
        core::LogError("coupon:" + name + "; id:" + entry.TicketTypeId);
        Refuse(core::Format("系统未设置消费券类型[%s]，请联系总部设置！", name));
    }
    return type;
}

// An empty code or a till that is offline ends without a message from here. An exception from the
// query or the checks ends in the log and an error box, so it does not reach the caller.
void TCouponItemRedeemModel::EnterCode()
{
    const std::string code = TrimText(EditText);
    if (code.empty() || !m_env.CheckOnline())
        return;
    try {
        RunCode(code);
    } catch (const std::exception &e) {
        core::LogError(std::string("电子券验证失败") + e.what());
        m_prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
    }
}

// Checks one code with its platform and replaces the rows by what the reply holds. Refusals before
// ClearAll leave the earlier rows and goods lines in place; those after it leave the list empty.
// The entered text is cleared only when the code went through.
void TCouponItemRedeemModel::RunCode(const std::string &code)
{
    if (m_platform == kKuaishou && m_env.KuaishouAccountMode() > 1)
        return Refuse("三方券码需要在小程序兑换成消费券后消费！");
    const int branch = m_env.Session ? m_env.Session->BranchNum() : 0;
    const std::string book = m_env.Session ? m_env.Session->BookCode() : std::string();
    std::unique_ptr<TTicketResult> reply = m_env.Remote->QueryTicket(book, branch, code, m_platform);
    if (!reply)
        return Refuse(core::Format("券号[%s]不存在！", code));
    reply->TicketCode = code;
    // Douyin is left out because its entries carry a status of their own, checked one by one
    // below; if none is usable, the message at the end says so.
    if (!reply->TicketStatus && m_platform != kDouyin)
        return Refuse(core::Format("券号[%s]异常[%s]，无法使用！", code, reply->TicketStatusMsg));
    const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
    if ((m_platform == kDouyin || m_platform == kMeituan || m_platform == kKuaishou)
        && IsExpired(reply->TicketValidDate, now))
        return Refuse(core::Format("券号[%s]已过有效期[%s]，无法使用！", code, DateText(reply->TicketValidDate)));
    std::string typeCode;
    // For these two the type is matched from the head of the reply, and the value and category
    // shown come from that type instead of the platform's answer.
    if (m_platform == kKoubei || m_platform == kMeituan) {
        const auto type = MatchEntryType(*reply, reply->TicketType);
        if (!type)
            return;
        if (const std::string why = ItemCouponRefusal(*type); !why.empty())
            return Refuse(why);
        reply->TicketMsg = type->TicketCategory;
        reply->TicketValue = type->TicketValue;
        typeCode = type->TicketCode;
    }
    ClearAll();

    // A reply without entries is one coupon, or for Meituan as many as its count: a count of 3
    // gives three rows that share one code. These rows start unticked, even a single one.
    if (reply->Details.empty()) {
        const int rows = m_platform == kMeituan && reply->Count > 1 ? reply->Count : 1;
        for (int i = 0; i < rows; ++i)
            m_rows.push_back({*reply, m_platform, typeCode});
        EditText.clear();
        return;
    }

    std::unique_ptr<model::TTicketParam> type;
    bool usable = false;
    for (TTicketResult &entry : reply->Details) {
        if (!entry.TicketStatus)
            continue;
        usable = true;
        // The first usable entry decides the type for the whole code, so these checks run once and
        // before any row is added. The later entries take over its name and code.
        if (!type) {
            type = MatchEntryType(entry, TrimText(entry.TicketMsg));
            if (!type)
                return;
            if (params::TicketParamExceptsBranch(*type, branch) || params::TicketParamAppliedElsewhere(*type, branch))
                return Refuse(core::Format("消费券类型[%s]总部设置不允许在当前门店使用！", type->TicketName));
            if (const std::string why = ItemCouponRefusal(*type); !why.empty())
                return Refuse(why);
            if (m_platform == kDouyin && entry.TicketStartDate.Value() != 0
                && core::DateOf(now) < core::DateOf(entry.TicketStartDate))
                return Refuse(core::Format("券号[%s]未到券有效期[%s]，无法使用！", code, DateText(entry.TicketStartDate)));
        }
        // This can turn up after earlier entries have added rows, so they are removed; the code is
        // refused as a whole.
        if (entry.GrouponType == kPickUpGroupon) {
            m_rows.clear();
            return Refuse("抖音提货券不支持商品券核销功能！");
        }
        // An entry without a code of its own goes under the entered one, and its rows then share
        // their goods lines with the others of that code.
        entry.TicketCode = entry.TicketCode.empty() ? code : entry.TicketCode;
        entry.TicketType = TrimText(type->TicketName);
        int rows = 1;
        m_remainingUses = 0;
        // A coupon with 5 uses left gives five rows, each ticked on its own, and the 5 is kept for
        // CheckedCoupons to number them.
        if (entry.GrouponType == kMultiUseGroupon && entry.TimeCount > 0) {
            rows = entry.TimeCount;
            m_remainingUses = entry.TimeCount;
        }
        for (int i = 0; i < rows; ++i)
            m_rows.push_back({entry, m_platform, type->TicketCode});
    }
    // A single coupon is ticked at once, which builds its goods lines or opens the item choice. If
    // that fails the row stays unticked.
    if (m_rows.size() == 1)
        ClickCheckBox(0, true);
    if (m_platform == kDouyin && !usable) {
        Refuse("未查询到对应消费券，请核实券状态");
        return;
    }
    EditText.clear();
}

// Finds the coupon type for a row by the platform's type id, then by name, then by the code stored
// when the row was made; null when all three fail. The result is a shared, constant object, so
// callers clone it before changing anything.
std::shared_ptr<const model::TTicketParam> TCouponItemRedeemModel::RowType(const TRedeemRow &row) const
{
    if (!row.Reply.TicketTypeId.empty())
        if (auto type = params::FindCouponByThirdId(row.Reply.TicketTypeId, row.Reply.TicketType, row.Platform))
            return type;
    if (auto type = params::FindTicketParamByName(row.Reply.TicketType))
        return type;
    if (!row.TypeCode.empty())
        return params::FindTicketParamByCode(row.TypeCode);
    return nullptr;
}

// The cells are the tick box, left blank here, then name, value and code. A row number past the
// end raises through at(). The value comes from the coupon type when the type's own value is to be
// followed, otherwise from the platform's reply, the same rule CheckedCoupons uses.
std::vector<std::string> TCouponItemRedeemModel::RowCells(std::size_t row) const
{
    const TRedeemRow &r = m_rows.at(row);
    const auto type = RowType(r);
    std::string name = type ? type->TicketName : r.Reply.TicketType;
    if (r.Refused)
        name = kRefusedMark + name;
    const double value =
        type && params::IsPellowValueThirdCoupon(type.get(), r.Platform) ? type->TicketValue : r.Reply.TicketValue;
    const bool hideCode = r.Platform == kDouyin || r.Platform == kKuaishou;
    return {"", name, Money(value), hideCode ? std::string() : r.Reply.TicketCode};
}

// Decides whether the goods line can be built without asking. Exactly one item or one grade must
// be left: one plain item beside two of type 9 counts as 1 and passes, one item plus one grade
// does not.
bool TCouponItemRedeemModel::IsSingleItemCoupon(const model::TTicketParam &coupon) const
{
    int items = 0;
    if (const model::TAppliedItemArray *applied = coupon.PeekPosItems())
        for (int i = 0; i < applied->Count(); ++i) {
            const model::TAppliedItem *entry = applied->GetItems(i);
            const auto item = entry ? params::FindCachedPosItemByNum(entry->ItemNum) : nullptr;
            // An item missing from the cache still counts, as its type is unknown;
            // BuildSingleCouponItemLine then reports that it was not found.
            if (entry && !(item && item->ItemType == kKitItemType9))
                ++items;
        }
    int grades = 0;
    // A grade counts only if it can be read, so a stale number in the list does not force the item
    // choice.
    for (const std::string &text : SplitCommas(coupon.PosItemGradeNums))
        if (m_env.ReadPosItemGrade && m_env.ReadPosItemGrade(std::strtoll(text.c_str(), nullptr, 10)))
            ++grades;
    return (items == 1 && grades == 0) || (items == 0 && grades == 1);
}

// Builds the goods line for a coupon that IsSingleItemCoupon accepted. On failure it returns null
// and puts the reason in error, which TickRow shows.
std::unique_ptr<model::TPosOrderDetailArray> TCouponItemRedeemModel::BuildSingleCouponItemLine(
    const model::TTicketParam &coupon, const std::string &code, std::string &error) const
{
    params::TPosItemPtr item;
    std::unique_ptr<model::TPosItemGrade> grade;
    if (const model::TAppliedItemArray *applied = coupon.PeekPosItems())
        for (int i = 0; i < applied->Count() && !item; ++i)
            if (const model::TAppliedItem *entry = applied->GetItems(i)) {
                auto found = params::FindCachedPosItemByNum(entry->ItemNum);
                if (found && found->ItemType != kKitItemType9)
                    item = found;
            }
    // Grades are tried only when no item was found. The first one that can be read ends the
    // search, even if its item is not in the cache.
    if (!item)
        for (const std::string &text : SplitCommas(coupon.PosItemGradeNums)) {
            grade = m_env.ReadPosItemGrade ? m_env.ReadPosItemGrade(std::strtoll(text.c_str(), nullptr, 10)) : nullptr;
            if (grade) {
                item = params::FindCachedPosItemByNum(grade->ItemNum);
                break;
            }
        }
    if (!item) {
        error = "未找到对应商品";
        return nullptr;
    }
    if (auto why = calc::coupons::CheckCouponItemSale(*item, grade.get(), true)) {
        error = *why;
        return nullptr;
    }
    // The coupon type is shared, constant data, so the code goes into a copy made for this line.
    auto withCode = model::CloneOf(coupon);
    withCode->TicketRefNo = code;
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    lines->Add(calc::coupons::BuildCouponItemLine(*withCode, *item, coupon.TicketItemOffsetAmount, grade.get()));
    return lines;
}

// Adds the goods lines of one row and returns whether the row may be ticked. A row without a known
// type, or an item choice that gives no lines, ends without a message from here.
bool TCouponItemRedeemModel::TickRow(std::size_t row)
{
    TRedeemRow &r = m_rows.at(row);
    const auto type = RowType(r);
    if (!type)
        return false;
    if (const std::string why = ItemCouponRefusal(*type); !why.empty()) {
        Refuse(why);
        return false;
    }
    const std::string &code = r.Reply.TicketCode;
    std::unique_ptr<model::TPosOrderDetailArray> lines;
    if (IsSingleItemCoupon(*type)) {
        std::string error;
        lines = BuildSingleCouponItemLine(*type, code, error);
        if (!lines) {
            EditText.clear();
            Refuse(error);
            return false;
        }
    } else {
        lines = m_env.ChooseItems ? m_env.ChooseItems(*type, code) : nullptr;
        if (!lines)
            return false;
    }
    // The lines are copied in, as m_lines owns its entries and the fetched list ends with this
    // call.
    for (int i = 0; i < lines->Count(); ++i)
        m_lines->Add(model::CloneOf(*lines->GetItems(i)));
    return true;
}

void TCouponItemRedeemModel::ClickCheckBox(std::size_t row, bool ticked)
{
    TRedeemRow &r = m_rows.at(row);
    // A repeated click with the same state must do nothing, or ticking twice would add the goods
    // twice.
    if (ticked == r.Ticked)
        return;
    if (ticked) {
        // The box follows the outcome, not the click: it stays empty when no goods lines could be
        // added.
        r.Ticked = TickRow(row);
        return;
    }
    r.Ticked = false;
    // Every line of the code goes: the rows of one code share their lines.
    const std::string code = r.Reply.TicketCode;
    auto kept = std::make_unique<model::TPosOrderDetailArray>();
    // The goods lines carry the coupon code in their lot number, the one link back to the row.
    // Settle clears it only in the order's copies, so this list can still be unticked after a
    // failed attempt.
    for (int i = 0; i < m_lines->Count(); ++i)
        if (m_lines->GetItems(i)->OrderDetailLotNumber != code)
            kept->Add(model::CloneOf(*m_lines->GetItems(i)));
    m_lines = std::move(kept);
}

std::vector<std::string> TCouponItemRedeemModel::LineCells(int index) const
{
    const model::TPosOrderDetail &line = *m_lines->GetItems(index);
    const model::TPosItem *item = line.PeekPosItem();
    const bool jin = m_env.OrderJin && item && item->ItemUnit == "公斤";
    // The amount doubles and the price halves, so the money stays the same: 1.5 at 10.00 is shown
    // as 3.000 at 5.00. Only the display changes, the line itself keeps its unit.
    const double amount = jin ? line.OrderDetailAmount * 2 : line.OrderDetailAmount;
    const double price = jin ? line.OrderDetailPrice / 2 : line.OrderDetailPrice;
    std::string quantity = line.OrderDetailAssistAmount != 0
                               ? core::Format("%.3f(%.2f)", amount, line.OrderDetailAssistAmount)
                               : core::FormatFloat("0.000", amount);
    std::string priceText = Money(price);
    const auto sale = params::GetPosSaleParam();
    if (sale && sale->ShowClientHisoryPrice && line.OrderDetailClientPrice != 0)
        priceText += "(" + Money(line.OrderDetailClientPrice) + ")";
    return {std::to_string(index + 1), params::GetOrderDetailDisplayName(line), quantity, priceText,
            Money(line.OrderDetailPaymentMoney)};
}

std::string TCouponItemRedeemModel::CountText() const
{
    double sum = 0;
    for (int i = 0; i < m_lines->Count(); ++i)
        sum += m_lines->GetItems(i)->OrderDetailAmount;
    return "数量合计：" + core::Format("%.3f", sum);
}

std::string TCouponItemRedeemModel::MoneyText() const
{
    double sum = 0;
    for (int i = 0; i < m_lines->Count(); ++i)
        sum += m_lines->GetItems(i)->OrderDetailPaymentMoney;
    return "商品合计：" + core::Format("%.2f", sum);
}

std::string TCouponItemRedeemModel::CouponSaleText() const
{
    double sum = 0;
    const auto coupons = CheckedCoupons();
    for (int i = 0; i < coupons->Count(); ++i)
        sum += coupons->GetItems(i)->TicketItemPrice;
    return "券总售价：" + core::Format("%.2f", sum);
}

// The value covered by the coupons is the goods total, so the figure is cut out of MoneyText. The
// prefix here must match the one written there byte for byte, or the number is cut at the wrong
// place.
std::string TCouponItemRedeemModel::CouponValueText() const
{
    std::string money = MoneyText();
    return "券总抵用：" + money.substr(std::string("商品合计：").size());
}

// Makes one coupon for each ticked row, ready to become an order line in Settle. A row without a
// known type still gives a coupon, with just the name and what the reply holds. The result is
// built anew on each call, so changes to it do not reach the rows.
std::unique_ptr<model::TTicketParamArray> TCouponItemRedeemModel::CheckedCoupons() const
{
    auto coupons = std::make_unique<model::TTicketParamArray>();
    int remaining = m_remainingUses;
    for (const TRedeemRow &row : m_rows) {
        if (!row.Ticked)
            continue;
        const auto type = RowType(row);
        std::unique_ptr<model::TTicketParam> param;
        if (type) {
            param = model::CloneOf(*type);
        } else {
            param = std::make_unique<model::TTicketParam>();
            param->TicketName = row.Reply.TicketType;
        }
        if (!(type && params::IsPellowValueThirdCoupon(type.get(), row.Platform)))
            param->TicketValue = row.Reply.TicketValue;
        // From here on the fields carry redemption data: the entered code, the platform, the
        // platform's type id and its order id. Settle copies them to the order line from these
        // same fields.
        param->TicketRefNo = row.Reply.TicketCode;
        param->TicketKind = row.Platform;
        param->TicketMemo = row.Reply.TicketTypeId;
        param->TicketOrderId = row.Reply.OrderId;
        if (type && params::IsThirdSaleCouponPaidUp(type.get(), row.Platform) && row.Reply.Platform != "美团到综")
            param->TicketItemPrice = row.Reply.TicketSaleValue;
        if (row.Platform == kDouyin) {
            // Holds the uses left, not days. With 5 uses and three rows ticked the coupons get 5,
            // 4 and 3; without a use count they get 0, which Settle then leaves off the line.
            param->TicketDefaultValidDay = remaining > 0 ? remaining : 0;
            --remaining;
        }
        coupons->Add(std::move(param));
    }
    return coupons;
}

// Rows and goods lines go together, since a line without its row could no longer be unticked. The
// order is kept: it may hold coupons already redeemed.
void TCouponItemRedeemModel::ClearAll()
{
    m_rows.clear();
    m_lines = std::make_unique<model::TPosOrderDetailArray>();
}

// Runs the whole settlement and returns true once the order is settled. On a repeat after full
// redemption the large block is skipped and only Commit runs; after a partial one the same order
// is used again and just the open coupons are sent.
bool TCouponItemRedeemModel::Settle()
{
    if (std::none_of(m_rows.begin(), m_rows.end(), [](const TRedeemRow &r) { return r.Ticked; })) {
        Refuse("请选择电子券！");
        return false;
    }
    m_settleEnabled = false;
    struct Enable
    {
        // Switches the button back on along every way out, exceptions included.
        bool &flag;
        ~Enable() { flag = true; }
    } enable{m_settleEnabled};

    if (!m_redeemed) {
        // Made once and kept over failed attempts, so that a repeat does not start a second order
        // while the first one holds redeemed coupons.
        if (!m_order) {
            params::ISessionState &session = *m_env.Session;
            auto order = std::make_unique<model::TPosOrder>();
            const auto user = session.ActiveUser();
            const auto sale = params::GetPosSaleParam();
            if (user && sale && sale->OperatorAsDefaultSaleman) {
                order->OrderSoldBy = user->AppUserName;
                order->EmployeeNum = user->AppUserNum;
            }
            order->StorehouseNum = m_env.StorehouseNum;
            order->OrderDate = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
            order->OrderOperator = user ? user->AppUserName : std::string();
            if (const auto shift = session.ActiveShift()) {
                order->ShiftTableNum = shift->ShiftTableNum;
                order->ShiftTableBizDay = shift->ShiftTableBizday;
            }
            order->SystemBookCode = session.BookCode();
            order->BranchNum = session.BranchNum();
            order->OrderFlag = false;
            order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
            order->OrderMachine = session.TerminalId();
            order->SetPosClient(nullptr);
            m_order = std::move(order);
        }
        auto lines = std::make_unique<model::TPosOrderDetailArray>();
        for (int i = 0; i < m_lines->Count(); ++i)
            lines->Add(model::CloneOf(*m_lines->GetItems(i)));
        // The goods are taken afresh from the current list, as ticks may have changed since the
        // last attempt. Coupon lines in state 0 are redeemed and must be carried over, or Close
        // could no longer cancel them.
        if (const model::TPosOrderDetailArray *before = m_order->PeekPosOrderDetailArray())
            for (int i = 0; i < before->Count(); ++i)
                if (before->GetItems(i)->OrderDetailType == kCouponLineType
                    && before->GetItems(i)->OrderDetailCouponState == 0)
                    lines->Add(model::CloneOf(*before->GetItems(i)));
        m_order->SetPosOrderDetailArray(std::move(lines));
        if (m_order->GetPosOrderDetailArray()->Count() == 0) {
            Refuse("券无有效商品，请重新录入！");
            return false;
        }
        // The order is stored before a coupon is redeemed, so a failure here costs nothing. If the
        // save raises, m_order keeps its old value and can be tried again.
        try {
            if (m_order->OrderNo.empty())
                m_order = m_env.Orders->SaveOrUpdate(m_order.get());
        } catch (const std::exception &e) {
            m_prompt.systemBox("错误", core::Format("支付失败：%s", e.what()), core::SystemIcon::Error);
            return false;
        }
        // A repeated attempt keeps the lines a partly failed one redeemed (their entered code is
        // their serial number): only the others are added again.
        std::multiset<std::string> redeemed;
        for (int i = 0; i < m_order->GetPosOrderDetailArray()->Count(); ++i) {
            const model::TPosOrderDetail &line = *m_order->GetPosOrderDetailArray()->GetItems(i);
            if (line.OrderDetailType == kCouponLineType && line.OrderDetailCouponState == 0)
                redeemed.insert(line.OrderDetailItemSerialNumber);
        }
        const auto coupons = CheckedCoupons();
        for (int i = 0; i < coupons->Count(); ++i) {
            const model::TTicketParam &c = *coupons->GetItems(i);
            // One entry is used up for each match, because rows can share a code: with three rows
            // of one code and one of them redeemed, the first is skipped and the other two are
            // added.
            if (const auto found = redeemed.find(c.TicketRefNo); found != redeemed.end()) {
                redeemed.erase(found);
                continue;
            }
            auto line = std::make_unique<model::TPosOrderDetail>();
            line->OrderDetailType = kCouponLineType;
            line->OrderDetailItem = c.TicketName;
            line->OrderDetailAiInfo = c.TicketCode;
            // A coupon without an amount counts as one: value 30 and amount 0 give 1 x 30 = 30 as
            // the line's money.
            line->OrderDetailAmount = c.TicketAmount > 0 ? c.TicketAmount : 1;
            line->OrderDetailPrice = line->OrderDetailStdPrice = c.TicketValue;
            line->OrderDetailMoney = line->OrderDetailPaymentMoney = line->OrderDetailAmount * c.TicketValue;
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
            // Close reads the platform back from this memo, and falls back on the ticket uuid
            // below for the code, when it cancels the redemption.
            line->OrderDetailMemo = c.TicketKind;
            line->OrderDetailTicketUuid = c.TicketRefNo;
            // On a coupon line the lot number holds the category; on a goods line it holds the
            // coupon code until the redemption is through.
            line->OrderDetailLotNumber = c.TicketCategory;
            line->OrderDetailCouponPaymentTypes = c.PaymentTypes;
            line->OrderDetailOnlinePrice = c.TicketItemPrice;
            // State 1 is a coupon still to be redeemed. State 0 would make a repeat skip the line
            // and Close try to cancel it.
            line->OrderDetailCouponState = 1;
            line->OrderDetailItemDepartment = c.TicketMemo;
            if (c.TicketKind == kKuaishou || c.TicketKind == kDouyin)
                line->OrderDetailOnlineUnit = c.TicketOrderId;
            if (c.TicketKind == kDouyin) {
                line->CouponPlatformType = "抖音";
                if (c.TicketDefaultValidDay > 0)
                    line->OrderDetailCouponNum = c.TicketDefaultValidDay;
            }
            m_order->GetPosOrderDetailArray()->Add(std::move(line));
        }
        // The totals must include the new coupon lines before the redemption works on the order.
        calc::RecalcPosOrder(*m_order, true, 0);

        std::string message;
        std::string refusedCodes;
        if (!calc::coupons::RedeemOrderCoupons(*m_order, message, refusedCodes, true, *m_env.Redemption)) {
            const std::vector<std::string> refused = SplitCommas(refusedCodes);
            for (TRedeemRow &row : m_rows)
                if (std::find(refused.begin(), refused.end(), row.Reply.TicketCode) != refused.end()) {
                    row.Refused = true;
                    // Refused rows stay ticked, so the next attempt sends them again unless the
                    // operator takes the tick away.
                    row.Ticked = true;
                }
            // The coupon lines not redeemed go again with the next attempt, built from the rows.
            auto kept = std::make_unique<model::TPosOrderDetailArray>();
            const model::TPosOrderDetailArray &all = *m_order->GetPosOrderDetailArray();
            for (int i = 0; i < all.Count(); ++i) {
                const model::TPosOrderDetail &line = *all.GetItems(i);
                if (line.OrderDetailType != kCouponLineType || line.OrderDetailCouponState == 0)
                    kept->Add(model::CloneOf(line));
            }
            m_order->SetPosOrderDetailArray(std::move(kept));
            m_prompt.message("错误原因：" + message);
            return false;
        }
        // Stored with its redeemed coupon lines before anything else can fail: a later
        // attempt only commits.
        m_redeemed = true;
        // A failed save is only logged: the coupons are already spent, so the settlement goes on
        // with the order in memory.
        try {
            m_order = m_env.Orders->SaveOrUpdate(m_order.get());
        } catch (const std::exception &e) {
            core::LogError(std::string("商品券核销支付失败：") + e.what());
        }
        // The coupons cover the goods, so the tender is cash with every amount at zero. It is
        // added inside this block, which a repeat skips, and so the order does not get a second
        // one.
        auto payment = PreparePayment();
        payment->PaymentPayBy = "现金";
        payment->PaymentRound = payment->PaymentReceive = payment->PaymentMoney = 0;
        payment->PaymentChange = payment->PaymentPaid = payment->PaymentBalance = 0;
        payment->PaymentTime = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
        payment->PaymentMachine = m_env.Session ? m_env.Session->TerminalId() : platform::MachineId();
        m_order->GetPaymentArray()->Add(std::move(payment));
        model::TPosOrderDetailArray &all = *m_order->GetPosOrderDetailArray();
        // The coupon code was needed there only to untick a row. These are the order's own copies,
        // so the lines on the screen keep theirs; coupon lines keep their category.
        for (int i = 0; i < all.Count(); ++i)
            if (all.GetItems(i)->OrderDetailType != kCouponLineType)
                all.GetItems(i)->OrderDetailLotNumber.clear();
    }
    return Commit();
}

// Settles the redeemed order and resets the model on success. On failure it returns false with
// m_order and m_redeemed unchanged, so the next Settle comes straight back here.
bool TCouponItemRedeemModel::Commit()
{
    SettleRequest request;
    request.OpenDrawer = false;
    request.ShownChange = 0;
    double received = 0;
    if (const model::TPaymentArray *payments = m_order->PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            received += payments->GetItems(i)->PaymentReceive;
    request.Received = received;
    request.AskBeforePrinting = m_env.AskBeforePrinting;
    request.Print = true;
    request.PrintFailureInWarningBox = true;
    // The commit completes the order in place: a failed one must leave the order as it was
    // before, or the next attempt would take it for settled.
    auto attempt = model::CloneOf(*m_order);
    const std::unique_ptr<core::IProgress> progress = m_prompt.progress("开始券核销", 100);
    // Declared after the window's owner and so destroyed before it: the window is closed on every
    // way out while it still exists.
    struct CloseProgress
    {
        core::IProgress *window;
        ~CloseProgress()
        {
            if (window)
                window->close();
        }
    } closeProgress{progress.get()};
    // A copy, because the observer put in below lives only as long as this call and must not stay
    // behind in the shared parts. The old observer is handed on before it is replaced; otherwise
    // the new one would call itself without end.
    SettlementParts parts = *m_env.CommitParts;
    CouponRedeemProgress observer(progress.get(), parts.Observer);
    parts.Observer = &observer;
    CommitResult result;
    try {
        result = SettlementCommit(parts).Run(*attempt, request);
    } catch (const std::exception &e) {
        // The order stays with its redeemed coupons: the next attempt only commits.
        core::LogError(std::string("商品券核销支付失败：") + e.what());
        m_prompt.systemBox("错误", core::Format("支付失败：%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    // A settlement with a warning counts as done. Any other status keeps the order for another
    // attempt.
    if (result.Status != CommitStatus::Settled && result.Status != CommitStatus::SettledWithWarning)
        return false;
    // The order and the flag must go together with the rows: with either left over, the next
    // coupons would run into the settled order.
    ClearAll();
    m_order.reset();
    m_redeemed = false;
    EditText.clear();
    return true;
}

// Returns true when the window may close. Without an order nothing has been stored or redeemed, so
// there is nothing to undo.
bool TCouponItemRedeemModel::Close()
{
    if (!m_order)
        return true;
    // Also a partly failed redemption leaves coupons spent at their platform.
    bool anyRedeemed = false;
    if (const model::TPosOrderDetailArray *lines = m_order->PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i)
            if (lines->GetItems(i)->OrderDetailType == kCouponLineType && lines->GetItems(i)->OrderDetailCouponState == 0)
                anyRedeemed = true;
    // The operator must agree first, as closing gives the redeemed coupons back to their platform.
    // Declining keeps the window and the order.
    if (anyRedeemed) {
        if (!m_prompt.confirm("电子券已核销，是否撤销核销后关闭？"))
            return false;
        const model::TPosOrderDetailArray &all = *m_order->GetPosOrderDetailArray();
        for (int i = 0; i < all.Count(); ++i) {
            const model::TPosOrderDetail &line = *all.GetItems(i);
            if (line.OrderDetailType != kCouponLineType || line.OrderDetailCouponState != 0)
                continue;
            // A redeemed line keeps the entered code as its serial number.
            const std::string &code = line.OrderDetailItemSerialNumber.empty() ? line.OrderDetailTicketUuid
                                                                               : line.OrderDetailItemSerialNumber;
            const std::string platform = params::GetPlatformNameFromMemo(line.OrderDetailMemo);
            const services::TPeerOutcome cancelled = calc::coupons::CancelTracedRedemption(
                *m_env.Remote, m_env.Redemption ? m_env.Redemption->Trace : nullptr, m_env.Session->BookCode(),
                m_env.Session->BranchNum(), {code, platform, line.OrderDetailDiscountFlag, line.OrderDetailMoney},
                m_order->OrderNo);
            // A coupon that cannot be cancelled stops the closing before the order is voided, so
            // the order with its record of the redemption is not lost.
            if (!cancelled.IsDone()) {
                m_prompt.message(cancelled.Reason);
                return false;
            }
        }
        m_redeemed = false;
    }
    // An order without a number has not been stored, so it is simply dropped below.
    if (!m_order->OrderNo.empty()) {
        try {
            // The zero cash tender lives only in memory until the commit stores it.
            auto unpaid = model::CloneOf(*m_order);
            unpaid->GetPaymentArray()->Clear();
            m_env.Orders->DoVoid(unpaid.get());
            // A commit that stopped after its journal must not settle the voided order later.
            if (m_env.CommitParts)
                SettlementCommit(*m_env.CommitParts).DiscardFailed(m_order->OrderNo);
        } catch (const std::exception &e) {
            // If voiding fails the order stays in memory and the window open, so closing can be
            // tried again.
            m_prompt.message(e.what());
            return false;
        }
    }
    m_order.reset();
    return true;
}

} // namespace checkout
