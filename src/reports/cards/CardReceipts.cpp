#include "reports/cards/CardReceipts.h"

#include "config/ICCardConfig.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPoints.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "model/promotions.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace reports {

namespace {

using V = ReportValue;

class TTillCardReceiptLookups final : public ICardReceiptLookups
{
public:
    std::string PosMachineName(const std::string &terminalId) override
    {
        const auto machine = params::FindPosMachineByTerminalId(terminalId);
        return machine ? machine->PosMachineName : std::string();
    }
    std::string BranchName(const std::string &bookCode, int branchNum) override
    {
        params::TCachedLists *lists = params::Session().CachedLists();
        return lists ? lists->GetBranchName(bookCode, branchNum) : std::string("未知分店");
    }
    std::string TenantName() override
    {
        params::TCachedLists *lists = params::Session().CachedLists();
        const auto current = lists ? lists->GetCurrentBranch() : nullptr;
        return current && current->PeekSystemBook() ? current->PeekSystemBook()->BookName : std::string();
    }
    std::shared_ptr<const model::TBranch> FindBranch(const std::string &bookCode, int branchNum) override
    {
        params::TCachedLists *lists = params::Session().CachedLists();
        const model::TBranch *branch = lists ? lists->FindCacheBranch(bookCode, branchNum) : nullptr;
        if (!branch)
            return nullptr;
        auto copy = std::make_shared<model::TBranch>();
        copy->BranchAddr = branch->BranchAddr;
        copy->BranchPhone = branch->BranchPhone;
        return copy;
    }
    double CardPoint(int cardUserNum, int cardType) override
    {
        // a receipt prints no made-up balance for points that could not be read
        const double points = params::ReadCardPoint(cardUserNum, cardType);
        return points > params::kCardPointUnreadable ? points : 0;
    }
    std::string BookCode() override { return params::Session().BookCode(); }
};

ICardReceiptLookups &CardLookupsOr(ICardReceiptLookups *lookups)
{
    return lookups != nullptr ? *lookups : TillCardReceiptLookups();
}

//! A one-row data set's field.
void OneRow(FieldDataSet &set, const char *name, std::function<V()> value, bool declared = true)
{
    set.Field(name, [value = std::move(value)](int) { return value(); }, declared);
}

int CountOf(const model::TTicketSendDetailArray *coupons)
{
    return coupons ? coupons->Count() : 0;
}

//! The present coupons' seven fields, as the deposit and the point exchange list them.
void CouponFields(FieldDataSet &set,
                  std::function<const model::TTicketSendDetailArray *()> coupons,
                  ICardReceiptLookups &lookups)
{
    auto at = [coupons = std::move(coupons)](int row) -> const model::TTicketSendDetail & {
        return *(*coupons())[row];
    };
    set.Field("消费券号", [at](int row) { return V(at(row).TicketSendDetailPrintNum); })
        .Field("面值", [at](int row) { return V(at(row).TicketSendDetailValue); })
        .Field("有效日期",
               [at](int row) { return V(core::FormatDateTime("yyyy-mm-dd", at(row).TicketSendDetailValidDate)); })
        .Field("消费券类型", [at](int row) { return V(at(row).TicketSendDetailType); })
        .Field("消费券备注", [at](int row) { return V(at(row).TicketSendDetailMemo); })
        .Field("生效日期", [at](int row) { return V(at(row).TicketSendDetailValidStart); })
        .Field("发券分店", [at, &lookups](int row) {
            return V(lookups.BranchName(lookups.BookCode(), at(row).TicketSendDetailSendBranch));
        });
}

//! The printer of the card settings: the printer's name and whether it prints at once.
std::shared_ptr<const config::TICCardConfig> CardPrinter()
{
    return config::GetICCardConfig();
}

} // namespace

ICardReceiptLookups &TillCardReceiptLookups()
{
    static TTillCardReceiptLookups lookups;
    return lookups;
}

std::string ReceiptCardNo(const std::string &number)
{
    const auto param = params::GetPosSaleParam();
    if (param && param->HideCenterThreeCardNum && number.size() > 4 && params::IsPromotionTipOnReceipt())
        return params::MaskMiddleThree(number);
    return number;
}

