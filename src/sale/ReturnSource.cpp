// The return of a paid order put on the sale screen: the cashier picks the lines to take back,
// and they come in return mode as the current order with the sale's member, so that the refund
// can go back along the sale's route.
#include "sale/SaleScreenModel.h"

#include "calc/OrderTotals.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberReads.h"
#include "params/session/SessionState.h"

#include <utility>

namespace sale {

namespace {

//! A self-service sale of this platform is refunded by its own order number.
constexpr const char *kSelfServiceSource = "淘鲜达自助购";

} // namespace

// Takes ownership of the paid order. The picked lines move into the current order, the member is
// read again, and the paid order is then kept as the original that settlement works against. A
// null order or a cancelled selection leaves the current order and member as they were.
void TSaleScreenModel::LoadReturnSourceOrder(std::unique_ptr<model::TPosOrder> paid)
{
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    if (!paid)
        return;
    // 1.
    std::unique_ptr<model::TPosOrder> picked;
    // The lender's name is taken and cleared in one step, so it serves this one selection even if
    // the dialog is cancelled, and cannot carry over to a later return.
    const std::string lentBy = std::exchange(m_returnLentBy, std::string());
    if (!m_env.Dialogs || !m_env.Dialogs->SelectReturnLines(*paid, picked, lentBy) || !picked)
        return;
    // 2.
    model::TPosOrder &current = CurrentOrder();
    // Setting null hands the old list over, so the lines move without copying. A null list is
    // replaced by an empty one, which keeps the order with a list to work on.
    std::unique_ptr<model::TPosOrderDetailArray> lines = picked->SetPosOrderDetailArray(nullptr);
    current.SetPosOrderDetailArray(lines ? std::move(lines) : std::make_unique<model::TPosOrderDetailArray>());
    // This reference ties the return to its sale. The later checks for an order already returned
    // search by it.
    current.OrderRefBillNo = picked->OrderNo;
    current.OrderCardUser = picked->OrderCardUser;
    current.OrderCardTypeDesc = picked->OrderCardTypeDesc;
    current.OrderPrintedNum = picked->OrderPrintedNum;
    current.OrderCardUserNum = picked->OrderCardUserNum;
    current.OrderCardType = picked->OrderCardType;
    current.ClientFid = picked->ClientFid;
    current.CustomerId = picked->CustomerId;
    current.OrderSource = picked->OrderSource;
    current.OrderCardOpenId = picked->OrderCardOpenId;
    current.BirthDate = picked->BirthDate;
    // From here the values come from the complete paid order rather than from the dialog's
    // selection.
    current.CustomerLevel = paid->CustomerLevel;
    current.CustomerLevelName = paid->CustomerLevelName;
    current.OpenId = paid->OpenId;
    current.OrderCardPhone = paid->OrderCardPhone;
    current.EnableCardChange = paid->EnableCardChange;
    current.CardUserChangeEnabled = paid->CardUserChangeEnabled;
    current.FirstConsumeTime = paid->FirstConsumeTime;
    current.OrderCardAlipayNo = paid->OrderCardAlipayNo;
    current.OrderSoldBy = paid->OrderSoldBy;
    // This is the payment of the whole sale, even when a few of its lines were picked.
    current.OrderOriPaymentMoney = paid->OrderPaymentMoney;
    if (current.OrderSource == kSelfServiceSource)
        current.OrderPayNo = current.OrderRefBillNo;
    // With several payments, the first one stands for the original payment method.
    if (const model::TPaymentArray *payments = picked->PeekPaymentArray(); payments && payments->Count() > 0)
        if (const model::TPayment *first = payments->GetItems(0))
            current.OrderOriPayment = first->PaymentPayBy;
    // 3.
    CardUser.reset();
    // Both are cleared before reading, so a failed read leaves no member rather than the previous
    // customer.
    Customer.reset();
    if (!current.OrderPrintedNum.empty()) {
        try {
            CardUser = params::ReadCardUserByPrintedNum(current.OrderPrintedNum, "", "挂单重新读取卡");
        } catch (const std::exception &e) {
            // A failed card read is logged with the number masked, and the return goes on without
            // the card.
            log.LogError(core::Format("读取卡[%s]失败：%s", core::MaskPaymentCode(current.OrderPrintedNum),
                                      std::string(e.what())));
        }
        if (CardUser && current.OrderCardOpenId.empty())
            current.OrderCardOpenId = CardUser->CardUserOpenId;
    }
    // 4. A member the centre cannot read by id is looked for by the card's number.
    if (!current.CustomerId.empty()) {
        // The card-number lookup runs when the read by id throws and a card number exists. A read
        // that merely returns nothing does not trigger it, and a second failure still lets the
        // return continue.
        try {
            Customer = params::ReadMemberById(current.CustomerId);
        } catch (const std::exception &e) {
            log.LogWarn(std::string("读取会员失败：") + e.what());
            if (!current.OrderPrintedNum.empty()) {
                try {
                    Customer = params::ReadMemberByCardNo(current.OrderPrintedNum);
                } catch (const std::exception &again) {
                    log.LogError(std::string("读取会员失败：") + again.what());
                }
            }
        }
        // Freshly read member values replace those copied from the sale, including the open id the
        // card may have supplied above.
        if (Customer) {
            current.CustomerLevel = Customer->Level;
            current.CardPoint = Customer->Point;
            current.DefaultPointMultiple = Customer->PointMultiple;
            current.OrderCardOpenId = Customer->Openid;
        }
    }
    // 5.
    calc::RecalcPosOrder(current, true, 0);
    log.LogInfo("读取到原单据号：" + current.OrderRefBillNo);
    // Ownership moves to the member first, then OriginalOrder points into it. `paid` is null from
    // here on, so the tip reads the time through OriginalOrder. Replacing m_returnSource would
    // leave that pointer dangling.
    m_returnSource = std::move(paid);
    OriginalOrder = m_returnSource.get();
    // The mode is set before the view is refreshed, so the refresh already runs in return mode.
    ReturnMode = true;
    RefreshOrderView(&current);
    ShowTip("提示：单据号：" + current.OrderRefBillNo + " 交易时间：" +
            core::FormatDateTime("hh:nn", OriginalOrder->OrderTime));
    FocusInput();
}

} // namespace sale
