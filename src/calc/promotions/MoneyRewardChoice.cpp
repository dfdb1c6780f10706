/*
 * Turns the details of one or several money rewards into rows, lets ticks, typed units, scanned
 * codes and weighings change those rows, and on OK turns the ticked rows into checked copies with
 * their amounts. Both constructors fill the rows through AddRows, and ticks made afterwards go
 * through Tick, which keeps the single-activity rule. OK runs CheckRow on each ticked row first
 * and the limits of the whole reward afterwards, since those need the finished list. A scan can
 * end in the same OK by itself. Rows hold plain pointers to the rewards, so the rewards must
 * outlive the model.
 */
#include "calc/promotions/MoneyRewardChoice.h"

#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/PolicyLookups.h"
#include "calc/items/SaleStock.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/MoneyRewards.h"
#include "calc/promotions/OrderDiscounts.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/items/ScaleBarcode.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/Beeper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>

namespace calc {

namespace {

// Units that are typed, scanned, weighed or set from outside pass through here, so the checks of
// OK compare amounts of at most three decimals.
double Round3(double value)
{
    return core::RoundMoney("四舍五入", "小数3位", value);
}

//! The codes of a comma-separated entry, empty parts left out.
std::vector<std::string> SplitNonEmptyCodes(const std::string &text)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start <= text.size()) {
        // A missing comma gives npos, which min turns into the text's length; the last code is
        // then cut normally and start moves past the end, which stops the loop. "a,,b" gives "a"
        // and "b".
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            codes.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return codes;
}

//! The long layout carries both the money and the weight.
constexpr std::size_t kMoneyAndWeightLength = 18;

} // namespace

int RewardMultiple(const model::TPolicyPromotionMoney &reward, double qualifyingMoney)
{
    // A reward that does not repeat counts once; the test for a bill money of 0 or less also keeps
    // the division below from dividing by zero.
    if (!reward.PromotionMoneyAppend || reward.PromotionMoneyBillMoney <= 0)
        return 1;
    // The 0.001 lifts a quotient that floating point left just under a whole number: 299.9999 over
    // 100 gives 3, while 250 over 100 still gives 2. Money below the bill money gives 0.
    return static_cast<int>(std::trunc(qualifyingMoney / reward.PromotionMoneyBillMoney + 0.001));
}

TMoneyRewardChoiceModel::TMoneyRewardChoiceModel(const model::TPolicyPromotionMoney &reward,
                                                 double qualifyingMoney,
                                                 core::IPrompt &prompt)
    : m_prompt(prompt), m_reward(&reward), m_multiple(RewardMultiple(reward, qualifyingMoney))
{
    AddRows(reward, m_multiple);
}

TMoneyRewardChoiceModel::TMoneyRewardChoiceModel(const model::TPosOrder &order,
                                                 const TMoneyRewardList &rewards,
                                                 bool singleActivity,
                                                 core::IPrompt &prompt)
    : m_prompt(prompt), m_several(true), m_singleActivity(singleActivity)
{
    CalcLogInfo("开始显示超额奖励商品信息");
    for (const auto &reward : rewards) {
        double qualifying = 0;
        // Called for the qualifying money it writes; its yes or no is not used here.
        ReachesMoneyPolicyThreshold(order, *reward, qualifying);
        const int multiple = RewardMultiple(*reward, qualifying);
        // A multiple of 0 is raised to 1, as it would otherwise make the most units of each row 0.
        AddRows(*reward, multiple == 0 ? 1 : multiple);
    }
    // The first reward starts with all its rows ticked. Ticked is set directly, which keeps the
    // single-activity rule because rows of one reward only can match the pointer.
    if (m_singleActivity && !rewards.empty())
        for (TRow &row : m_rows)
            row.Ticked = row.Reward == rewards.front().get();
    CalcLogInfo("完成显示超额奖励商品信息");
}