std::string ReceiptPhone(const std::string &phone)
{
    const auto param = params::GetPosSaleParam();
    if (param && param->HideCenterFourPhoneNum && !phone.empty() && params::IsPromotionTipOnReceipt())
        return phone.substr(0, 3) + "****" + (phone.size() > 7 ? phone.substr(7, 4) : std::string());
    return phone;
}

std::string ReceiptName(const std::string &name)
{
    const auto param = params::GetPosSaleParam();
    if (param && param->HideFame && !name.empty())
        return params::GetLeadingChar(name) + "**";
    return name;
}

std::vector<CouponTypeCount> GroupCouponsByType(const model::TTicketSendDetailArray *coupons)
{
    std::vector<CouponTypeCount> groups;
    for (int i = 0; i < CountOf(coupons); ++i) {
        const std::string &type = (*coupons)[i]->TicketSendDetailType;
        auto found = std::find_if(groups.begin(), groups.end(), [&type](const CouponTypeCount &g) { return g.Type == type; });
        if (found == groups.end())
            groups.push_back({type, 1});
        else
            ++found->Count;
    }
    return groups;
}

ReportValue PointToStoredValue(const std::string &memo)
{
    if (memo.find("积分转储值") == std::string::npos)
        return V(0.0);
    const std::size_t open = memo.find('[');
    const std::size_t close = memo.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return V(std::string());
    return V(memo.substr(open + 1, close - open - 1));
}

// --- the deposit -----------------------------------------------------------------------------

TFrmRptDeposit::TFrmRptDeposit(const model::TCardDeposit &deposit, bool reprint, ICardReceiptLookups &lookups)
    : PrintForm(kind::CardDeposit)
    , m_deposit(deposit)
    , m_reprint(reprint)
    , m_groups(GroupCouponsByType(deposit.PeekPresendTicketSendDetails()))
    , m_user("frxUserDataSet1", [] { return 1; })
    , m_coupons("frxsrdtstPresentTicket", [&deposit] { return CountOf(deposit.PeekPresendTicketSendDetails()); })
    , m_summary("frxsrdtstTicketSumDetail", [this] { return static_cast<int>(m_groups.size()); })
{
    const model::TCardDeposit &d = m_deposit;
    FieldDataSet &u = m_user;
    // declared for the designer in this order; the "(次,分钟)" names are answered, not listed
    OneRow(u, "流水号", [&d] { return V(d.DepositFid); });
    OneRow(u, "表面卡号", [&d] { return V(ReceiptCardNo(d.DepositPrintedNum)); });
    OneRow(u, "实存金额", [&d] { return V(d.DepositCash); });
    OneRow(u, "存款积分", [&d] { return V(d.DepositPoint); });
    OneRow(u, "发票金额", [&d] { return V(d.DepositInvoice); });
    OneRow(u, "存款日期", [&d] { return V(d.DepositDate); });
    OneRow(u, "操作员", [&d] { return V(d.DepositOperator); });
    OneRow(u, "收款机名称", [&d, &lookups] { return V(lookups.PosMachineName(d.DepositMachine)); });
    OneRow(u, "存款分店", [&d, &lookups] {
        return V(d.BranchNum == 99 ? lookups.TenantName() : lookups.BranchName(d.SystemBookCode, d.BranchNum));
    });
    OneRow(u, "分店地址", [&d, &lookups] {
        const auto branch = lookups.FindBranch(d.SystemBookCode, d.BranchNum);
        return V(branch ? branch->BranchAddr : std::string());
    });
    OneRow(u, "分店电话", [&d, &lookups] {
        const auto branch = lookups.FindBranch(d.SystemBookCode, d.BranchNum);
        return V(branch ? branch->BranchPhone : std::string());
    });
    OneRow(u, "会员手机号码", [&d] { return V(ReceiptPhone(d.CardUserPhone)); });
    OneRow(u, "原始会员卡号",
           [&d] { return V(d.DepositPaymentTypeName == "老会员转卡" ? d.DepositBillref : std::string()); });
    OneRow(u, "支付方式", [&d] { return V(d.DepositPaymentTypeName); });
    OneRow(u, "付款金额", [&d] { return V(d.DepositCash); });
    OneRow(u, "存款金额", [&d] { return V(d.DepositMoney); });
    OneRow(u, "存款前余额", [&d] { return V(d.DepositBalance); });
    OneRow(u, "会员姓名", [&d] { return V(ReceiptName(d.DepositCustName)); });
    OneRow(u, "存款后本金余额", [&d] {
        return V(d.DepositBalance + d.DepositMoney - d.DepositPresentBalance - d.DepositPresentMoney);
    });
    OneRow(u, "存款后赠金余额", [&d] { return V(d.DepositPresentBalance + d.DepositPresentMoney); });
    OneRow(u, "重打标记", [this] { return V(m_reprint); });
    OneRow(u, "存款前余额(次,分钟)", [&d] { return V(d.DepositBalance); }, false);
    OneRow(u, "存入金额(次,分钟)", [&d] { return V(d.DepositMoney); }, false);
    CouponFields(m_coupons, [&d] { return d.PeekPresendTicketSendDetails(); }, lookups);
    m_summary.Field("消费券信息", [this](int row) {
        const CouponTypeCount &g = m_groups[static_cast<std::size_t>(row)];
        return V(g.Type + "*" + std::to_string(g.Count));
    });
    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
}

