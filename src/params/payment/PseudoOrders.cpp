#include "params/payment/PseudoOrders.h"

#include "config/TenantLists.h"
#include "model/StateOps.h"
#include "params/payment/AllpayParam.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

namespace params {

namespace {

constexpr const char *kPseudoOneCodePay = "银联一码付";

struct TPseudoOrderLine
{
    std::string OrderNo;
    std::string Source;
    std::string Operator;
    std::string Memo;
    int ItemNum = 0;
    std::string ItemName;
    double Amount = 0;
    std::string PayType;
};

//! The order, its payment and its detail line as every pseudo order has them.
std::unique_ptr<model::TPosOrder> PseudoOrderOf(const TPseudoOrderTill &till,
                                                const TPseudoOrderLine &line,
                                                const std::string &payCode,
                                                const std::string &oneCodeToken)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->SystemBookCode = till.BookCode;
    order->BranchNum = till.BranchNum;
    order->OrderNo = line.OrderNo;
    order->OrderSource = line.Source;
    order->OrderOperator = line.Operator;
    order->OrderMemo = line.Memo;
    order->OrderMachine = till.MachineId;
    order->OrderPaymentMoney = line.Amount;
    order->OrderBalance = line.Amount;

    model::TPayment &payment = *order->GetPaymentArray()->Add();
    payment.SystemBookCode = till.BookCode;
    payment.BranchNum = till.BranchNum;
    if (till.Shift) {
        payment.ShiftTableBizday = till.Shift->ShiftTableBizday;
        payment.ShiftTableNum = till.Shift->ShiftTableNum;
    }
    payment.PaymentPayBy = line.PayType;
    payment.AccountBankNum = 0;
    payment.PaymentTime = till.Now;
    payment.PaymentReceive = line.Amount;
    payment.PaymentMoney = line.Amount;
    payment.PaymentChange = 0;
    payment.PaymentPaid = 0;
    payment.PaymentBalance = 0;
    payment.PaymentMachine = till.MachineId;
    payment.PaymentCustNum = 0;
    payment.PaymentBillNo = payCode;
    payment.PaymentOnlineUnDiscount = line.Amount;
    if (!oneCodeToken.empty())
        payment.PaymentUuid = oneCodeToken;

    model::TPosOrderDetail &detail = *order->GetPosOrderDetailArray()->Add();
    detail.GetOrderDetailState()->Assign(&model::PosOrderDetailStateSale());
    detail.ItemNum = line.ItemNum;
    detail.OrderDetailItem = line.ItemName;
    detail.OrderDetailAmount = 1;
    detail.OrderDetailPrice = line.Amount;
    return order;
}

bool PseudoAllpaySwitch(const TPseudoOrderTill &till, bool model::TAllpayParam::*flag)
{
    return till.Allpay && (*till.Allpay).*flag;
}

} // namespace

TPseudoOrderTill TillPseudoOrderContext(std::function<int()> branchInDepositList)
{
    ISessionState &session = Session();
    TPseudoOrderTill till;
    till.BookCode = session.BookCode();
    till.BranchNum = session.BranchNum();
    till.MachineId = platform::MachineId();
    till.Shift = session.ActiveShift();
    till.Now = session.Now();
    till.Allpay = GetAllpayParam();
    const auto sale = GetPosSaleParam();
    till.DepositDiscounted = sale && (sale->DepositAlipayDiscounted || sale->EnableShareDepositAndAlicoupon);
    till.DepositListTenant =
        session.TenantLists().Contains(config::tenantlist::DepositBranchListTenants, till.BookCode);
    if (branchInDepositList)
        till.BranchInDepositList = std::move(branchInDepositList);
    else
        till.BranchInDepositList = [&list = session.Memos().DepositList, branch = till.BranchNum] {
            return list.IsBranchInDepositList(branch);
        };
    till.NewGuid = [] { return platform::NewGuidText(); };
    return till;
}

model::TPayment &PseudoOrderPayment(model::TPosOrder &order)
{
    return *order.GetPaymentArray()->GetItems(0);
}

std::unique_ptr<model::TPosOrder> BuildCardDepositPayOrder(const TPseudoOrderTill &till,
                                                           const model::TCardDeposit &deposit,
                                                           const std::string &payCode,
                                                           const std::string &oneCodeToken,
                                                           const std::string &orderNoPrefix)
{
    auto order = PseudoOrderOf(till,
                               {orderNoPrefix + deposit.DepositFid, "卡存款", deposit.DepositOperator,
                                deposit.DepositPrintedNum, 99999999, "卡存款", deposit.DepositCash,
                                deposit.DepositPaymentTypeName},
                               payCode, oneCodeToken);
    model::TPayment &payment = PseudoOrderPayment(*order);
    if (PseudoAllpaySwitch(till, &model::TAllpayParam::PosDepositToCenterAccount)) {
        payment.BranchNum = kCentreAccountBranch;
        order->BranchNum = kCentreAccountBranch;
        order->PosDepositToCenterAccount = true;
        // A branch of the head office's deposit list keeps its own money on the order; the
        // payment still goes to the head office's account.
        if (till.DepositListTenant && till.BranchInDepositList && till.BranchInDepositList() == 1) {
            order->SystemBookCode = till.BookCode;
            order->BranchNum = till.BranchNum;
            order->PosDepositToCenterAccount = false;
        }
    }
    if (till.DepositDiscounted)
        payment.PaymentOnlineUnDiscount = 0;
    order->GetPosOrderDetailArray()->GetItems(0)->OrderDetailPaymentMoney = deposit.DepositCash;
    return order;
}