// Appends one row per usable detail, in the order of the details; a reward without a detail array
// adds none. An item the look-up does not find still gets a row, with its number as name and the
// detail's special price.
void TMoneyRewardChoiceModel::AddRows(const model::TPolicyPromotionMoney &reward, int multiple)
{
    const model::TPolicyPromotionMoneyDetailArray *details = reward.PeekPromotionMoneyDetailArray();
    params::ISessionState &session = params::Session();
    const bool rate = reward.PromotionMoneyPriceType != 0;
    for (int i = 0; details && i < details->Count(); ++i) {
        const model::TPolicyPromotionMoneyDetail *d = details->GetItems(i);
        if (!d || d->PromotionMoneyDetailCancel ||
            !params::IsItemInBusinessScope(session.BookCode(), session.BranchNum(), d->ItemNum))
            continue;
        const auto item = params::FindPosItemByNum(d->ItemNum);
        // The two price types ask different questions: a real rate, strictly between 0 and 1,
        // needs the discount to be open for the item, while the other price type only drops items
        // closed to discounts.
        if (item && rate && reward.PromotionMoneyDiscount > 0 && reward.PromotionMoneyDiscount < 1 &&
            !IsDiscountOpenForItem(*item, d->ItemGradeNum))
            continue;
        if (item && !rate && IsDiscountClosedForItem(*item, d->ItemGradeNum))
            continue;
        TRow row;
        row.Reward = &reward;
        // The row owns its own copy, so nothing done to it reaches the reward's detail; release
        // hands the clone over to the typed pointer.
        row.Detail = std::unique_ptr<model::TPolicyPromotionMoneyDetail>(
            static_cast<model::TPolicyPromotionMoneyDetail *>(d->Clone().release()));
        row.Name = item ? item->ItemName : std::to_string(d->ItemNum);
        if (d->ItemGradeNum != 0)
            if (const auto grade = params::FindPosItemGrade(d->ItemNum, d->ItemGradeNum))
                row.Name = grade->ItemGradeName;
        row.RewardName = reward.PromotionMoneyName.empty() ? reward.PromotionMoneyNo : reward.PromotionMoneyName;
        row.Price = item ? MoneyRewardPrice(reward, *d, *item) : d->PromotionMoneyDetailSpecialPrice;
        const double most = multiple * d->PromotionMoneyDetailAmountLimit;
        // The reward's own quantity limit wins when it is set and not above the multiplied detail
        // limit. With multiple 3 and a detail limit of 2 the product is 6, so a reward limit of 5
        // gives 5; with multiple 2 the product 4 stays.
        row.MostUnits = reward.PromotionMoneyMaxKind > 0.0001 && reward.PromotionMoneyMaxKind <= most + 0.0001
                            ? reward.PromotionMoneyMaxKind
                            : most;
        row.ChosenUnits = row.MostUnits;
        row.Multiple = multiple;
        m_rows.push_back(std::move(row));
    }
}

std::string TMoneyRewardChoiceModel::Tips() const
{
    // Must return before the lines below, because m_reward is null when the model was built for
    // several rewards.
    if (m_several)
        return "当前小票已满足条件，可以相应优惠价格购买商品";
    // A count or a quantity of 0 is no limit (OK checks neither then): the tips name only the
    // limits the reward sets, never "只限0种".
    std::string tips = core::Format("当前小票已满%.2f元，可以相应优惠价格购买商品", m_reward->PromotionMoneyBillMoney);
    if (m_reward->PromotionItemCount > 0)
        tips += core::Format("【只限%d种】", m_reward->PromotionItemCount);
    if (m_reward->PromotionMoneyMaxKind > 0.0001)
        tips += core::Format(", 数量【只限%.3f件】", m_reward->PromotionMoneyMaxKind);
    return tips;
}

bool TMoneyRewardChoiceModel::Tick(TRow &row)
{
    // An already ticked row answers true without a message, so scanning the same item again can
    // still change its units.
    if (row.Ticked)
        return true;
    if (m_singleActivity)
        for (const TRow &other : m_rows)
            if (other.Ticked && other.Reward != row.Reward) {
                m_prompt.message("已选择其他促销活动，请取消后，在进行选择活动明细！");
                return false;
            }
    row.Ticked = true;
    return true;
}

void TMoneyRewardChoiceModel::Toggle(int index)
{
    // The index is checked by at, which throws for one out of range; a negative one becomes a huge
    // unsigned number and throws too.
    TRow &row = m_rows.at(std::size_t(index));
    if (row.Ticked)
        row.Ticked = false;
    else
        Tick(row);
}