void TFrmRptDeposit::Fill()
{
    Variables().Set("Var_BalanceAfter", V(m_deposit.DepositBalance + m_deposit.DepositMoney));
}

std::string TFrmRptDeposit::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/CardDeposit.xml");
}

// --- the payment from a card -----------------------------------------------------------------

TFrmRptConsume::TFrmRptConsume(const model::TCardConsume &consume, ICardReceiptLookups &lookups)
    : PrintForm(kind::CardConsume)
    , m_consume(consume)
    , m_user("frxUserDataSet1", [] { return 1; })
{
    const model::TCardConsume &c = m_consume;
    FieldDataSet &u = m_user;
    OneRow(u, "流水号", [&c] { return V(c.ConsumeFid); });
    OneRow(u, "表面卡号", [&c] { return V(ReceiptCardNo(c.ConsumePrintedNum)); });
    OneRow(u, "消费前余额(次,分钟)", [&c] { return V(c.ConsumeBalance); });
    OneRow(u, "总消费金额", [&c] { return V(c.ConsumeTotalMoney); });
    OneRow(u, "消费折扣", [] { return V(); });
    OneRow(u, "四舍五入金额", [&c] { return V(c.ConsumeRound); });
    OneRow(u, "消费金额(次,分钟)", [&c] { return V(c.ConsumeMoney); });
    OneRow(u, "消费发票", [&c] { return V(c.ConsumeInvoice); });
    OneRow(u, "消费日期", [&c] { return V(c.ConsumeDate); });
    OneRow(u, "操作员", [&c] { return V(c.ConsumeOperator); });
    OneRow(u, "消费后余额", [&c] { return V(c.ConsumeBalance - c.ConsumeMoney); });
    OneRow(u, "消费后本金余额", [&c] {
        return V((c.ConsumeBalance - c.ConsumePresentBalance) - (c.ConsumeMoney - c.ConsumePresentMoney));
    });
    OneRow(u, "消费后赠金余额", [&c] { return V(c.ConsumePresentBalance - c.ConsumePresentMoney); });
    OneRow(u, "消费积分", [&c] { return V(c.ConsumePoint); }, false);
    OneRow(u, "卡内积分", [&c, &lookups] { return V(lookups.CardPoint(c.ConsumeCustNum, c.ConsumeCardType)); }, false);
    AddDataSet(m_user);
}

std::string TFrmRptConsume::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/CardConsume.xml");
}

// --- the point exchange ----------------------------------------------------------------------