std::unique_ptr<model::TPosOrder> BuildOtherInoutPayOrder(const TPseudoOrderTill &till,
                                                          const model::TOtherInout &inout,
                                                          const std::string &payCode,
                                                          const std::string &oneCodeToken,
                                                          const std::string &orderNo)
{
    return PseudoOrderOf(till,
                         {orderNo.empty() ? inout.OtherInoutBillNo + "H" : orderNo, "POS其他收支",
                          inout.OtherInoutOperator, "", 99999991, inout.OtherInoutKind,
                          inout.OtherInoutMoney, inout.OtherInoutPaymentType},
                         payCode, oneCodeToken);
}

std::unique_ptr<model::TPosOrder> BuildCardRenewalPayOrder(const TPseudoOrderTill &till,
                                                           const model::TRelatCard &renewal,
                                                           const std::string &payCode,
                                                           const std::string &oneCodeToken)
{
    return PseudoOrderOf(till,
                         {"C" + renewal.RelatCardFid, "续卡", renewal.RelatCardOperator,
                          renewal.RelatCardPrintedNum, 88888888, "续卡", renewal.RelatCardMoney,
                          renewal.RelatCardPaymentTypeName},
                         payCode, oneCodeToken);
}

std::unique_ptr<model::TPosOrder> BuildVipMemberPayOrder(const TPseudoOrderTill &till,
                                                         const model::TVipCardUserLog &log,
                                                         const std::string &payCode,
                                                         const std::string &orderNo,
                                                         const std::string &oneCodeToken,
                                                         int centreAccountKind)
{
    auto order = PseudoOrderOf(till,
                               {orderNo.empty() ? log.VipCardUserLogFid + "Y" : orderNo, "全渠道会员",
                                log.VipCardUserOperator, log.VipCardUserPrintNum, 88888888,
                                "会员" + log.VipCardUserType, log.VipCardUserMoney,
                                log.VipCardUserPayment},
                               payCode, oneCodeToken);
    const bool toCentre =
        (centreAccountKind == 2
         && PseudoAllpaySwitch(till, &model::TAllpayParam::ExchangeCardSaleToCenterAccount))
        || (centreAccountKind == 1
            && PseudoAllpaySwitch(till, &model::TAllpayParam::PosVipCardUserCenterAccount));
    if (toCentre) {
        order->BranchNum = kCentreAccountBranch;
        PseudoOrderPayment(*order).BranchNum = kCentreAccountBranch;
    }
    return order;
}

std::unique_ptr<model::TPosOrder> BuildReplaceCardPayOrder(const TPseudoOrderTill &till,
                                                           const model::TReplaceCard &replacement,
                                                           const std::string &payCode,
                                                           const std::string &oneCodeToken)
{
    return PseudoOrderOf(till,
                         {"B" + replacement.ReplaceCardFid, "换卡", replacement.ReplaceCardOperator,
                          replacement.ReplaceCardNewPrintedNum, 88888888, "换卡",
                          replacement.ReplaceCardMoney, replacement.ReplaceCardPaymentTypeName},
                         payCode, oneCodeToken);
}

std::unique_ptr<model::TPosOrder> BuildShiftIncomePayOrder(const TPseudoOrderTill &till,
                                                           const model::TShiftTable &shift,
                                                           const std::string &payTypeName,
                                                           const std::string &payCode)
{
    std::string payType = payTypeName;
    std::string token;
    const std::string prefix = std::string(kPseudoOneCodePay) + ",";
    if (payTypeName.find(kPseudoOneCodePay) != std::string::npos) {
        payType = kPseudoOneCodePay;
        if (payTypeName.compare(0, prefix.size(), prefix) == 0)
            token = payTypeName.substr(prefix.size());
    }
    return PseudoOrderOf(till,
                         {till.NewGuid ? till.NewGuid() : platform::NewGuidText(), "交班收入",
                          shift.ShiftTableUserName,
                          shift.ShiftTableBizday + "-" + std::to_string(shift.ShiftTableNum), 88888888,
                          "交班现金收入", shift.ShiftTableActualMoney, payType},
                         payCode, token);
}

} // namespace params