void TMoneyRewardChoiceModel::EditChosenUnits(int index)
{
    TRow &row = m_rows.at(std::size_t(index));
    const auto text = m_prompt.inputNumberString("选购数量", core::Format("%.3f", row.ChosenUnits), false);
    if (!text)
        return;
    char *end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // The whole text must be a number: "1.5" gives 1.5, but "2x" or an empty text gives 0, which
    // CheckRow later refuses. A cancelled input has returned above and keeps the old units.
    row.ChosenUnits = end && *end == '\0' && !text->empty() ? Round3(value) : 0;
}

void TMoneyRewardChoiceModel::SetChosenUnits(int index, double units)
{
    m_rows.at(std::size_t(index)).ChosenUnits = Round3(units);
}

int TMoneyRewardChoiceModel::TickedCount() const
{
    int n = 0;
    for (const TRow &row : m_rows)
        n += row.Ticked ? 1 : 0;
    return n;
}

bool TMoneyRewardChoiceModel::EnterCode(const std::string &code)
{
    if (code.empty())
        return false;
    const auto sale = params::GetPosSaleParam();
    const std::string prefix = sale ? sale->PrefixOfWeightItem : std::string();
    // A blank prefix turns the weight reading off. Otherwise the code's first two characters must
    // equal the whole prefix.
    if (prefix.find_first_not_of(' ') != std::string::npos && code.substr(0, 2) == prefix)
        return EnterWeightCodes(code);
    const TScanAnswer scanned = ScanCode(m_scan, code, m_prompt, m_beeper);
    if (!scanned.Item)
        return false;
    const std::int64_t grade = scanned.Grade ? scanned.Grade->ItemGradeNum : 0;
    TRow *last = nullptr;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        TRow &row = m_rows[i];
        // A barcode with a grade matches that grade's rows only; one without matches the item's
        // rows of every grade. Tick stands last because it changes the row, so only matching rows
        // are ticked.
        if (row.Detail->ItemNum == scanned.Item->ItemNum && (!scanned.Grade || row.Detail->ItemGradeNum == grade) &&
            Tick(row)) {
            last = &row;
            m_cursor = static_cast<int>(i);
        }
    }
    if (!last) {
        m_prompt.message("无此促销商品！");
        return false;
    }
    // The question is asked once, for the last matching row; a cancelled question leaves its units
    // as they were, and the row stays ticked.
    if (const auto units = m_prompt.inputQuantity(last->ChosenUnits, GetItemGradeUnit(*scanned.Item, scanned.Grade), 0))
        last->ChosenUnits = Round3(*units);
    return OkWhenAllKindsTicked();
}

bool TMoneyRewardChoiceModel::EnterWeightCodes(const std::string &text)
{
    for (const std::string &code : SplitNonEmptyCodes(text)) {
        std::string itemCode;
        double quantity = 1;
        double money = 0;
        if (!params::ParseScaleBarcode(code, m_prompt, itemCode, quantity, &money))
            return false;
        // Only codes long enough to carry money are tested for a low unit price, and the quantity
        // test guards the division. Money 0.15 for quantity 2 is 0.075 each and asks; a refusal
        // skips this code and goes on with the next.
        if (code.size() >= kMoneyAndWeightLength && quantity > 0 && money / quantity < 0.1 &&
            !m_prompt.confirm("扫描的商品单价小于0.1，确定要录入？"))
            continue;
        const params::TScannedItem scanned = params::FindPosItemOrGradeByBarcode(itemCode);
        if (!scanned.Item) {
            m_prompt.message(core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", itemCode));
            return false;
        }
        bool found = false;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            TRow &row = m_rows[i];
            if (row.Detail->ItemNum != scanned.Item->ItemNum ||
                (scanned.Grade && row.Detail->ItemGradeNum != scanned.Grade->ItemGradeNum) || !Tick(row))
                continue;
            // The quantity comes from the barcode, so nothing is asked, and each matching row
            // receives it.
            row.ChosenUnits = Round3(quantity);
            m_cursor = static_cast<int>(i);
            found = true;
        }
        if (!found) {
            m_prompt.message("无此促销商品！");
            return false;
        }
    }
    return OkWhenAllKindsTicked();
}

