/*
 * Assigns the configured tenders to two payment keys and turns a press into a payment for the
 * caller to append. SetUp stores the plain tender name as each key's hint and Press dispatches on
 * that hint, so SetUp has to run before the first press. Partner tenders first get a reference,
 * which can store the order and replace it in the session, and then open a dialog wired to the
 * charge journal. Other tenders pass a gate before their dialog and a coupon check after it. The
 * settlement companies are shared by all instances behind a mutex.
 */
#include "checkout/partners/ConfiguredPaymentKeys.h"

#include "calc/Predicates.h"
#include "checkout/partners/PartnerChargeJournal.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/tender/OtherPayInputModel.h"
#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"

#include <mutex>
#include <optional>

namespace checkout {

namespace {

//! The session's clock (the till's own time).
class SessionClock final : public core::IClock
{
public:
    core::TDateTime Now() const override { return params::Session().Now(); }
};

// Guards g_companies below, whose optional tells a list not read yet (no value) from one that was
// read and came back empty.
std::mutex g_companiesLock;
std::optional<std::vector<services::rpc::TQelCompany>> g_companies;

// The hint keeps the bare name because Press compares it with the tender constants; only the
// caption carries the key, as in 餐卡(F6).
void ShowName(PaymentKeyState &key, std::string &hint, const std::string &name, const char *keyName)
{
    key.Visible = true;
    key.Enabled = true;
    key.Built = true;
    key.Caption = name + keyName;
    hint = name;
}

// Clearing the hint with the caption keeps Press from dispatching a tender left from an earlier
// set-up. Enabled and Built stay as they were.
void HideKey(PaymentKeyState &key, std::string &hint)
{
    key.Visible = false;
    key.Caption.clear();
    hint.clear();
}

} // namespace

// The lock ends with the return, so the pointer reaches into shared storage:
// KeepSettlementCompanies changes the list behind it and ForgetSettlementCompanies destroys it.
// PayByPartner copies the list before handing it on.
const std::vector<services::rpc::TQelCompany> *SettlementCompanies()
{
    std::lock_guard lock(g_companiesLock);
    return g_companies ? &*g_companies : nullptr;
}

void KeepSettlementCompanies(std::vector<services::rpc::TQelCompany> companies)
{
    std::lock_guard lock(g_companiesLock);
    g_companies = std::move(companies);
}

void ForgetSettlementCompanies()
{
    std::lock_guard lock(g_companiesLock);
    g_companies.reset();
}

ConfiguredPaymentKeys::ConfiguredPaymentKeys(ConfiguredKeyParts parts)
    : m_parts(std::move(parts))
{
    if (!m_parts.Gift)
        m_parts.Gift = [] { return services::rpc::CoGiftRpcService::Create(); };
}

// Sorts the order's configured types into partner, Douyin and the rest, in parameter order, then
// gives out the keys by the first branch that fits. With no tenant flag, no Douyin type and the
// types A, B and C, F5 shows A, F6 shows B and C gets no key; with A alone only F6 is used.
void ConfiguredPaymentKeys::SetUp(const model::TPosOrder &order,
                                  PaymentKeyState &f5,
                                  PaymentKeyState &f6)
{
    std::vector<std::string> listed;
    bool partner = false;
    bool douyin = false;
    if (auto types = params::GetPosPaymentTypeParams())
        for (int i = 0; i < types->Count(); ++i) {
            const model::TPosPaymentTypeParam &type = *(*types)[i];
            if (!IsConfiguredTenderFor(order, type))
                continue;
            const std::string &name = type.PaymentTypeName;
            // Without its tenant flag a partner or meal card type falls through to `listed` and is
            // offered like other types. Press tests the same flags, so it then opens the
            // other-payment dialog.
            if ((name == kPartnerPay && m_parts.ThirdPartyTenant)
                || (name == kMealCard && m_parts.MealCardTenant))
                partner = true;
            else if (name == kDouyinCard)
                douyin = true;
            else
                listed.push_back(name);
        }
    // Both keys are cleared first because some branches below set only one of them or none.
    HideKey(f5, m_f5Hint);
    HideKey(f6, m_f6Hint);
    // Looks at the parameters alone, without the IsConfiguredTenderFor test that the loop applies
    // for the order.
    const auto exists = [](const char *name) {
        return params::FindPaymentTypeParam(name) != nullptr;
    };
    const auto firstOnF5 = [&] {
        if (exists(kDouyinCard))
            ShowName(f5, m_f5Hint, kDouyinCard, "(F5)");
        else if (!listed.empty())
            ShowName(f5, m_f5Hint, listed.front(), "(F5)");
    };
    // The third-party flag is tested before the meal card flag, so it wins when both are on. In
    // these two branches the Douyin card moves to F5, ahead of the listed types.
    if (m_parts.ThirdPartyTenant && (partner || douyin)) {
        if (exists(kPartnerPay))
            ShowName(f6, m_f6Hint, kPartnerPay, "(F6)");
        firstOnF5();
    } else if (m_parts.MealCardTenant && (partner || douyin)) {
        if (exists(kMealCard))
            ShowName(f6, m_f6Hint, kMealCard, "(F6)");
        firstOnF5();
    } else if (exists(kDouyinCard)) {
        ShowName(f6, m_f6Hint, kDouyinCard, "(F6)");
        if (!listed.empty())
            ShowName(f5, m_f5Hint, listed.front(), "(F5)");
    } else if (listed.size() == 1) {
        ShowName(f6, m_f6Hint, listed.front(), "(F6)");
    } else if (listed.size() >= 2) {
        ShowName(f6, m_f6Hint, listed[1], "(F6)");
        ShowName(f5, m_f5Hint, listed[0], "(F5)");
    }
}

std::vector<std::unique_ptr<model::TPayment>> ConfiguredPaymentKeys::KeptCharges(const model::TPosOrder &order) const
{
    if (!m_parts.Charges)
        return {};
    return m_parts.Charges->Restore(order);
}

std::unique_ptr<model::TPayment> ConfiguredPaymentKeys::Press(bool f5, CheckoutSession &session)
{
    const std::string hint = Hint(f5);
    model::TPosOrder &order = session.Order();
    core::IPrompt &prompt = m_parts.Prompt;
    // Returns true when the press must stop, after telling the cashier. The caller works out
    // `open`, since the search differs by tender.
    const auto once = [&](const std::string &name, bool open) {
        if (!open)
            return false;
        prompt.tip(core::Format("收款方式[%s]只能输入一次。", name));
        return true;
    };
    // FBusy is reset on the normal path and on an exception; otherwise a failed partner payment
    // would leave the session marked busy.
    const auto busy = [&](PartnerPayKind kind) {
        session.FBusy = true;
        std::unique_ptr<model::TPayment> payment;
        try {
            payment = PayByPartner(session, kind);
        } catch (...) {
            session.FBusy = false;
            throw;
        }
        session.FBusy = false;
        return payment;
    };
    if (hint == kPartnerPay && m_parts.ThirdPartyTenant) {
        // The tolerance of 0.001 keeps a rounding remnant from counting as a coupon, while 0.01
        // already does.
        if (order.OrderCouponPaymentMoney > 0.001) {
            prompt.message("第三方支付不可与优惠券一同使用，请取消优惠券后重试！");
            return nullptr;
        }
        const bool open =
            f5 ? calc::HasOpenPaymentOfType(order, order.OrderSource + "-" + kPartnerPay, false)
               : calc::HasOpenPaymentOfType(order, kPartnerPay, true);
        if (once(kPartnerPay, open))
            return nullptr;
        return busy(PartnerPayKind::GiftCompany);
    }
    if (hint == kMealCard && m_parts.MealCardTenant) {
        if (once(kMealCard, calc::HasOpenPaymentOfType(order, kMealCard, false)))
            return nullptr;
        return busy(PartnerPayKind::MealCard);
    }
    // The once-only check for this tender sits in PayByPartner, so none is made here.
    if (hint == kDouyinCard)
        return busy(PartnerPayKind::DouyinCard);
    return PayByOtherType(session, hint);
}

// For order number 1001 the first call registers and returns 1001; a later one finds it used and
// returns 1001 plus the registry's suffix. Registration comes before the dialog opens, so a
// cancelled payment has used up the bare number as well.
std::string ConfiguredPaymentKeys::PaymentReference(CheckoutSession &session, bool keepPayments)
{
    model::TPosOrder &order = session.Order();
    if (!order.OrderNo.empty()) {
        if (m_parts.Registry.IsOnlinePayOrderNoUsed(order.OrderNo))
            return order.OrderNo + m_parts.Registry.NextOrderNoSuffix();
        m_parts.Registry.AddUsedOnlinePayOrderNo(order.OrderNo);
        return order.OrderNo;
    }
    std::unique_ptr<model::TPosOrder> stored = m_parts.Orders.SaveOrUpdate(&order);
    if (!stored)
        throw std::runtime_error("单据保存失败");
    // The stored order's own payments are cleared before the copy so that none appears twice. This
    // has to precede ReplaceOrder, since `had` belongs to the order being replaced.
    if (keepPayments && order.PeekPaymentArray()) {
        const model::TPaymentArray &had = *order.PeekPaymentArray();
        model::TPaymentArray &payments = *stored->GetPaymentArray();
        payments.Clear();
        for (int i = 0; i < had.Count(); ++i)
            payments.Add()->Assign(had[i]);
    }
    session.ReplaceOrder(std::move(stored));
    // Read through the session again, because `order` refers to the order that was just replaced.
    const std::string reference = session.Order().OrderNo;
    m_parts.Registry.AddUsedOnlinePayOrderNo(reference);
    return reference;
}

std::unique_ptr<model::TPayment> ConfiguredPaymentKeys::PayByPartner(CheckoutSession &session,
                                                                     PartnerPayKind kind)
{
    core::IPrompt &prompt = m_parts.Prompt;
    const PartnerPayTexts &texts = PartnerPayTextsOf(kind);
    if (kind == PartnerPayKind::DouyinCard
        && calc::HasOpenPaymentOfType(session.Order(), kDouyinCard, false)) {
        prompt.tip(core::Format("收款方式[%s]只能输入一次。", kDouyinCard));
        return nullptr;
    }
    // Refused before PaymentReference, so a zero balance neither stores the order nor uses up a
    // reference.
    if (session.Order().OrderBalance < 0.001) {
        prompt.message(std::string(texts.TenderName) + "不支持零金额！");
        return nullptr;
    }
    std::unique_ptr<services::rpc::IGiftRpcService> gift = m_parts.Gift();
    std::vector<services::rpc::TQelCompany> companies;
    if (kind == PartnerPayKind::GiftCompany) {
        // A failed query keeps nothing and the next press asks again. An empty answer is kept, and
        // later presses are refused from it until the list is replaced or forgotten.
        if (!SettlementCompanies()) {
            try {
                KeepSettlementCompanies(gift->GetCompany());
            } catch (const std::exception &e) {
                core::LogError(std::string("qel查询公司失败：") + e.what());
                prompt.message("未找到有效结算公司");
                return nullptr;
            }
        }
        const auto *known = SettlementCompanies();
        if (!known || known->empty()) {
            prompt.message("无有效结算公司");
            return nullptr;
        }
        companies = *known;
    }
    // the tenders the cashier entered stay on the stored order whatever the programme
    const std::string reference = PaymentReference(session, true);
    // Taken only after PaymentReference, which may have put another order into the session.
    model::TPosOrder &order = session.Order();
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    payment->PaymentPayBy = texts.TenderName;
    payment->PaymentAcctNO = reference;
    const auto shift = params::Session().ActiveShift();
    const auto user = params::Session().ActiveUser();
    // Static, so the clock outlives each dialog that is given it.
    static const SessionClock sessionClock;
    PartnerPayPorts ports{prompt,
                          *gift,
                          m_parts.Refunds,
                          m_parts.Clock ? *m_parts.Clock : sessionClock,
                          params::Session().BookCode(),
                          params::Session().BranchNum(),
                          shift ? shift->ShiftTableBizday : std::string(),
                          user ? user->AppUserName : std::string()};
    ports.MachineId = m_parts.MachineId;
    ports.Port8099Mode = m_parts.Port8099Mode;
    // The hooks look up session.Order() when they are called and carry their own copy of the
    // reference. They hold the session by reference, which outlives the local dialog. Without a
    // journal they stay unset.
    if (PartnerChargeJournal *charges = m_parts.Charges) {
        ports.BeginCharge = [charges, &session, reference](const model::TPayment &tender) {
            charges->Begin(session.Order(), tender, reference);
        };
        ports.DropCharge = [charges, &session, reference](const model::TPayment &tender) {
            charges->Drop(session.Order(), tender, reference);
        };
        ports.KeepCharge = [charges, &session, reference](const model::TPayment &tender) {
            charges->Keep(session.Order(), tender, reference, false);
        };
        ports.KeepUnknown = [charges, &session, reference](const model::TPayment &tender) {
            charges->Keep(session.Order(), tender, reference, true);
        };
        ports.IsUnknown = [charges](const std::string &ref) { return charges->IsUnknown(ref); };
    }
    PartnerPayInputModel dialog(kind, order, *payment, std::move(ports), std::move(companies));
    // On a cancel the prepared payment is discarded, but the stored order and the used reference
    // remain.
    if (!m_parts.ShowPartnerInput || !m_parts.ShowPartnerInput(dialog))
        return nullptr;
    if (kind == PartnerPayKind::GiftCompany)
        order.OrderSource = payment->PaymentAcctNO;
    if (kind == PartnerPayKind::DouyinCard)
        payment->PaymentBillNo.clear();
    return payment;
}

std::unique_ptr<model::TPayment> ConfiguredPaymentKeys::PayByOtherType(CheckoutSession &session,
                                                                       const std::string &name)
{
    core::IPrompt &prompt = m_parts.Prompt;
    model::TPosOrder &order = session.Order();
    if (auto refusal =
            CheckTenderGate(order, {}, TenderChecks{false, false, false, true}, prompt)) {
        ShowTenderRefusal(*refusal, prompt);
        return nullptr;
    }
    std::unique_ptr<model::TPayment> payment = PreparePayment();
    OtherPayInputModel dialog(order, *payment, prompt, name, m_parts.MachineId);
    if (!m_parts.Dialogs.ShowOtherPayInput(dialog))
        return nullptr;
    // Judges the payment as the dialog filled it, so it can only run afterwards; a refusal
    // discards the entered payment.
    if (!OtherPaymentAllowedByCoupons(order, *payment, prompt))
        return nullptr;
    return payment;
}

} // namespace checkout
