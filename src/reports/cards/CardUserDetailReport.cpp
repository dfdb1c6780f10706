#include "reports/cards/CardUserDetailReport.h"

#include "params/members/CardLookups.h"
#include "model/state.h"
#include "reports/cards/CardReceipts.h"

#include <cstdint>
#include <utility>

namespace reports {

namespace {

using V = ReportValue;

constexpr const char *kCardUserDetailKind = "消费卡会员明细报表";

V Whole(std::int64_t value)
{
    return V(value);
}

} // namespace

TFrmRptCardUserDetail::TFrmRptCardUserDetail(ICardReceiptLookups *lookups, TCardTypeName cardTypeName)
    : PrintForm(kCardUserDetailKind)
    , m_lookups(lookups ? *lookups : TillCardReceiptLookups())
    , m_cardTypeName(cardTypeName ? std::move(cardTypeName) : TCardTypeName(params::GetCardTypeName))
    , m_cardUser("frxsrdtstCardUser", [] { return 1; }, NameRule::CaseInsensitive)
    , m_deposits("frxsrdtstDeposit", [this] { return m_data.GetCardDepositList()->Count(); }, NameRule::CaseInsensitive)
    , m_money("frxsrdtstMoneyConsume", [this] { return m_moneyConsumes.Count(); }, NameRule::CaseInsensitive)
    , m_amount("frxsrdtstAmountConsume", [this] { return m_amountConsumes.Count(); }, NameRule::CaseInsensitive)
    , m_minute("frxsrdtstMinuteConsume", [this] { return m_minuteConsumes.Count(); }, NameRule::CaseInsensitive)
    , m_points("frxsrdtstPoint", [this] { return m_data.GetConsumePointList()->Count(); }, NameRule::CaseInsensitive)
    , m_relats("frxsrdtstRelat", [this] { return m_data.GetRelatCardList()->Count(); }, NameRule::CaseInsensitive)
    , m_replaces("frxsrdtstReplace", [this] { return m_data.GetReplaceCardList()->Count(); }, NameRule::CaseInsensitive)
    , m_losses("frxsrdtstLoss", [this] { return m_data.GetCardLossList()->Count(); }, NameRule::CaseInsensitive)
{
    const auto card = [this](int) -> const model::TCardUser & { return Card(); };
    const auto balance = [this]() -> const model::TCardBalance & {
        static const model::TCardBalance kNone;
        const model::TCardBalance *b = Card().PeekCardBalance();
        return b ? *b : kNone;
    };
    const auto branch = [this](int branchNum) {
        return V(m_lookups.BranchName(Card().SystemBookCode, branchNum));
    };
    m_cardUser.Field("客户编号", [card](int r) { return Whole(card(r).CardUserNum); })
        .Field("表面卡号", [card](int r) { return V(card(r).CardUserPrintedNum); })
        .Field("会员姓名", [card](int r) { return V(card(r).CardUserCustName); })
        .Field("消费卡余额", [balance](int) { return V(balance().CardBalanceMoney); })
        .Field("积分", [this, card](int r) {
            return V(m_lookups.CardPoint(card(r).CardUserNum, card(r).CardUserCardType));
        })
        .Field("消费总额", [balance](int) { return V(balance().CardBalanceTotalConsume); })
        // listed for the designer; the till has no total of deposits to give
        .Field("存款总额", [](int) { return V(); })
        .Field("发票总额", [card](int r) { return V(card(r).CardUserTotalInvoice); })
        .Field("消费卡类型", [this, card](int r) { return V(m_cardTypeName(card(r).CardUserCardType)); })
        .Field("消费卡状态", [card](int r) {
            const model::TState *state = card(r).PeekCardUserState();
            return V(state ? state->Name : std::string());
        })
        .Field("性别", [card](int r) { return V(card(r).CardUserCustSex); })
        .Field("联系电话", [card](int r) { return V(card(r).CardUserPhone); })
        .Field("E-Mail", [card](int r) { return V(card(r).CardUserEmail); })
        .Field("出生日期", [card](int r) { return V(card(r).CardUserBirth); })
        .Field("证件类型", [card](int r) { return V(card(r).CardUserIdCardType); })
        .Field("证件编号", [card](int r) { return V(card(r).CardUserIdCardNum); })
        .Field("地址", [card](int r) { return V(card(r).CardUserAddress); })
        .Field("开户日期", [card](int r) { return V(card(r).CardUserDate); })
        .Field("发卡分店", [card, branch](int r) { return branch(card(r).CardUserEnrollShop); })
        .Field("发卡操作员", [card](int r) { return V(card(r).CardUserOperator); })
        .Field("刷卡次数", [card](int r) { return Whole(card(r).CardUserBalanceCount); })
        .Field("消费次数", [card](int r) { return Whole(card(r).CardUserConsumeCount); })
        .Field("存款次数", [card](int r) { return Whole(card(r).CardUserDepositCount); })
        .Field("发票次数", [card](int r) { return Whole(card(r).CardUserInvoiceCount); })
        .Field("回收时间", [card](int r) { return V(card(r).CardUserRevokeTime); })
        .Field("回收人", [card](int r) { return V(card(r).CardUserRevoker); })
        .Field("回收门店", [card, branch](int r) { return branch(card(r).CardUserRevokeShop); });

    const auto deposit = [this](int r) -> const model::TCardDeposit & { return *(*m_data.GetCardDepositList())[r]; };
    m_deposits.Field("操作员", [deposit](int r) { return V(deposit(r).DepositOperator); })
        .Field("存款时间", [deposit](int r) { return V(deposit(r).DepositDate); })
        .Field("地点", [deposit](int r) { return V(deposit(r).DepositBranchName); })
        .Field("存款前余额", [deposit](int r) { return V(deposit(r).DepositBalance); })
        .Field("实存金额", [deposit](int r) { return V(deposit(r).DepositCash); })
        .Field("存入金额", [deposit](int r) { return V(deposit(r).DepositMoney); })
        .Field("发票金额", [deposit](int r) { return V(deposit(r).DepositInvoice); })
        .Field("存款分类", [deposit](int r) { return V(params::GetDepositSourceName(deposit(r).DepositCategory)); })
        .Field("储值类型", [deposit](int r) { return V(deposit(r).DepositType); })
        .Field("存款方式", [deposit](int r) { return V(deposit(r).DepositPaymentTypeName); })
        .Field("序号", [](int r) { return Whole(r + 1); });

    const std::pair<FieldDataSet *, model::TCardConsumeArray *> consumeSets[] = {
        {&m_money, &m_moneyConsumes}, {&m_amount, &m_amountConsumes}, {&m_minute, &m_minuteConsumes}};
    for (const auto &[set, list] : consumeSets) {
        const auto consume = [list = list](int r) -> const model::TCardConsume & { return *(*list)[r]; };
        set->Field("操作员", [consume](int r) { return V(consume(r).ConsumeOperator); })
            .Field("消费时间", [consume](int r) { return V(consume(r).ConsumeDate); })
            .Field("消费前余额", [consume](int r) { return V(consume(r).ConsumeBalance); })
            .Field("消费金额", [consume](int r) { return V(consume(r).ConsumeMoney); })
            .Field("发票金额", [consume](int r) { return V(consume(r).ConsumeInvoice); })
            .Field("地点", [consume](int r) { return V(consume(r).ConsumeBranchName); })
            .Field("消费类型", [consume](int r) { return V(consume(r).ConsumeType); })
            .Field("消费分类", [consume](int r) { return V(params::GetConsumeSourceName(consume(r).ConsumeCategory)); })
            .Field("序号", [](int r) { return Whole(r + 1); })
            .Field("会员姓名", [consume](int r) { return V(consume(r).ConsumeCustName); }, false)
            .Field("表面卡号", [consume](int r) { return V(consume(r).ConsumePrintedNum); }, false);
    }

    const auto point = [this](int r) -> const model::TConsumePoint & { return *(*m_data.GetConsumePointList())[r]; };
    m_points.Field("兑换日期", [point](int r) { return V(point(r).ConsumePointDate); })
        .Field("地点", [point](int r) { return V(point(r).ConsumePointBranchName); })
        .Field("原始积分", [point](int r) { return V(point(r).ConsumePointBalance); })
        .Field("兑换积分", [point](int r) { return V(point(r).ConsumePointPoint); })
        .Field("操作人", [point](int r) { return V(point(r).ConsumePointOperator); })
        .Field("备注", [point](int r) { return V(point(r).ConsumePointMemo); })
        .Field("序号", [](int r) { return Whole(r + 1); });

    const auto relat = [this](int r) -> const model::TRelatCard & { return *(*m_data.GetRelatCardList())[r]; };
    m_relats.Field("操作时间", [relat](int r) { return V(relat(r).RelatCardOperateTime); })
        .Field("地点", [relat](int r) { return V(relat(r).RelatCardBranchName); })
        .Field("操作员", [relat](int r) { return V(relat(r).RelatCardOperator); })
        .Field("原有效期", [relat](int r) { return V(relat(r).RelatCardOldDeadline); })
        .Field("新有效期", [relat](int r) { return V(relat(r).RelatCardNewDeadline); })
        .Field("续卡费", [relat](int r) { return V(relat(r).RelatCardMoney); })
        .Field("备注", [relat](int r) { return V(relat(r).RelatCardMemo); })
        .Field("序号", [](int r) { return Whole(r + 1); })
        .Field("消费卡类型", [this, relat](int r) { return V(m_cardTypeName(relat(r).RelatCardCardType)); }, false);

    const auto replace = [this](int r) -> const model::TReplaceCard & { return *(*m_data.GetReplaceCardList())[r]; };
    m_replaces.Field("操作时间", [replace](int r) { return V(replace(r).ReplaceCardOperateTime); })
        .Field("地点", [replace](int r) { return V(replace(r).ReplaceCardBranchName); })
        .Field("操作员", [replace](int r) { return V(replace(r).ReplaceCardOperator); })
        .Field("原卡号", [replace](int r) { return V(replace(r).ReplaceCardOldPrintedNum); })
        .Field("原卡有效期", [replace](int r) { return V(replace(r).ReplaceCardOldDeadline); })
        .Field("新卡号", [replace](int r) { return V(replace(r).ReplaceCardNewPrintedNum); })
        .Field("新卡有效期", [replace](int r) { return V(replace(r).ReplaceCardNewDeadline); })
        .Field("换卡费", [replace](int r) { return V(replace(r).ReplaceCardMoney); })
        .Field("备注", [replace](int r) { return V(replace(r).ReplaceCardMemo); })
        .Field("序号", [](int r) { return Whole(r + 1); })
        .Field("会员姓名", [replace](int r) { return V(replace(r).ReplaceCardCustName); }, false);

    const auto loss = [this](int r) -> const model::TCardLoss & { return *(*m_data.GetCardLossList())[r]; };
    m_losses.Field("操作名称", [loss](int r) { return V(loss(r).CardLossOperateName); })
        .Field("操作时间", [loss](int r) { return V(loss(r).CardLossOperateTime); })
        .Field("操作员", [loss](int r) { return V(loss(r).CardLossOperator); })
        .Field("地点", [loss](int r) { return V(loss(r).CardLossBranchName); })
        .Field("备注", [loss](int r) { return V(loss(r).CardLossMemo); })
        .Field("序号", [](int r) { return Whole(r + 1); });

    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
}

std::vector<IReportDataSet *> TFrmRptCardUserDetail::DataSetsInOrder()
{
    return {&m_cardUser, &m_deposits, &m_money, &m_amount, &m_minute, &m_points, &m_relats, &m_replaces, &m_losses};
}

const model::TCardUser &TFrmRptCardUserDetail::Card() const
{
    static const model::TCardUser kEmpty;
    const model::TCardUser *card = m_data.PeekCardUser();
    return card ? *card : kEmpty;
}

std::string TFrmRptCardUserDetail::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/CardUserDetail.xml");
}

} // namespace reports