TFrmRptPoint::TFrmRptPoint(const model::TConsumePoint &point, ICardReceiptLookups &lookups)
    : PrintForm(kind::PointExchange)
    , m_point(point)
    , m_user("frxUserDataSet1", [] { return 1; })
    , m_coupons("frxsrdtstPresentTicket", [&point] { return CountOf(point.PeekPresendTicketSendDetails()); })
{
    const model::TConsumePoint &p = m_point;
    FieldDataSet &u = m_user;
    OneRow(u, "客户编号", [&p] { return V(static_cast<std::int64_t>(p.ConsumePointCustNum)); });
    OneRow(u, "表面卡号", [&p] { return V(ReceiptCardNo(p.ConsumePointPrintedNum)); });
    OneRow(u, "物理卡号", [&p] { return V(p.ConsumePointPhysicalNum); });
    OneRow(u, "兑换日期", [&p] { return V(p.ConsumePointDate); });
    OneRow(u, "原始积分", [&p] { return V(p.ConsumePointBalance); });
    OneRow(u, "兑换积分", [&p] { return V(p.ConsumePointPoint); });
    OneRow(u, "操作员", [&p] { return V(p.ConsumePointOperator); });
    OneRow(u, "备注", [&p] { return V(p.ConsumePointMemo); });
    OneRow(u, "操作分店", [&p, &lookups] { return V(lookups.BranchName(p.SystemBookCode, p.BranchNum)); });
    OneRow(u, "转储值金额", [&p] { return PointToStoredValue(p.ConsumePointMemo); });
    OneRow(u, "换购金额", [&p] {
        return V(p.ConsumePointMoney != 0 ? core::FormatFloat("#,##0.00", p.ConsumePointMoney) : std::string());
    });
    CouponFields(m_coupons, [&p] { return p.PeekPresendTicketSendDetails(); }, lookups);
    for (IReportDataSet *set : DataSetsInOrder())
        AddDataSet(*set);
}

void TFrmRptPoint::Fill()
{
    Variables().Set("Var_PointsLeft", V(m_point.ConsumePointBalance - m_point.ConsumePointPoint));
    Variables().Set("Var_PrintTime", V(core::Now()));
}

std::string TFrmRptPoint::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/ConsumePoint.xml");
}

// --- the card replacement --------------------------------------------------------------------

TFrmRptReplace::TFrmRptReplace(const model::TReplaceCard &replace)
    : PrintForm(kind::ReplaceCard)
    , m_replace(replace)
    , m_user("frxUserDataSet1", [] { return 1; })
{
    const model::TReplaceCard &r = m_replace;
    FieldDataSet &u = m_user;
    OneRow(u, "客户编号", [&r] { return V(static_cast<std::int64_t>(r.ReplaceCardCustNum)); });
    OneRow(u, "操作时间", [&r] { return V(r.ReplaceCardOperateTime); });
    OneRow(u, "会员姓名", [&r] { return V(r.ReplaceCardCustName); });
    OneRow(u, "原卡号", [&r] { return V(r.ReplaceCardOldPrintedNum); });
    OneRow(u, "原物理卡号", [&r] { return V(r.ReplaceCardOldPhysicalNum); });
    OneRow(u, "原有效期", [&r] { return V(r.ReplaceCardOldDeadline); });
    OneRow(u, "新卡号", [&r] { return V(r.ReplaceCardNewPrintedNum); });
    OneRow(u, "新物理卡号", [&r] { return V(r.ReplaceCardNewPhysicalNum); });
    OneRow(u, "新有效期", [&r] { return V(r.ReplaceCardNewDeadline); });
    OneRow(u, "操作员", [&r] { return V(r.ReplaceCardOperator); });
    OneRow(u, "换卡费", [&r] { return V(r.ReplaceCardMoney); });
    OneRow(u, "备注", [&r] { return V(r.ReplaceCardMemo); });
    AddDataSet(m_user);
}

std::string TFrmRptReplace::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/ReplaceCard.xml");
}