bool TMoneyRewardChoiceModel::OkWhenAllKindsTicked()
{
    // Ticked rows are counted, so two grades of one item are two kinds. The count must be equal:
    // with a limit of 2, a first tick leaves the dialog open and the second runs OK, which can
    // still refuse. Without a limit a scan never closes the dialog.
    if (!m_several && m_reward->PromotionItemCount > 0 && m_reward->PromotionItemCount == TickedCount())
        return Ok();
    return false;
}

void TMoneyRewardChoiceModel::Weigh(int index, const std::function<std::optional<double>(double price)> &readWeight)
{
    TRow &row = m_rows.at(std::size_t(index));
    const auto item = params::FindPosItemByNum(row.Detail->ItemNum);
    if (!item || !IsWeightItem(*item)) {
        m_prompt.message("非称重商品不允许称重");
        return;
    }
    // A missing weighing function is treated like a cancelled weighing: the units stay.
    if (const auto weight = readWeight ? readWeight(row.Price) : std::nullopt)
        row.ChosenUnits = Round3(*weight);
}

void TMoneyRewardChoiceModel::Refuse(const std::string &text)
{
    if (m_several)
        CalcLogWarn(text);
    m_prompt.message(text);
}

bool TMoneyRewardChoiceModel::Ok()
{
    // The checks fill m_chosen as they go, so it is emptied before, which lets OK be tried again,
    // and after a refusal, so that no partial choice is left for the caller.
    m_chosen.Clear();
    const bool closes = m_several ? OkSeveral() : OkOne();
    if (!closes)
        m_chosen.Clear();
    return closes;
}

std::unique_ptr<model::TPolicyPromotionMoneyDetail> TMoneyRewardChoiceModel::CheckRow(const TRow &row)
{
    const model::TPolicyPromotionMoney &reward = *row.Reward;
    const double u = row.ChosenUnits;
    // Also catches the 0 that an unreadable input left behind.
    if (u < 0.01) {
        Refuse(core::Format("已选择商品[%s]购买数量输入不正确，请重新输入。", row.Name));
        return nullptr;
    }
    const auto item = params::FindPosItemByNum(row.Detail->ItemNum);
    // The stock only has to be above 0; it is not compared with the chosen units.
    if (item && params::ItemNeedsStockToSell(*item) && GetItemSaleStock(*item) <= 0) {
        Refuse(core::Format("商品项目[%s]库存不足，不允许销售！", row.Name));
        return nullptr;
    }
    // This is the plain product, without the reward's quantity limit that may have lowered
    // MostUnits.
    const double most = row.Multiple * row.Detail->PromotionMoneyDetailAmountLimit;
    auto detail = std::unique_ptr<model::TPolicyPromotionMoneyDetail>(
        static_cast<model::TPolicyPromotionMoneyDetail *>(row.Detail->Clone().release()));
    // Two amounts are kept: the units wanted here, and in PromotionConfirmAmount the part within
    // the detail limit. With multiple 2 and a limit of 3, wanting 8 gives 8 and 6.
    detail->PromotionLimitConfirmAmount = u;
    if (u <= most) {
        detail->PromotionConfirmAmount = u;
        return detail;
    }
    // Several rewards name the reward in front of each text.
    const std::string activity =
        m_several ? core::Format("活动[%s][%s]", reward.PromotionMoneyNo, reward.PromotionMoneyName) : std::string();
    // The question comes only when the reward sets no quantity limit. With one, units above it are
    // refused below and units up to it pass unasked: for a product of 6 and a reward limit of 7, 8
    // is refused and 7 is taken with 6 confirmed.
    if (reward.PromotionMoneyMaxKind <= 0.0001 &&
        !m_prompt.confirm(core::Format("%s已选择商品[%s]，最多可购买数量为[%.3f]，超出部分将按原价购买， "
                                       "继续请按【确定】，不办理请按【取消】？",
                                       activity, row.Name, most))) {
        if (m_several)
            CalcLogInfo("停止选择商品");
        return nullptr;
    }
    if (reward.PromotionMoneyMaxKind > 0.0001 && u - reward.PromotionMoneyMaxKind > 0.0001) {
        Refuse(core::Format("%s已选择商品[%s]购买数量输入不正确，最多可选择%.3f件！", activity, row.Name,
                            reward.PromotionMoneyMaxKind));
        return nullptr;
    }
    detail->PromotionConfirmAmount = most;
    return detail;
}

