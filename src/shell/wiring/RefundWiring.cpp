// The refund of a paid order joined to the till: the order service and the refund journal of
// the program folder, the online-pay queries with the application's refund numbers, the partner
// refunds, the drawer, display and receipt of the checkout, the bookings of the services after
// a commit, the chain card's cancellation and the refund dialog.
#include "shell/wiring/PaymentWiring.h"

#include "calc/CalcSession.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "checkout/refund/RefundFlow.h"
#include "checkout/online/TaoXianDa.h"
#include "checkout/refund/ChulianRefundInputModel.h"
#include "checkout/refund/UnreadRefunds.h"
#include "checkout/settle/TerminalCharges.h"
#include "checkout/views/ChulianRefundDialog.h"
#include "checkout/views/RefundDialog.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/GoldBeans.h"
#include "params/payment/PaymentRules.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "model/runtime/CloneOf.h"
#include "platform/KeyboardSignal.h"
#include "platform/MachineIdentity.h"
#include "services/allpay/RefundNumbers.h"
#include "services/posorder.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/CouponJobs.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/RpcRows.h"
#include "shell/RetailRpcWrappers.h"
#include "shell/wiring/ExchangeCardReturn.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/QzqzCardWiring.h"

namespace shell {

namespace {

// Without a session there is no book code to look up, so the tenant counts as not listed and the
// special rule stays off.
bool RefundTenantIn(const char *list)
{
    if (!params::HasSession())
        return false;
    const params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

// Gathered anew for each set of refund parts, so a refund follows the parameters and tenant lists
// as they stand when it starts. The two switches read from the cached lists keep their struct
// defaults when there is no session or no lists.
checkout::RefundSettings TillRefundSettings()
{
    checkout::RefundSettings settings;
    const auto sale = params::GetPosSaleParam();
    settings.ShowPrintTips = sale && sale->ShowPrintTips;
    if (params::HasSession())
        if (params::TCachedLists *lists = params::Session().CachedLists()) {
            settings.TaoXianDa = lists->GetEnableTaoXianda();
            settings.RedFlushInvoice = lists->GetEnableNewInvoice();
        }
    settings.CardPayDiscountTenant = RefundTenantIn(config::tenantlist::CardPayDiscount);
    settings.PointDeductTenant = RefundTenantIn(config::tenantlist::PointsDeduction);
    settings.NotOwnRoundingTenant = params::IsNotSpecialRoundingTenant();
    return settings;
}

} // namespace

// Runs one after-commit service, found by name, on an order that is already saved. The flag raise
// decides what a failed run does: true throws, so the caller's remaining steps stop; false only
// logs, so the saved order carries on without that booking.
void RunSettledOrderSlot(const checkout::AfterCommitServices &services,
                         const char *name,
                         model::TPosOrder &saved,
                         core::IPrompt &prompt,
                         bool raise)
{
    const checkout::AfterCommitSlot *slot = services.Find(name);
    // A slot that is not registered, or that this order does not need, counts as nothing to do and
    // ends quietly even when raise is true.
    if (!slot || !slot->IsNeededBy(saved))
        return;
    // A needed slot that cannot run is only warned about. This holds with raise set too, so a
    // normal return does not prove that the booking was made.
    if (!slot->CanRun()) {
        core::LogWarn(std::string("单据未执行：") + slot->Label);
        return;
    }
    checkout::AfterCommitCall call{saved, nullptr, prompt};
    const checkout::SlotResult result = slot->Run(call);
    if (result.Outcome == checkout::SlotOutcome::Done)
        return;
    // The exception carries the service's own message, or the slot's label when that message is
    // empty, so the text shown is not blank.
    if (raise)
        throw core::Exception(result.Message.empty() ? slot->Label : result.Message);
    core::LogError(slot->Label + "：" + result.Message);
}

// Answers true only if every gift card tender with a card id has at least one consume record for
// this order. One tender without a record decides it: counts of 1 and 0 on two cards give false.
// An order with no such tender, or no tenders at all, gives true, because nothing contradicts it.
bool TillHasGiftCardConsumeRecords(const model::TPosOrder &order)
{
    const std::unique_ptr<services::IJsonCallerProvider> callers = services::rpc::HostCallerProvider();
    static const core::SystemClock clock;
    const auto cards = services::rpc::CoCardSystems::Create(*callers, GiftCardSignKey(), clock);
    const model::TPaymentArray *tenders = order.PeekPaymentArray();
    for (int i = 0; tenders && i < tenders->Count(); ++i) {
        const model::TPayment &tender = *tenders->GetItems(i);
        if (tender.PaymentPayBy != "礼品卡" || tender.PaymentCustNum == 0)
            continue; // a card of the first generation has no card id to look for
        const std::optional<int> found = cards->FindGiftCardConsumes(order.SystemBookCode, tender.PaymentNo,
                                                                     order.OrderNo);
        // A lookup without an answer is treated like a count of 0: the records are not confirmed,
        // so the whole check fails at the first such card.
        if (!found || *found <= 0)
            return false;
    }
    return true;
}

// Shared by the refund, which passes the order being returned, and by the reversal, which passes
// null. It collects where and by whom the return is made and leaves the call itself to
// ReturnExchangeCardConsume. A session must exist, since it is read here without a test.
services::TPeerOutcome TillReturnExchangeCardConsume(const model::TPosOrder &from,
                                                     const model::TPosOrder *returning,
                                                     double &returned,
                                                     bool sentBefore)
{
    ExchangeReturnPlace place;
    place.BookCode = params::Session().BookCode();
    place.BranchNum = params::Session().BranchNum();
    // The active shift's branch replaces the session's, so the return is booked to the branch the
    // shift belongs to. Without a shift, the session's branch stands and the shift fields keep
    // their defaults.
    if (const auto shift = params::Session().ActiveShift()) {
        place.ShiftBizday = shift->ShiftTableBizday;
        place.ShiftNum = shift->ShiftTableNum;
        place.BranchNum = shift->BranchNum;
    }
    place.TerminalId = platform::MachineId();
    if (const auto user = params::Session().ActiveUser())
        place.Operator = user->AppUserName;
    const auto members = services::rpc::CoMemberRpcService::Create();
    return ReturnExchangeCardConsume(*members, place, from, returning, returned, sentBefore);
}

// An empty string means the till has no source of refund numbers; callers must not take it for a
// number.
std::string TTillCheckout::IssueRefundNo(const std::string &payNo)
{
    return m_parts.RefundNumbers ? m_parts.RefundNumbers->IssueRefundNo(payNo) : std::string();
}

// Refunds a paid order either silently or through the dialog, over the same parts. The order
// service and the journal are locals passed on by reference, so the flow has to end before this
// method returns; do not hand the parts to anything that runs later.
bool TTillCheckout::Refund(const model::TPosOrder &original,
                           model::TPosOrder &refund,
                           const model::TPosOrderDetailArray *couponLines,
                           bool returnCoupons,
                           bool interactive,
                           int &cardRefundState)
{
    // Cleared before anything can fail, so the caller never reads a state left from an earlier
    // refund. Only the run without a dialog passes the variable on; after the dialog it is still
    // this 0.
    cardRefundState = 0;
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    const checkout::RefundJournal journal(m_parts.ProgramDir);
    checkout::RefundFlowParts parts = RefundPartsOver(*orders, journal);
    checkout::RefundTenderRules rules = checkout::TillRefundTenderRules();
    // Taken from the settings already read, so the dialog's tender rules and the flow agree on
    // whether this tenant deducts points.
    rules.PointDeductTenant = parts.Settings.PointDeductTenant;
    if (!interactive)
        return checkout::RunRefund(std::move(parts), original, refund, couponLines, cardRefundState, returnCoupons);
    return checkout::ShowRefund(std::move(parts), original, refund, couponLines, returnCoupons,
                                rules, [this](checkout::RefundFlow &flow) {
                                    return checkout::RunRefundDialog(
                                        flow,
                                        [] {
                                            // CheckPrivilege needs somewhere to write the
                                            // authoriser, but only its yes or no is used; the name
                                            // is dropped here.
                                            std::string authoriser;
                                            return params::CheckPrivilege("转全现金退款", authoriser, "查询");
                                        },
                                        m_dialogContext, m_parts.Parent);
                                });
}

// Completes a refund from its journal entry. It builds its parts exactly as Refund does, so a
// resumed refund uses the same services and bookings as one that ran through.
bool TTillCheckout::FinishSavedRefund(const checkout::RefundJournalEntry &entry)
{
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    const checkout::RefundJournal journal(m_parts.ProgramDir);
    return checkout::FinishSavedRefund(RefundPartsOver(*orders, journal), entry);
}

// Builds the ports of the refund flow for both Refund and FinishSavedRefund, so a change here
// reaches new and resumed refunds alike. Many of the functions capture this checkout, and the
// order service and journal belong to the caller: the parts must not outlive any of them.
checkout::RefundFlowParts TTillCheckout::RefundPartsOver(services::IPOSOrderService &orders,
                                                         const checkout::RefundJournal &journal)
{
    // A partner scheduler, when given, replaces the checkout's own for the whole flow.
    core::IScheduler &scheduler = m_parts.PartnerScheduler ? *m_parts.PartnerScheduler : m_scheduler;
    checkout::RefundFlowParts parts{m_parts.Prompt, orders, journal, scheduler};
    parts.RunUntil = PartnerRefundPortsOf().RunUntil;
    parts.Online = [this] { return params::OnlinePayQueries(OnlinePayServices()); };
    // Without a number source the port stays unset, which is different from a port that answers an
    // empty number.
    if (m_parts.RefundNumbers)
        parts.NewRefundNo = [numbers = m_parts.RefundNumbers](const std::string &payNo) {
            return numbers->IssueRefundNo(payNo);
        };
    parts.Partners = &m_refunds;
    parts.Devices = &m_devices;
    parts.Receipts = &m_receipts;
    parts.Settings = TillRefundSettings();
    parts.MachineId = [] { return platform::MachineId(); };
    parts.HasGiftCardConsumeRecords = TillHasGiftCardConsumeRecords;
    // Asks the cashier for the terminal refund's data in a dialog. Without a POS configuration the
    // pay type is passed as an empty string instead of stopping the refund.
    parts.ChulianRefundInput = [this](model::TPosOrder &order, std::string &error) {
        const auto pos = config::GetRetailPosConfig();
        static platform::TNoKeyboardSignal keyboard;
        checkout::ChulianRefundInputModel model(order, error, m_bank, pos ? pos->MisAllinPay.PayType : std::string(),
                                                m_parts.Prompt, &keyboard);
        return checkout::RunChulianRefundDialog(model, m_dialogContext, m_parts.Parent);
    };
    // Narrows the shared function for the refund: the returning order is a reference here, so the
    // null that marks a reversal cannot come from this path.
    parts.ReturnExchangeCardConsume = [](const model::TPosOrder &from, const model::TPosOrder &returning,
                                         double &returned, bool sentBefore) {
        return TillReturnExchangeCardConsume(from, &returning, returned, sentBefore);
    };
    // Uses the same kind constant as the input model, so the question concerns refunds of that
    // kind under this refund order's number.
    parts.ChulianRefundHeld = [this](const std::string &refundOrderNo) {
        return checkout::TerminalRefundHeld(nullptr, refundOrderNo, checkout::ChulianRefundInputModel::kRefundKind);
    };
    parts.MallRefund = [](const std::string &bookCode, const std::string &originalNo) {
        const std::unique_ptr<services::IJsonCallerProvider> callers = services::rpc::HostCallerProvider();
        static const core::SystemClock clock;
        return checkout::RefundMallPoints(*services::rpc::CoCardSystems::Create(*callers, GiftCardSignKey(), clock),
                                          bookCode, originalNo);
    };
    parts.RefundGoldBeans = [](const model::TPosOrder &order, const model::TPayment &tender) {
        return checkout::RefundGoldBeanTender(*services::rpc::CoGiftRpcService::Create(), order, tender);
    };
    // The three bookings run in this order and each one raises on failure, so the first failure
    // keeps the later ones from running. If the point payments fail, for example, the gift card
    // slot has already had its turn and the coin wallet is not posted.
    parts.Bookings = [this](model::TPosOrder &saved) {
        for (const char *name : {checkout::service::DeductGiftCardPayments, checkout::service::PostOrderPointPayments,
                                 checkout::service::PostOrderCoinWallet})
            RunSettledOrderSlot(m_parts.Services, name, saved, m_parts.Prompt, true);
    };
    // The copy's lines are replaced by the ones given before the cancellation, so coupons are
    // cancelled for those lines and not for the whole original. The order is therefore changed and
    // must be a copy. A cancellation that does not complete is logged and does not stop the
    // refund.
    parts.CancelCoupons = [this](model::TPosOrder &originalCopy, const model::TPosOrderDetailArray &lines,
                                 const std::string &savedNo) {
        originalCopy.SetPosOrderDetailArray(model::CloneOf(lines));
        if (!CancelOrderCoupons(originalCopy, savedNo, m_parts.Prompt))
            core::LogError("退款单据[" + savedNo + "]消费券反核销未完成");
    };
    parts.CouponValidDate = CentreCouponValidDate;
    parts.GiveBackCoupon = [this](const model::TPosOrder &original, const std::string &savedNo,
                                  const model::TPosOrderDetail &line) {
        return GiveBackCentreCoupon(original, savedNo, line, m_parts.Prompt);
    };
    parts.ReleaseOncePromotionKeys = [](const model::TPosOrder &order) {
        calc::TMemberOncePromotions(calc::CalcSession()).DeleteMemberOncePromotionKeys(order);
    };
    parts.ShowCardConsumeRefundForm = CardPorts().ShowCardConsumeRefundForm;
    parts.CancelQzqzConsumes = [](model::TPaymentArray &tenders) { CancelQzqzCardConsumes(tenders); };
    parts.RedFlushEInvoice = [](const std::string &originalNo) {
        const std::unique_ptr<services::IJsonCallerProvider> callers = services::rpc::HostCallerProvider();
        RequestInvoiceRedFlush(*callers, params::Session().BookCode(), originalNo);
    };
    // Set only with background jobs, since the reversal is started on them. The lines and one
    // order number come from the saved refund, while the book code, the other number and the
    // branch come from the original; swapping the two orders would tie the coupons to the wrong
    // sale.
    if (m_parts.Jobs)
        parts.StartCouponReversal = [jobs = m_parts.Jobs](const model::TPosOrder &from, const model::TPosOrder &saved) {
            if (const model::TPosOrderDetailArray *lines = saved.PeekPosOrderDetailArray())
                services::rpc::TRemoteAntiPosCouponService::Start(*jobs, CouponJobClients(), from.SystemBookCode,
                                                                  *lines, saved.OrderNo, from.OrderNo,
                                                                  from.BranchNum);
        };
    // Also needs the background jobs. The loop stops at the first Alipay tender: with cash,
    // Alipay, Alipay it takes the second tender's transaction number and leaves the third. An
    // order without an Alipay tender is still reported, with an empty transaction number.
    if (m_parts.Jobs)
        parts.ReportTaoXianDaRefund = [this, jobs = m_parts.Jobs](const model::TPosOrder &order) {
            const params::TOnlinePayServices services = OnlinePayServices();
            const model::TPayment *alipay = nullptr;
            if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
                for (int i = 0; i < tenders->Count() && !alipay; ++i)
                    if (tenders->GetItems(i)->PaymentPayBy == "支付宝")
                        alipay = tenders->GetItems(i);
            checkout::ReportTaoXianDaPayResult(checkout::TillTaoXianDa(services.Allpay), *jobs, order,
                                               alipay ? alipay->PaymentTransactionNo : std::string(), true, true);
        };
    // The flag is ignored. The points come after the commit and do not raise, so a failure is
    // logged and the refund stands.
    parts.PostPoints = [this](model::TPosOrder &saved, bool) {
        RunSettledOrderSlot(m_parts.Services, checkout::service::PostOrderPointsToCustomer, saved, m_parts.Prompt, false);
    };
    // The slot takes an order it may change, while the flow hands over a constant one, so the
    // upload starts from a clone and the saved order keeps its contents.
    parts.StartUpload = [this](const model::TPosOrder &saved) {
        std::unique_ptr<model::TPosOrder> copy = model::CloneOf(saved);
        RunSettledOrderSlot(m_parts.Services, checkout::service::StartPosOrderUpload, *copy, m_parts.Prompt, false);
    };
    return parts;
}

} // namespace shell