TFrmRptRelat::TFrmRptRelat(const model::TRelatCard &renewal)
    : PrintForm(kind::RelatCard)
    , m_renewal(renewal)
    , m_user("frxUserDataSet1", [] { return 1; })
{
    const model::TRelatCard &r = m_renewal;
    FieldDataSet &u = m_user;
    OneRow(u, "客户编号", [&r] { return V(static_cast<std::int64_t>(r.RelatCardCustNum)); });
    OneRow(u, "会员卡号", [&r] { return V(ReceiptCardNo(r.RelatCardPrintedNum)); });
    OneRow(u, "会员姓名", [&r] { return V(ReceiptName(r.RelatCardCustName)); });
    OneRow(u, "物理卡号", [&r] { return V(r.RelatCardPhysicalNum); });
    OneRow(u, "原有效期", [&r] { return V(r.RelatCardOldDeadline); });
    OneRow(u, "新有效期", [&r] { return V(r.RelatCardNewDeadline); });
    OneRow(u, "操作员", [&r] { return V(r.RelatCardOperator); });
    OneRow(u, "操作时间", [&r] { return V(r.RelatCardOperateTime); });
    OneRow(u, "续卡费", [&r] { return V(r.RelatCardMoney); });
    OneRow(u, "备注", [&r] { return V(r.RelatCardMemo); });
    AddDataSet(m_user);
}

std::string TFrmRptRelat::BuiltInTemplateText() const
{
    return ResourceText(":/reports/cards/RelatCard.xml");
}

// --- the print entries -----------------------------------------------------------------------

namespace {

//! The kind's template into the form's report and the form's data; false when abandoned.
bool LoadCardTemplate(PrintForm &form, const char *overrideFile, std::string &printMode)
{
    if (!LoadKindTemplate(form.GetReport(), overrideFile, form.Kind(), TemplateSelection::ChooseOrDefault, printMode))
        return false;
    form.Fill();
    return true;
}

} // namespace

bool PrintCardDepositReceipt(const model::TCardDeposit *deposit, bool reprint, ICardReceiptLookups *lookups)
{
    if (deposit == nullptr || !IsReportPrintEnabledCached(kind::CardDeposit))
        return false;
    TFrmRptDeposit form(*deposit, reprint, CardLookupsOr(lookups));
    std::string printMode;
    if (!LoadCardTemplate(form, kCardDepositOverrideFile, printMode))
        return false;
    const auto card = CardPrinter();
    return PrintLoadedReport(form.GetReport(), card->Printer.WinName, card->Printer.Auto, printMode, true, false);
}

bool PrintCardConsumeReceipt(const model::TCardConsume *consume, ICardReceiptLookups *lookups)
{
    if (consume == nullptr || !IsReportPrintEnabledCached(kind::CardConsume))
        return false;
    TFrmRptConsume form(*consume, CardLookupsOr(lookups));
    std::string printMode;
    if (!LoadCardTemplate(form, kCardConsumeOverrideFile, printMode) || form.GetReport().Copies() == 0)
        return false;
    const auto card = CardPrinter();
    return PrintLoadedReport(form.GetReport(), card->Printer.WinName, card->Printer.Auto, printMode, true, false);
}

bool PrintConsumePointReceipt(const model::TConsumePoint *point, ICardReceiptLookups *lookups)
{
    if (point == nullptr || !IsReportPrintEnabledCached(kind::PointExchange))
        return false;
    TFrmRptPoint form(*point, CardLookupsOr(lookups));
    std::string printMode;
    if (!LoadCardTemplate(form, kConsumePointOverrideFile, printMode))
        return false;
    const auto card = CardPrinter();
    return PrintLoadedReport(form.GetReport(), card->Printer.WinName, card->Printer.Auto, std::string(), false, false);
}

bool PrintReplaceCardReceipt(const model::TReplaceCard *replace)
{
    if (replace == nullptr || !IsReportPrintEnabled(kind::ReplaceCard))
        return false;
    TFrmRptReplace form(*replace);
    std::string printMode;
    if (!LoadCardTemplate(form, kReplaceCardOverrideFile, printMode))
        return false;
    // printed at once whatever the card settings say of the preview
    return PrintLoadedReport(form.GetReport(), CardPrinter()->Printer.WinName, true, std::string(), false, false);
}

bool PrintRelatCardVoucher(const model::TRelatCard *renewal)
{
    if (renewal == nullptr || !IsReportPrintEnabled(kind::RelatCard))
        return false;
    TFrmRptRelat form(*renewal);
    std::string printMode;
    if (!LoadCardTemplate(form, kRelatCardOverrideFile, printMode))
        return false;
    return PrintLoadedReport(form.GetReport(), CardPrinter()->Printer.WinName, true, std::string(), false, false);
}

} // namespace reports
