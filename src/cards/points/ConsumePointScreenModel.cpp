/*
 * Turns a typed or IC card into a checked PointExchangeCard, then keeps the state of the screen
 * built on it. Opening settles the medium, obtains card and member through the ports, and gives
 * back an empty result at the first refusal or cancel. The screen model takes that result and
 * lists the goods that can be chosen. Each edit of a goods or coupon row goes through Editable,
 * changes the row and ends in Sum, which refreshes one total shared by both row sets. Rows marked
 * Sent are locked and no longer counted, so an exchange is followed by a new Sum.
 */
#include "cards/points/ConsumePointScreenModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"

#include <cmath>

namespace cards {

namespace {

constexpr const char *kNoLevel = "当前会员卡未设置等级，无法积分兑换！";
constexpr const char *kNoMember = "当前储值卡卡未有会员，无法积分兑换！";

//! True when the member cannot exchange points (none, or no level); the refusal is shown.
bool RefuseMember(const model::TCustomerDTO *member, const char *none, core::IPrompt &prompt)
{
    // The null test has to come first, since the level is read through the same pointer. A Level
    // of 0 stands for no level.
    if (!member) {
        prompt.message(none);
        return true;
    }
    if (member->Level == 0) {
        prompt.message(kNoLevel);
        return true;
    }
    return false;
}

// The card may be null, when the member input delivers a member without one: the card fields then
// keep their defaults and User stays empty. The member must not be null, which OpenTyped ensures
// by calling RefuseMember just before.
PointExchangeCard CardOf(const model::TCardUser *card, std::unique_ptr<model::TCustomerDTO> member)
{
    PointExchangeCard c;
    if (card) {
        c.CardUserNum = card->CardUserNum;
        c.PrintedNum = card->CardUserPrintedNum;
        c.CardType = card->CardUserCardType;
        c.PhysicalNum = card->CardUserPhysicalNum;
        c.HolderName = card->CardUserCustName;
        c.Deadline = card->CardUserDeadline;
        c.IssueBranch = card->CardUserEnrollShop;
        // The caller's card is destroyed when OpenTyped returns, so the result gets an object of
        // its own instead of a pointer to that one.
        auto user = std::make_shared<model::TCardUser>();
        user->Assign(card);
        c.User = std::move(user);
    }
    c.Member.Assign(member.get());
    return c;
}

std::optional<PointExchangeCard> OpenTyped(const std::string &printedNum, int cardUserNum, bool reopened,
                                           const ConsumePointOpenPorts &ports)
{
    core::IPrompt &prompt = *ports.Prompt;
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCustomerDTO> member;
    // Number 0 means no card is known yet and the cashier is asked. With any other number the card
    // is read and its printed number, state and member are checked in that order, so a refused
    // card never causes a member lookup.
    if (cardUserNum == 0) {
        if (!ports.InputVipCustomer || !ports.InputVipCustomer(card, member))
            return std::nullopt;
    } else {
        try {
            card = ports.ReadCardUser(cardUserNum);
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return std::nullopt;
        }
        if (!card)
            return std::nullopt;
        if (const std::optional<std::string> refusal = ports.CheckPrintedNum(*card, printedNum)) {
            if (!refusal->empty())
                prompt.message(*refusal);
            return std::nullopt;
        }
        if (const std::string refusal = ports.CheckState(*card); !refusal.empty()) {
            prompt.message(refusal);
            return std::nullopt;
        }
        member = ports.ReadMember(card->CardUserNum);
        if (RefuseMember(member.get(), "当前会员卡未绑定身份， 不能使用！", prompt))
            return std::nullopt;
    }
    // a member found by customer payment code is never asked for the card password
    if (ports.PasswordRequired && card && !ports.LastInputWasPayCode) {
        const std::string &password = card->CardUserPassword;
        // Both an empty text and "0" mean that the card has no password. Without PasswordMandatory
        // such a card goes on unasked; with it, a card that came from the member input must have
        // one.
        const bool none = password.empty() || password == "0";
        if (!ports.PasswordMandatory) {
            if (!none && !ports.VerifyPassword(password))
                return std::nullopt;
        } else if (!reopened) {
            if (none) {
                prompt.message("请先设置会员卡密码！");
                return std::nullopt;
            }
            if (!ports.VerifyPassword(password))
                return std::nullopt;
        }
    }
    // For a card read by number this repeats a check already passed. For the member input it is
    // the first one, as that port can return true and still leave the member empty or without a
    // level.
    if (RefuseMember(member.get(), kNoMember, prompt))
        return std::nullopt;
    return CardOf(card.get(), std::move(member));
}

} // namespace

std::optional<PointExchangeCard> OpenConsumePoint(std::string medium, const std::string &printedNum, int cardUserNum,
                                                  const ConsumePointOpenPorts &ports)
{
    const bool reopened = cardUserNum != 0;
    // The default is filled in before the electronic card is mapped to the magnetic one, so a
    // default of "电子卡" also ends in OpenTyped. A medium that is none of the three gives an empty
    // result without a message.
    if (medium.empty())
        medium = ports.DefaultMedium;
    if (medium == "电子卡")
        medium = "磁条卡";
    if (medium == "磁条卡")
        return OpenTyped(printedNum, cardUserNum, reopened, ports);
    if (medium != "IC卡")
        return std::nullopt;

    core::IPrompt &prompt = *ports.Prompt;
    platform::TCardData data;
    try {
        data = ports.ReadIcCard();
    } catch (const std::exception &) {
        prompt.message("读卡失败，请检查卡片是否放置正确！");
        return std::nullopt;
    }
    // State is a set of flags, so the bit is tested rather than the whole value compared. The call
    // recurses once at most: "电子卡" becomes "磁条卡" and leaves through OpenTyped. The points and book
    // checks below therefore apply to cards that remain IC cards.
    if (data.IssueData.State & platform::cardstate::ECard)
        return OpenConsumePoint("电子卡", data.CenterData.PrintedNum, data.CenterData.CardUserNum, ports);
    if (!ports.SupportsPoints(data.CenterData.CardType)) {
        prompt.message("当前会员卡不支持积分！");
        return std::nullopt;
    }
    // The comparison is between texts, so the configured code must be written as a plain number: a
    // card with book 7 gives "7", which matches "7" but not "007".
    if (std::to_string(data.CenterData.BookCode) != ports.BookCode) {
        prompt.message(core::Format("会员卡号[%s]为非本帐套发售的卡号，不允许使用！", data.CenterData.PrintedNum));
        return std::nullopt;
    }
    if (ports.PasswordRequired && !ports.LastInputWasPayCode && !ports.PasswordMandatory && ports.IcCardPassword) {
        const std::string password = ports.IcCardPassword(data);
        if (!password.empty() && password != "0" && !ports.VerifyPassword(password))
            return std::nullopt;
    }
    std::unique_ptr<model::TCustomerDTO> member = ports.ReadMember(data.CenterData.CardUserNum);
    if (RefuseMember(member.get(), kNoMember, prompt))
        return std::nullopt;
    // These fields come from the data on the card itself, and User stays empty on this path,
    // unlike in CardOf. Code that uses User has to allow for that.
    PointExchangeCard card;
    card.CardUserNum = data.CenterData.CardUserNum;
    card.PrintedNum = data.CenterData.PrintedNum;
    card.CardType = data.CenterData.CardType;
    card.PhysicalNum = std::to_string(data.SerialNo);
    card.HolderName = data.CustData.CustName;
    card.Deadline = data.IssueData.Deadline;
    card.IssueBranch = data.IssueData.BranchNum;
    card.Member.Assign(member.get());
    return card;
}

// --- the screen -----------------------------------------------------------------------------

ConsumePointScreenModel::ConsumePointScreenModel(PointExchangeCard card, ConsumePointScreenPorts ports)
    : m_card(std::move(card))
    , m_ports(std::move(ports))
    , m_action(m_card, m_ports.Till, m_ports.Exchange)
    , m_purchase(m_card, m_ports.Till, m_ports.Exchange, m_ports.Purchase)
{
    // The initializers above read m_card and m_ports, not the parameters, which have been moved
    // from by then. This relies on the class declaring those two members ahead of m_action and
    // m_purchase.
    m_goods = BuildPointGoodsList(true, m_ports.Goods);
    for (std::size_t i = 0; i < m_goods.size(); ++i) {
        // Each choice remembers its position in m_goods, because skipped entries make the two
        // lists differ. If entry 1 of four is skipped, the choices hold 0, 2 and 3, and choice 1
        // means goods 2. Sorting or shortening m_goods later would make the choices point at other
        // goods.
        const TSortPoitObject &entry = m_goods[i];
        if (entry.Detail && std::fabs(entry.Detail->PointOrderDetailMoney) > 0.001)
            continue; // bought with money on the purchase page
        if (IsPointGoodsItemGone(entry, m_ports.Goods))
            continue;
        m_choices.emplace_back(PointGoodsCaption(entry), static_cast<int>(i));
    }
    std::vector<TPointDetailItem> taken;
    // Offline, without the port or with nothing to ask about, taken stays empty and Fill runs all
    // the same.
    if (m_ports.Till.Online && m_ports.ExchangedAmounts) {
        const auto query = PurchaseGoodsQuery(m_ports.Goods.Activities.get(), m_ports.Goods.Today);
        try {
            if (!query.empty())
                taken = m_ports.ExchangedAmounts(query);
        } catch (const std::exception &e) {
            // nothing counts as taken then; the dialog checks the limit again
            core::LogError(std::string("查询积分换购已兑换数量失败:") + e.what());
        }
    }
    m_purchase.Fill(m_ports.Goods, taken);
}

bool ConsumePointScreenModel::Purchase(int tile)
{
    // A running exchange blocks the purchase before the page changes. Past this point the purchase
    // page stays selected even if the purchase is not made.
    if (m_action.Busy())
        return false;
    m_page = PointPage::Purchase;
    return m_purchase.Purchase(tile);
}

void ConsumePointScreenModel::ShowPage(PointPage page)
{
    // The total is not recalculated here: after 150 points on the goods page, switching to the
    // coupons still shows 150 until a coupon row changes.
    m_page = page;
}

std::string ConsumePointScreenModel::TotalText() const
{
    return core::FormatFloat("0.##", m_total);
}

bool ConsumePointScreenModel::Editable(const PointExchangeRows &rows, int row) const
{
    // The range is tested before the row is used as an index, as a negative number cast to size_t
    // would reach far outside the three rows.
    return row >= 0 && row < 3 && !rows[static_cast<std::size_t>(row)].Sent;
}

void ConsumePointScreenModel::Recalculate(PointExchangeRows &rows, int row)
{
    PointExchangeRow &r = rows[static_cast<std::size_t>(row)];
    // A row that is not filled keeps the count just set but gets no points. If its count is set to
    // 3 and goods of 50 points are chosen afterwards, the row comes to 150.
    if (!r.Filled())
        return;
    // A count of 0 on a filled row becomes 1, so fresh goods cost one unit and typing 0 does not
    // empty the row; ClearRow does that.
    if (r.Count == 0)
        r.Count = 1;
    const double perUnit = r.Goods ? r.Goods->Points : r.Coupon->Points;
    r.Points = perUnit * r.Count;
    Sum(rows);
}

void ConsumePointScreenModel::Sum(const PointExchangeRows &rows)
{
    m_total = 0;
    for (const PointExchangeRow &r : rows)
        if (!r.Sent)
            m_total += r.Points;
}

void ConsumePointScreenModel::ChooseGoods(int row, int choice)
{
    if (!Editable(m_goodsRows, row) || choice < 0 || choice >= static_cast<int>(m_choices.size()))
        return;
    PointExchangeRow &r = m_goodsRows[static_cast<std::size_t>(row)];
    r.Goods = m_goods[static_cast<std::size_t>(m_choices[static_cast<std::size_t>(choice)].second)];
    r.Fid.clear();
    Recalculate(m_goodsRows, row);
}

void ConsumePointScreenModel::SetCount(int row, int count)
{
    PointExchangeRows &rows = Rows();
    if (!Editable(rows, row))
        return;
    rows[static_cast<std::size_t>(row)].Count = count;
    Recalculate(rows, row);
}

void ConsumePointScreenModel::SetPoints(int row, double points)
{
    PointExchangeRows &rows = Rows();
    if (!PointsEditable() || !Editable(rows, row))
        return;
    // Typed points last until the next Recalculate. With goods of 50 points and a count of 2, a
    // typed 80 replaces 100, and changing the count to 3 then gives 150.
    rows[static_cast<std::size_t>(row)].Points = points;
    Sum(rows);
}

void ConsumePointScreenModel::ClearRow(int row)
{
    PointExchangeRows &rows = Rows();
    if (!Editable(rows, row))
        return;
    rows[static_cast<std::size_t>(row)] = PointExchangeRow{};
    // Sum is called directly because Recalculate returns early for an empty row and would leave
    // the cleared points in the total.
    Sum(rows);
}

void ConsumePointScreenModel::SetCoupon(int row, const PointCouponChoice &choice)
{
    if (!Editable(m_couponRows, row))
        return;
    PointExchangeRow &r = m_couponRows[static_cast<std::size_t>(row)];
    r.Coupon = choice;
    r.Fid.clear();
    Recalculate(m_couponRows, row);
}

bool ConsumePointScreenModel::PickGoods(int row)
{
    if (!Editable(m_goodsRows, row))
        return false;
    std::shared_ptr<const model::TPointExchange> exchange;
    std::shared_ptr<const model::TPointOrderDetail> detail;
    std::vector<TPointDetailItem> taken;
    if (m_ports.Till.Online && m_ports.ExchangedAmounts) {
        const auto query = LimitedGoodsQuery(m_ports.Goods.Activities.get(), m_ports.Goods.Today);
        if (!query.empty())
            taken = m_ports.ExchangedAmounts(query);
    }
    if (!SelectPointExchangeGoods(m_goods, m_ports.Goods, std::move(taken), m_ports.Till.Online,
                                  m_ports.RunGoodsPicker, exchange, detail))
        return false;
    // The picker returns an exchange or a detail, not an index, so the choice is found again by
    // its numbers: GoodsNum for an exchange, item and grade together for a detail. Goods that were
    // left out of m_choices find no match, and the row stays as it was.
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        const TSortPoitObject &entry = m_goods[static_cast<std::size_t>(m_choices[i].second)];
        const bool same = exchange ? entry.Exchange && entry.Exchange->GoodsNum == exchange->GoodsNum
                                   : entry.Detail && entry.Detail->ItemNum == detail->ItemNum &&
                                         entry.Detail->ItemGradeNum == detail->ItemGradeNum;
        if (same) {
            // Rows() follows the page, so the goods page is selected to keep later edits on the
            // same rows that the new total is summed from.
            m_page = PointPage::Goods;
            ChooseGoods(row, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool ConsumePointScreenModel::PickCoupon(int row)
{
    if (!Editable(m_couponRows, row))
        return false;
    PointCouponChoice choice;
    if (!SelectPointTicketParam(m_ports.Coupons, m_ports.RunCouponPicker, choice))
        return false;
    SetCoupon(row, choice);
    return true;
}

bool ConsumePointScreenModel::Key(ConsumePointKey key)
{
    // These keys work even with Shortcuts off. Exchange is refused on the purchase page because
    // Rows() would hand over the goods rows there. Cancel changes nothing in the model and just
    // reports the key as handled.
    switch (key) {
    case ConsumePointKey::Exchange: return m_page != PointPage::Purchase && Exchange();
    case ConsumePointKey::Cancel: return true;
    case ConsumePointKey::Design:
        if (m_ports.DesignReport)
            m_ports.DesignReport();
        else
            m_ports.Exchange.Prompt->message("报表设计器不可用");
        return true;
    default: break;
    }
    if (!m_ports.Shortcuts)
        return false;
    core::IPrompt &prompt = *m_ports.Exchange.Prompt;
    // Relies on the three keys of each group being declared next to each other and in row order:
    // Pick3 minus Pick1 gives row 2.
    const auto index = [](ConsumePointKey k, ConsumePointKey first) {
        return static_cast<int>(k) - static_cast<int>(first);
    };
    switch (key) {
    case ConsumePointKey::GoodsPage: ShowPage(PointPage::Goods); return true;
    case ConsumePointKey::CouponPage: ShowPage(PointPage::Coupons); return true;
    case ConsumePointKey::PurchasePage: ShowPage(PointPage::Purchase); return true;
    case ConsumePointKey::Pick1:
    case ConsumePointKey::Pick2:
    case ConsumePointKey::Pick3: {
        const int row = index(key, ConsumePointKey::Pick1);
        if (m_page == PointPage::Goods)
            return PickGoods(row);
        return m_page == PointPage::Coupons && PickCoupon(row);
    }
    case ConsumePointKey::Count1:
    case ConsumePointKey::Count2:
    case ConsumePointKey::Count3: {
        const int row = index(key, ConsumePointKey::Count1);
        // Editable comes before the prompt, so nobody is asked for a number that a locked row
        // would then ignore.
        if (m_page == PointPage::Purchase || !Editable(Rows(), row))
            return false;
        const auto count = prompt.inputWholeNumber(Rows()[static_cast<std::size_t>(row)].Count, "");
        if (!count)
            return false;
        SetCount(row, static_cast<int>(*count));
        return true;
    }
    case ConsumePointKey::Points1:
    case ConsumePointKey::Points2:
    case ConsumePointKey::Points3: {
        const int row = index(key, ConsumePointKey::Points1);
        if (m_page == PointPage::Purchase || !PointsEditable() || !Editable(Rows(), row))
            return false;
        const auto points = prompt.inputNumber(Rows()[static_cast<std::size_t>(row)].Points, "");
        if (!points)
            return false;
        SetPoints(row, *points);
        return true;
    }
    default: return false;
    }
}

bool ConsumePointScreenModel::Exchange()
{
    const bool done = m_action.Run(m_page, Rows());
    // Summed whether or not the run succeeded, so rows marked Sent drop out of the total and the
    // rest remain.
    Sum(Rows());
    return done;
}

void ConsumePointScreenModel::History()
{
    // Does nothing without the port, the same condition that HistoryVisible reports to the view.
    if (m_ports.ShowHistory)
        m_ports.ShowHistory(m_card.CardUserNum, std::to_string(m_card.Member.CustomerId));
}

} // namespace cards
