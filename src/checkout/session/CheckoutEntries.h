// The sale screen's one checkout entry over the screens that make it up: the payment screen,
// the quick cash screen, the two windows after a sale and the abnormal-order recovery. The
// shell fills each road with the screen it has built; a road not filled refuses (false,
// nothing shown, the cashier's cancel for the evaluation), so that a till without one of them
// never settles by accident.
#pragma once

#include "checkout/api/CheckoutEntry.h"

#include <functional>

namespace checkout {

class IPartnerRefunds;

struct CheckoutEntryRoads
{
    std::function<bool(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender)> TouchPayment = {};
    std::function<bool(std::unique_ptr<model::TPosOrder> &order)> CashPayment = {};
    std::function<void(const model::TPosOrder &order)> ChangeWindow = {};
    std::function<int(const std::string &text)> Evaluation = {};
    std::function<bool(model::TPosOrder &order, bool showDialogs, const std::string &appealNo, bool paymentFlag)>
        Recovery = {};
    std::function<bool(std::string &code, std::string &payTypeName, bool checkMemberPay, bool acceptDeviceCodes,
                       double amount)>
        PayCode = {};
    std::function<bool(model::TCardDeposit &deposit)> BankInput = {};
    std::function<bool(model::TPosOrder &order, const std::string &payTypeName)> CustomerScanCode = {};
    std::function<bool(std::unique_ptr<model::TPosOrder> order,
                       const std::string &payTypeName,
                       std::function<void(TPseudoPayResult)> done)>
        PseudoOrderPay = {};
    std::function<services::TPeerOutcome(model::TCardDeposit &deposit, const TTerminalCallStarting &starting)>
        ChulianDeposit = {};
    std::function<int(std::unique_ptr<model::TPosOrder> &order, int &step, const std::string &payType,
                      const std::string &payCode, bool fromSaleScreen)>
        OnlineSettlement = {};
    // the stored-value card settlement and its medium choice
    std::function<bool(std::unique_ptr<model::TPosOrder> &order, const std::string &medium)> CardSettlement = {};
    std::function<std::optional<std::string>()> CardStorage = {};
    //! The partner card programmes' refunds; null refuses them.
    IPartnerRefunds *PartnerRefunds = nullptr;
    //! The refund of a paid order: shown when `interactive`, else silent; `cardRefundState` out.
    //! Answers whether it closed with OK (interactive) or the refund order was stored (silent).
    std::function<bool(const model::TPosOrder &original, model::TPosOrder &refund,
                       const model::TPosOrderDetailArray *couponLines, bool returnCoupons, bool interactive,
                       int &cardRefundState)>
        Refund = {};
    //! The item-coupon redemption dialog.
    std::function<bool()> CouponItemInput = {};
    //! The other cash income or expense dialog.
    std::function<bool()> OtherInOut = {};
    //! The transaction history.
    std::function<bool(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo)> FindPosHistory = {};
};

class CheckoutEntries final : public ICheckoutEntry
{
public:
    explicit CheckoutEntries(CheckoutEntryRoads roads);

    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) override;
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order) override;
    void ShowChangeWindow(const model::TPosOrder &order) override;
    int AskOrderEvaluation(const std::string &text) override;
    bool RecoverAbnormalOrder(model::TPosOrder &order,
                              bool showDialogs,
                              const std::string &appealNo,
                              bool paymentFlag) override;
    bool InputOnlinePayCode(std::string &code,
                            std::string &payTypeName,
                            bool checkMemberPay,
                            bool acceptDeviceCodes,
                            double amount) override;
    bool ShowBankInputForDeposit(model::TCardDeposit &deposit) override;
    bool CreateCustomerScanCode(model::TPosOrder &order, const std::string &payTypeName) override;
    bool PayPseudoOrderOnline(std::unique_ptr<model::TPosOrder> order,
                              const std::string &payTypeName,
                              std::function<void(TPseudoPayResult)> done) override;
    int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                  int &step,
                                  const std::string &payType,
                                  const std::string &payCode,
                                  bool fromSaleScreen) override;
    services::TPeerOutcome ShowChulianDepositPay(model::TCardDeposit &deposit,
                                                 const TTerminalCallStarting &starting) override;
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &medium) override;
    std::optional<std::string> ChooseCardStorage() override;
    bool CanRefundToOriginal(const model::TPosOrder &original, const model::TPosOrder &refund) override;
    bool ShowRefund(const model::TPosOrder &original,
                    model::TPosOrder &refund,
                    const model::TPosOrderDetailArray *couponLines,
                    bool returnCoupons) override;
    bool RunRefund(const model::TPosOrder &original,
                   model::TPosOrder &refund,
                   const model::TPosOrderDetailArray *couponLines,
                   int &cardRefundState,
                   bool returnCoupons) override;
    bool RefundRwMemberPayment(model::TPayment &payment, std::string &message) override;
    bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) override;
    bool RefundQelPayment(const std::string &billNo,
                          model::TPayment &payment,
                          std::string &message) override;

    bool ShowCouponItemInputForm() override;
    bool ShowOtherInOutForm() override;
    bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo) override;

    CheckoutEntryRoads &Roads() noexcept { return m_roads; }

private:
    CheckoutEntryRoads m_roads;
};

} // namespace checkout