bool TMoneyRewardChoiceModel::OkOne()
{
    double total = 0;
    const model::TPolicyPromotionMoney &reward = *m_reward;
    for (const TRow &row : m_rows) {
        if (!row.Ticked)
            continue;
        auto detail = CheckRow(row);
        // CheckRow has already told the user why, so no further text is shown; the first refused
        // row ends the check.
        if (!detail)
            return false;
        total += detail->PromotionLimitConfirmAmount;
        m_chosen.Add(std::move(detail));
    }
    if (m_chosen.Count() == 0) {
        Refuse("请先勾选特价商品！");
        return false;
    }
    if (reward.PromotionItemCount > 0 && reward.PromotionItemCount < m_chosen.Count()) {
        Refuse(core::Format("请重新选择特价商品，最多可选择%d种！", reward.PromotionItemCount));
        return false;
    }
    // The limit holds for all rows together, over the wanted units, so rows that each passed can
    // fail here: 3 and 4 against a limit of 5. The 0.0001 absorbs floating-point remainders of the
    // sum.
    if (reward.PromotionMoneyMaxKind > 0.0001 && total - reward.PromotionMoneyMaxKind > 0.0001) {
        Refuse(core::Format("请重新调整特价商品数量，最多可选择%.3f件！", reward.PromotionMoneyMaxKind));
        return false;
    }
    return true;
}

bool TMoneyRewardChoiceModel::OkSeveral()
{
    CalcLogInfo("用户开始选择奖励商品");
    std::vector<std::string> noted;
    for (const TRow &row : m_rows) {
        if (!row.Ticked)
            continue;
        auto detail = CheckRow(row);
        if (!detail)
            return false;
        // Each reward number is noted once, so the size of the list is the number of different
        // rewards chosen.
        if (std::find(noted.begin(), noted.end(), row.Reward->PromotionMoneyNo) == noted.end())
            noted.push_back(row.Reward->PromotionMoneyNo);
        m_chosen.Add(std::move(detail));
    }
    if (m_chosen.Count() == 0) {
        Refuse("请先勾选特价商品！");
        return false;
    }
    const auto sale = params::GetPosSaleParam();
    // With this rule set to 1 a choice across rewards is refused even when the dialog itself
    // allowed ticking them.
    if (sale && sale->PolicyMoneyApplyRule == 1 && noted.size() > 1) {
        Refuse("请选择单个活动，不支持多个促销奖励活动");
        return false;
    }
    // The limits belong to each reward separately, so kinds and units are counted anew per number
    // from the chosen copies; one reward's items never use up another's limit.
    for (const std::string &no : noted) {
        const auto reward = FindMoneyPromotionByNo(no);
        if (!reward)
            continue;
        int kinds = 0;
        double units = 0;
        for (int i = 0; i < m_chosen.Count(); ++i)
            if (m_chosen[i]->PromotionMoneyNo == no) {
                ++kinds;
                units += m_chosen[i]->PromotionConfirmAmount;
            }
        if (reward->PromotionItemCount > 0 && kinds > reward->PromotionItemCount) {
            Refuse(core::Format("请重新选择特价商品，促销活动[%s][%s]最多可选择%d种！", no, reward->PromotionMoneyName,
                                reward->PromotionItemCount));
            return false;
        }
        if (reward->PromotionMoneyMaxKind > 0.0001 && units - reward->PromotionMoneyMaxKind > 0.0001) {
            Refuse(core::Format("请重新选择特价商品，促销活动[%s][%s]最多可选择%.3f件！", no,
                                reward->PromotionMoneyName, reward->PromotionMoneyMaxKind));
            return false;
        }
    }
    CalcLogInfo("用户选择奖励商品:" + std::to_string(m_chosen.Count()));
    return true;
}

void TMoneyRewardChoiceModel::Cancel()
{
    // Only the chosen copies are dropped; the rows keep their ticks and units.
    m_chosen.Clear();
    CalcLogInfo("用户未选择奖励商品，退出页面");
}

} // namespace calc
