// The 触联 refund input ("退货信息录入") without widgets: the cashier types the numbers of the
// original bank-terminal transaction (reference, batch and voucher numbers, and the return
// order number unless the order was paid with the 触联 prepaid card); OK writes them into every
// tender's bill number as the terminal reads it and runs the refund (kind 50) through the
// configured integration. A refund whose answer proves nothing closes Unknown after the cashier
// was told to check the terminal's slip: it is never sent again by itself.
#pragma once

#include "params/payment/TerminalAnswer.h"

#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}
namespace platform {
class IKeyboardSignal;
}

namespace checkout {

class IBankTerminalDispatch;

class ChulianRefundInputModel
{
public:
    static constexpr const char *kCaption = "退货信息录入";
    static constexpr const char *kBillNoLabel = "原参考号：";
    static constexpr const char *kOrderNoLabel = "批次号：";
    static constexpr const char *kLinkNoLabel = "凭证号：";
    static constexpr const char *kReturnNoLabel = "退货订单号：";
    static constexpr const char *kOkCaption = "确定";
    static constexpr const char *kCancelCaption = "取消";
    static constexpr const char *kPrepaidCard = "触联预付卡支付";
    //! The terminal's refund.
    static constexpr int kRefundKind = 50;

    enum class Closed { Open, Ok, Cancel, Unknown };

    //! `errorText` is the caller's (the terminal's reason comes back in it); `payType` the
    //! integration of the device settings. Caps Lock is switched off on creation, so that the
    //! letters of the return number arrive as typed (null: nothing to switch).
    ChulianRefundInputModel(model::TPosOrder &order,
                            std::string &errorText,
                            IBankTerminalDispatch &bank,
                            std::string payType,
                            core::IPrompt &prompt,
                            platform::IKeyboardSignal *keyboard = nullptr);

    //! The show step: the return number is asked unless a tender is the prepaid card.
    void Show();
    bool NeedReturnNo() const noexcept { return m_needReturnNo; }
    //! What the return-number edit takes: backspace, digits and letters.
    static bool ReturnNoAccepts(char key);
    //! OK with the four edits: a missing number is named and the dialog stays (Open); else the
    //! terminal decides between Ok, Cancel and Unknown.
    Closed Ok(const std::string &billNo,
              const std::string &orderNo,
              const std::string &linkNo,
              const std::string &returnNo);
    //! The bill number a tender gets: the return number (32, blanks on the right, cut), the
    //! reference number (12), the batch number (6) and the voucher number (6), zeros on the
    //! left, and the order date "yyyymmdd"; without the return number for the prepaid card.
    std::string BillNoOf(bool withReturnNo,
                         const std::string &billNo,
                         const std::string &orderNo,
                         const std::string &linkNo,
                         const std::string &returnNo) const;
    Closed State() const noexcept { return m_state; }

private:
    model::TPosOrder &m_order;
    std::string &m_errorText;
    IBankTerminalDispatch &m_bank;
    std::string m_payType;
    core::IPrompt &m_prompt;
    bool m_needReturnNo = true;
    Closed m_state = Closed::Open;
};

} // namespace checkout
