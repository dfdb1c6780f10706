// The payment screen's configured keys F5 and F6: which configured tender each shows (the
// partner payment "第三方支付", the meal card "餐卡", the Douyin card "抖音惠享卡" or another
// configured type), and what a press does: the other-payment dialog with the key's type, or
// one of the partner dialogs with the order's payment reference. A partner dialog charges at
// once; the caller keeps the tender it fills.
#pragma once

#include "checkout/partners/PartnerPayInputModel.h"
#include "checkout/tender/AmountInputModels.h"
#include "services/rpc/GiftRpcService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace model {
class TPayment;
class TPosOrder;
} // namespace model
namespace services {
class IPOSOrderService;
}

namespace checkout {

class CheckoutRegistry;
class CheckoutSession;
class IPartnerRefunds;
class ITenderDialogs;
class PartnerChargeJournal;
struct PaymentKeyState;

struct ConfiguredKeyParts
{
    core::IPrompt &Prompt;
    CheckoutRegistry &Registry;
    //! Stores an order without a number before its reference is sent.
    services::IPOSOrderService &Orders;
    ITenderDialogs &Dialogs;
    IPartnerRefunds &Refunds;
    //! The tenant lists that make "第三方支付" and "餐卡" keys of their own.
    bool ThirdPartyTenant = false;
    bool MealCardTenant = false;
    //! The programmes' client; empty: over the host's callers.
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> Gift = {};
    //! The partner dialog: true when it closed with OK (the tender charged and filled).
    std::function<bool(PartnerPayInputModel &dialog)> ShowPartnerInput = {};
    MachineIdSource MachineId = {};
    //! The time of a charge; null: the session's.
    const core::IClock *Clock = nullptr;
    bool Port8099Mode = false;
    //! Where the partner dialogs keep their charges before they close; null: not kept.
    PartnerChargeJournal *Charges = nullptr;
};

//! The settlement companies of the partner payment, read once per run and kept; null until
//! read.
const std::vector<services::rpc::TQelCompany> *SettlementCompanies();
void KeepSettlementCompanies(std::vector<services::rpc::TQelCompany> companies);
//! Forgets them (the next press reads them again).
void ForgetSettlementCompanies();

class ConfiguredPaymentKeys
{
public:
    static constexpr const char *kPartnerPay = "第三方支付";
    static constexpr const char *kMealCard = "餐卡";
    static constexpr const char *kDouyinCard = "抖音惠享卡";

    explicit ConfiguredPaymentKeys(ConfiguredKeyParts parts);

    //! The set-up at show: the captions and hints of F5 and F6 (hidden when they show none).
    void SetUp(const model::TPosOrder &order, PaymentKeyState &f5, PaymentKeyState &f6);
    const std::string &Hint(bool f5) const noexcept { return f5 ? m_f5Hint : m_f6Hint; }
    //! The partner tenders journaled for the order that it does not hold: charged at an
    //! earlier checkout of it, to be put back instead of charged again.
    std::vector<std::unique_ptr<model::TPayment>> KeptCharges(const model::TPosOrder &order) const;
    //! A press of F5 (`f5`) or F6: the payment to append, or null when nothing is to be added.
    std::unique_ptr<model::TPayment> Press(bool f5, CheckoutSession &session);

    //! The reference a partner is paid under: the order's number, or the number with the next
    //! suffix letter when it was sent to a channel already; an order without a number is stored
    //! first (`keepPayments`: with the payments it had).
    std::string PaymentReference(CheckoutSession &session, bool keepPayments);

private:
    std::unique_ptr<model::TPayment> PayByPartner(CheckoutSession &session, PartnerPayKind kind);
    std::unique_ptr<model::TPayment> PayByOtherType(CheckoutSession &session,
                                                    const std::string &name);

    ConfiguredKeyParts m_parts;
    std::string m_f5Hint;
    std::string m_f6Hint;
};

} // namespace checkout
