/*
 * Turns a deposit into the gift record that goes with it. GetOptionalDepositApply fetches the
 * offers, matches one to the payment type and amount, and either builds the gift directly or hands
 * a DepositGiftModel to the RunChoice callback. The model turns the offer into gift rows and
 * coupon rows, keeps their ticks consistent, and on a successful Confirm stores a result that
 * TakeResult moves out. Rows carry no kind field: TickGift and Confirm recognise a kind by words
 * in its text, so the row captions and those search words must change together.
 */
#include "cards/deposit/DepositGiftChoice.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/members/CardLookups.h"
#include "params/members/DepositPresents.h"
#include "params/session/SessionState.h"

namespace cards {
namespace {

double GiftBonus(const model::TOptionalDepositDTO &offer, double money)
{
    return offer.Proportion <= 0 ? offer.GiftMoney : core::RoundMoney("四舍五入", "分", offer.Proportion / 100.0 * money);
}

bool Has(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

} // namespace

// Works on a copy and sets only the empty look-ups, so a caller can replace one and keep the rest.
// Prompt and RunChoice get no default and stay as given.
DepositGiftParts DepositGiftParts::Filled() const
{
    DepositGiftParts p = *this;
    if (!p.FindOffers)
        p.FindOffers = [](int cardType, double money, const std::string &customerId, int cardUserNum) {
            const params::ISessionState &session = params::Session();
            return params::RemoteGetOptionalDeposits(session.BookCode(), session.BranchNum(), cardUserNum, money,
                                                     cardType, customerId);
        };
    if (!p.CouponShownHere)
        p.CouponShownHere = [](const model::TCouponDetail &coupon) {
            // The name is tried before the id; a coupon with no parameter under either is shown,
            // since nothing restricts it.
            params::TicketParamPtr param = params::FindTicketParamByName(coupon.CouponName);
            if (!param)
                param = params::FindTicketParamByCode(std::to_string(coupon.CouponId));
            if (!param)
                return true;
            const int branch = params::Session().BranchNum();
            // A missing or empty applied list restricts nothing, and an entry of 0 stands for all
            // branches.
            if (const model::TAppliedBranchArray *applied = param->PeekAppliedBranchArray(); applied && applied->Count() > 0) {
                bool all = false;
                bool here = false;
                for (int i = 0; i < applied->Count(); ++i) {
                    all = all || applied->GetItems(i)->AppliedBranchNum == 0;
                    here = here || applied->GetItems(i)->AppliedBranchNum == branch;
                }
                if (!all && !here)
                    return false;
            }
            // Exceptions are tested last and override the applied list: with applied {0} and
            // exception {7}, branch 7 does not show the coupon while branch 8 does.
            if (const model::TAppliedBranchArray *except = param->PeekOfflineExceptionBranchIds())
                for (int i = 0; i < except->Count(); ++i)
                    if (except->GetItems(i)->AppliedBranchNum == branch)
                        return false;
            return true;
        };
    if (!p.LevelName)
        p.LevelName = [](const std::string &levelId) -> std::optional<std::string> {
            if (!params::FindVipLevelOffline(levelId))
                return std::nullopt;
            const auto level = params::FindCustomerLevel(levelId);
            if (!level)
                return std::nullopt;
            return level->CustomerLevelName;
        };
    return p;
}

std::unique_ptr<model::TOptionalDepositApply> GetOptionalDepositApply(int cardType,
                                                                      int cardUserNum,
                                                                      const std::string &paymentType,
                                                                      double money,
                                                                      const std::string &customerId,
                                                                      const DepositGiftParts &given)
{
    // Both `parts` and `offers` must live until this function returns, because the model keeps
    // references to them and its coupon rows point into the offer.
    const DepositGiftParts parts = given.Filled();
    std::unique_ptr<model::TOptionalDepositDTOArray> offers;
    try {
        offers = parts.FindOffers(cardType, money, customerId, cardUserNum);
    } catch (const std::exception &e) {
        // A failed fetch is logged and leaves `offers` null, so it ends like an empty list: no
        // gift.
        core::LogError(std::string("读取储值有礼活动失败：") + e.what());
    }
    if (!offers || offers->Count() == 0)
        return nullptr;
    model::TOptionalDepositDTO *offer = nullptr;
    bool mustChoose = false;
    if (!params::MatchOptionalDeposit(*offers, paymentType, offer, mustChoose, money) || !offer)
        return nullptr;
    if (mustChoose) {
        if (!parts.RunChoice)
            return nullptr;
        DepositGiftModel choice(*offer, money, parts);
        // The result exists only after a successful Confirm, so a callback that returns true
        // without one still yields null.
        return parts.RunChoice(choice) ? choice.TakeResult() : nullptr;
    }
    std::unique_ptr<model::TOptionalDepositApply> apply = params::BuildOptionalDepositApply(*offer);
    // The bonus may be a percentage, so it is worked out from this deposit's amount.
    if (offer->EnableGiftMoney)
        apply->PresentMoney = GiftBonus(*offer, money);
    return apply;
}

// Expects parts that went through Filled, as LevelName and CouponShownHere are called without a
// check. The offer and parts are held by reference and must outlive the model.
DepositGiftModel::DepositGiftModel(const model::TOptionalDepositDTO &offer, double money, const DepositGiftParts &parts)
    : m_offer(offer)
    , m_money(money)
    , m_parts(parts)
{
    if (offer.EnableGiftMoney) {
        m_bonus = GiftBonus(offer, money);
        m_gifts.push_back({core::Format("赠金￥ %.2f", m_bonus)});
    }
    if (offer.EnableGiftPoint)
        m_gifts.push_back({core::Format("积分 %d", offer.GiftPoint)});
    if (offer.EnableGiftGrowthValue)
        m_gifts.push_back({core::Format("成长值 %d", offer.GiftGrowthValue)});
    const model::TCouponDetailArray *details = offer.PeekCouponDetails();
    if (details && details->Count() > 0)
        m_gifts.push_back({core::Format("消费券任选%d种", offer.DepositCouponNum)});
    if (offer.EnableLottery)
        m_gifts.push_back({core::Format("抽奖次数%d", offer.GiftLottery)});
    // The level row appears only when its name is found, so an unknown level cannot be picked.
    if (offer.EnableLevel)
        if (const auto name = parts.LevelName(offer.GiftLevelId))
            m_gifts.push_back({core::Format("会员：%s", *name)});
    if (details)
        for (int i = 0; i < details->Count(); ++i) {
            const model::TCouponDetail *coupon = details->GetItems(i);
            if (parts.CouponShownHere(*coupon))
                m_coupons.push_back({coupon, coupon->CouponName, coupon->CouponAmount, false});
        }
    // without a choice among the kinds every gift is given; the dialog only picks coupons
    if (!offer.DepositGiftOptional)
        for (GiftRow &row : m_gifts)
            row.Ticked = true;
}

std::string DepositGiftModel::ChoiceCaption() const
{
    return core::Format("任选%d项", m_offer.DepositGiftNum);
}

// True when the coupons shown at this branch number exactly what may be taken, which leaves
// nothing to choose. Three offered with one hidden here and DepositCouponNum 2 gives 2 == 2; fewer
// shown than allowed gives false, and they are ticked by hand.
bool DepositGiftModel::AllCouponsGiven() const
{
    return !m_coupons.empty() && static_cast<int>(m_coupons.size()) == m_offer.DepositCouponNum;
}

void DepositGiftModel::TickGift(std::size_t row, bool ticked)
{
    if (row >= m_gifts.size())
        return;
    m_gifts[row].Ticked = ticked;
    if (Has(m_gifts[row].Text, "消费券"))
        m_couponRow = ticked;
    // With no choice among coupons they follow the coupon row both ways. Otherwise ticking the row
    // leaves them for the cashier, and unticking it clears them so no stale pick remains.
    if (AllCouponsGiven()) {
        for (CouponRow &coupon : m_coupons)
            coupon.Ticked = m_couponRow;
    } else if (!m_couponRow) {
        for (CouponRow &coupon : m_coupons)
            coupon.Ticked = false;
    }
}

void DepositGiftModel::TickCoupon(std::size_t row, bool ticked)
{
    // Coupons can be ticked only while the coupon row is on.
    if (row >= m_coupons.size() || !m_couponRow)
        return;
    // When all coupons are given, a single one cannot be unticked.
    m_coupons[row].Ticked = AllCouponsGiven() ? true : ticked;
}

// Builds a fresh result from the ticked rows and stores it only after the limits and the question
// are passed, so a refusal leaves the ticks as they were and the cashier can correct them and
// confirm again.
bool DepositGiftModel::Confirm()
{
    auto result = std::make_unique<model::TOptionalDepositApply>();
    result->CustomerActionId = m_offer.CustomerActionId;
    result->Money = m_money;
    // Set up front so that the result has a list, though empty, when the coupon row is not ticked.
    result->SetCouponList(std::make_unique<model::TCouponDetailArray>());
    result->DepositGiftOptional = m_offer.DepositGiftOptional;
    int chosen = 0;
    bool anything = false;
    for (const GiftRow &row : m_gifts) {
        if (!row.Ticked)
            continue;
        anything = true;
        if (Has(row.Text, "赠金")) {
            result->PresentMoney = m_bonus;
            ++chosen;
        }
        if (Has(row.Text, "积分")) {
            result->PointValue = m_offer.GiftPoint;
            ++chosen;
        }
        if (Has(row.Text, "成长值")) {
            result->GrowthValue = m_offer.GiftGrowthValue;
            ++chosen;
        }
        if (Has(row.Text, "消费券")) {
            auto list = std::make_unique<model::TCouponDetailArray>();
            int ticked = 0;
            for (const CouponRow &coupon : m_coupons)
                if (coupon.Ticked) {
                    ++ticked;
                    // The coupons are cloned because the offer they belong to is destroyed when
                    // GetOptionalDepositApply returns, while the result lives on.
                    list->Add(std::unique_ptr<model::TCouponDetail>(
                        static_cast<model::TCouponDetail *>(coupon.Coupon->Clone().release())));
                }
            if (ticked > m_offer.DepositCouponNum) {
                m_parts.Prompt->message(
                    core::Format("券已选择[%d]种，最多可选择%d种！", ticked, m_offer.DepositCouponNum));
                return false;
            }
            result->SetCouponList(std::move(list));
            // The coupon row counts as one kind however many coupons are ticked; their number has
            // its own limit above.
            ++chosen;
        }
        if (Has(row.Text, "抽奖")) {
            result->GiftLottery = m_offer.GiftLottery;
            if (const model::TLotteryDTO *lottery = m_offer.PeekLottery())
                result->SetLottery(
                    std::unique_ptr<model::TLotteryDTO>(static_cast<model::TLotteryDTO *>(lottery->Clone().release())));
            ++chosen;
        }
        if (Has(row.Text, "会员")) {
            result->GiftLevelId = m_offer.GiftLevelId;
            result->GiftCategoryId = m_offer.GiftCategoryId;
            ++chosen;
        }
    }
    // Only too many kinds are refused. With DepositGiftNum 2, ticking bonus, points and coupons
    // makes 3 and is turned down, while ticking one passes without a question.
    if (chosen > m_offer.DepositGiftNum) {
        m_parts.Prompt->message(core::Format("已选择[%d]项目，最多可选择%d项目！", chosen, m_offer.DepositGiftNum));
        return false;
    }
    // With nothing ticked the cashier must agree; the stored result then carries the promotion and
    // amount but no gift.
    if (!anything && !m_parts.Prompt->confirm("还有赠送内容可选，确定完成储值吗?"))
        return false;
    m_result = std::move(result);
    return true;
}

} // namespace cards
