// The parts of the member detail screen's undos that the till itself gives.
#include "cards/common/TillOperator.h"
#include "cards/detail/CardUserDetailModel.h"
#include "cards/detail/DepositRefundRun.h"
#include "cards/detail/UnConsumePointRun.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/ErrorTexts.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberReads.h"
#include "params/payment/OnlineChannel.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/PseudoOrders.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/Guards.h"
#include "services/context/HostContext.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/Sleeper.h"
#include "services/cards.h"
#include "services/checkorder.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MarketActionRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"

#include <cmath>

namespace cards {

namespace {

// A function-local static is built on the first call and lives until the program ends. Both Filled
// methods hand out its address, so parts that were copied or kept after Filled returned still
// point at a living clock.
core::SystemClock &DetailClock()
{
    static core::SystemClock clock;
    return clock;
}

platform::RealSleeper &DetailSleeper()
{
    static platform::RealSleeper sleeper;
    return sleeper;
}

//! A client of the host's callers that keeps its provider alive as long as it lives.
template <typename TClient, typename TMake>
std::shared_ptr<TClient> DetailHostClient(TMake make)
{
    // Members are destroyed in reverse order of declaration, so Client goes before the Provider it
    // was made from. Swapping the two would leave the client, while it is being destroyed, with a
    // reference to a provider already gone.
    struct Held
    {
        std::unique_ptr<services::IJsonCallerProvider> Provider;
        std::unique_ptr<TClient> Client;
    };
    auto held = std::make_shared<Held>();
    held->Provider = services::rpc::HostCallerProvider();
    held->Client = make(*held->Provider);
    // The aliasing constructor shares ownership of the whole Held but points at the client inside
    // it. Callers see a plain client pointer, and the provider is released only when the last copy
    // of that pointer goes.
    return std::shared_ptr<TClient>(held, held->Client.get());
}

//! The caller's function, or the till's where the caller left it empty.
template <typename TFunction>
void KeepOrTake(TFunction &given, const TFunction &till)
{
    // An empty std::function tests as false, so a function the caller set is kept. When the till's
    // function is empty too, the result stays empty, and whoever calls it has to test it first.
    if (!given)
        given = till;
}

} // namespace

// The book code is read once here and captured by value in the functions that need it, so they
// keep working for that book even if the session changes later. The services themselves are
// created inside each call, not held between calls.
UnConsumePointCentre UnConsumePointCentreOfTill()
{
    const std::string book = params::Session().BookCode();
    UnConsumePointCentre centre;
    centre.FindExchangeCoupons = [book](const std::string &preOrderNo) {
        return services::CoBizJsonRpcService::Create()->FindTicketSendDetailsByPreOrderNo(book, preOrderNo);
    };
    centre.SaveConsumePoint = [book](const model::TConsumePoint &point, const std::string &customerId) {
        // The upload takes a list, so the single point is cloned into a list of one and the
        // caller's record stays as it was.
        model::TConsumePointArray list;
        list.Add(model::CloneOf(point));
        services::rpc::CoMemberRpcService::Create()->SaveConsumePoints(book, customerId, list);
    };
    centre.ReadConsumePoints = [book](int cardUserNum) {
        return services::rpc::CoCardRemoteRpcService::Create()->FindConsumePointsV2(book, cardUserNum);
    };
    centre.ReadNoCardConsumePoints = [book](const std::string &customerId) {
        return services::rpc::CoCardRemoteRpcService::Create()->FindNoCardConsumePoints(book, customerId);
    };
    centre.InvalidateCoupons = [book](const model::TTicketSendDetailArray &coupons) {
        services::rpc::CoCouponUploads::Create()->InvalidTicketSendDetails(book, coupons);
    };
    centre.ReadOtherInout = [book](const std::string &billNo) {
        return services::CoBizJsonRpcService::Create()->ReadOtherInout(book, billNo);
    };
    centre.SaveAndAuditOtherInout = [book](const model::TOtherInout &doc) {
        return services::CoBizJsonRpcService::Create()->SaveAndAuditOtherInout(book, doc);
    };
    // Set in local data mode only. Otherwise the function stays empty, KeepOrTake passes the
    // emptiness on, and an empty function means there is no store at the till to write.
    if (params::Session().IsLocalDataMode())
        centre.StoreOtherInoutLocally = [](const model::TOtherInout &doc) {
            (void)localdb::GetOtherInoutService(false)->Save(&doc);
        };
    centre.ReadBackRefund = params::ReadBackTillRefund;
    centre.RefundAgain = [](const params::TMoneyEntry &entry) {
        // The reversing document is expected at index 1 of the journal entry's records. If it is
        // not there or is of another type, the answer is a refusal before anything is sent,
        // because neither the payment type nor the order could be built without it.
        const auto *reversing = entry.RecordAs<model::TOtherInout>(1);
        if (!reversing)
            return services::TPeerOutcome::Refused("积分退货收支单据不完整");
        // the exchange's pseudo order as its refund first went out: its pay number, the money
        // the refund gives back
        auto income = model::CloneOf(*reversing);
        // The amount kept in the entry wins. Without one the document's money is used with its
        // sign dropped: a reversal of -30 gives an order of 30.
        income->OtherInoutMoney = entry.Amount ? *entry.Amount : std::fabs(reversing->OtherInoutMoney);
        // The pay number and, below, the refund number both come from the entry and are not drawn
        // anew, so the channel is asked for the same refund again and not for a second one.
        auto order = params::BuildOtherInoutPayOrder(params::TillPseudoOrderContext(), *income, "", "", entry.RefundPayNo);
        return params::TillRefundUnderItsNumber(*order, reversing->OtherInoutPaymentType, entry.RefundNo);
    };
    return centre;
}

// Works on a copy: the caller's parts stay unchanged, and a value the caller gave wins over the
// till's. The operator's data is filled first because functions set further down capture BookCode
// and BranchNum by value; filling these later would leave the functions with the old values.
UnConsumePointParts UnConsumePointParts::Filled() const
{
    UnConsumePointParts p = *this;
    params::ISessionState &session = params::Session();
    FillTillOperator(p, session);
    if (!p.Clock)
        p.Clock = &DetailClock();
    if (!p.Sleeper)
        p.Sleeper = &DetailSleeper();
    if (p.MachineId.empty())
        p.MachineId = platform::MachineId();
    const UnConsumePointCentre till = UnConsumePointCentreOfTill();
    UnConsumePointCentre &c = p.Centre;
    KeepOrTake(c.FindExchangeCoupons, till.FindExchangeCoupons);
    KeepOrTake(c.SaveConsumePoint, till.SaveConsumePoint);
    KeepOrTake(c.ReadConsumePoints, till.ReadConsumePoints);
    KeepOrTake(c.ReadNoCardConsumePoints, till.ReadNoCardConsumePoints);
    KeepOrTake(c.InvalidateCoupons, till.InvalidateCoupons);
    KeepOrTake(c.ReadOtherInout, till.ReadOtherInout);
    KeepOrTake(c.SaveAndAuditOtherInout, till.SaveAndAuditOtherInout);
    KeepOrTake(c.StoreOtherInoutLocally, till.StoreOtherInoutLocally);
    KeepOrTake(c.RefundAgain, till.RefundAgain);
    // The prompt's pointer is captured as it is now and dereferenced only when the check runs. The
    // prompt therefore has to be set before Filled is called and has to outlive the returned
    // parts.
    if (!p.CheckOnlineState)
        p.CheckOnlineState = [prompt = p.Prompt] {
            return params::CheckOnlineState(services::Host().RoContext(), *prompt);
        };
    if (!p.NextBizdayKey)
        p.NextBizdayKey = [book = p.BookCode, branch = p.BranchNum](const std::string &table, const std::string &column,
                                                                     const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey(table, column, book, branch, bizday);
        };
    if (!p.IsOnlinePaymentType)
        p.IsOnlinePaymentType = [](const std::string &type) { return core::IsOnlinePaymentType(type); };
    if (!p.BuildRefundOrder)
        p.BuildRefundOrder = [](const model::TOtherInout &doc) {
            return params::BuildOtherInoutPayOrder(params::TillPseudoOrderContext(), doc, "", "", "");
        };
    if (!p.ReadMemberById)
        p.ReadMemberById = [](const std::string &id) { return params::ReadMemberById(id); };
    if (!p.ReadMemberByCardUserNum)
        p.ReadMemberByCardUserNum = [](int num) { return params::ReadMemberByCardUserNum(num, "积分退货"); };
    return p;
}

// The order of the steps matters. Book and branch come before the functions that capture them,
// clock and sleeper before the coupon cancel that dereferences them, and the deposit's read before
// the checks that reuse it.
DepositRefundParts DepositRefundParts::Filled() const
{
    DepositRefundParts p = *this;
    params::ISessionState &session = params::Session();
    if (p.BookCode.empty())
        p.BookCode = session.BookCode();
    // Zero stands for "not given", so a caller cannot ask for branch 0: it is replaced by the
    // session's branch.
    if (p.BranchNum == 0)
        p.BranchNum = session.BranchNum();
    if (p.BranchName.empty())
        p.BranchName = session.BranchName();
    // With nobody signed in the name stays empty; that is not treated as an error here.
    if (p.OperatorName.empty())
        if (const auto user = session.ActiveUser())
            p.OperatorName = user->AppUserName;
    if (!p.Clock)
        p.Clock = &DetailClock();
    if (!p.Sleeper)
        p.Sleeper = &DetailSleeper();
    // Either side can switch local data mode on. A caller's false does not switch it off when the
    // session is in that mode.
    p.LocalDataMode = p.LocalDataMode || session.IsLocalDataMode();
    // The type decides for the pair: when it is empty, flag and type are both taken from the
    // configuration, even if the caller had set the flag. Without a configuration both stay as
    // given.
    if (p.MisAllinPayType.empty())
        if (const auto pos = session.PosConfig()) {
            p.MisAllinPayEnabled = pos->MisAllinPay.Enabled;
            p.MisAllinPayType = pos->MisAllinPay.PayType;
        }
    if (!p.IsChulianPaymentType)
        p.IsChulianPaymentType = [](const std::string &type) {
            return type == "触联预付卡支付" || type == "触联一卡通支付";
        };
    if (!p.IsOnlinePaymentType)
        p.IsOnlinePaymentType = [](const std::string &type) { return core::IsOnlinePaymentType(type); };
    if (!p.InputVoucher)
        p.InputVoucher = [prompt = p.Prompt](const std::string &caption) {
            return prompt->inputText(caption, "", true);
        };
    if (!p.BuildRefundOrder)
        p.BuildRefundOrder = [](const model::TCardDeposit &refunded) {
            return params::BuildCardDepositPayOrder(params::TillPseudoOrderContext(), refunded, "", "", "");
        };
    if (!p.NextDepositKey)
        p.NextDepositKey = [book = p.BookCode, branch = p.BranchNum](const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", book, branch,
                                                                         bizday);
        };
    // The sending gets a clone, so nothing it does to the record can reach the deposit the caller
    // still holds as const.
    if (!p.RemoteDeposit)
        p.RemoteDeposit = [](const model::TCardDeposit &deposit) {
            auto sent = model::CloneOf(deposit);
            return params::RemoteCardDeposit(*sent);
        };
    if (!p.RemoteReadDeposit)
        p.RemoteReadDeposit = [book = p.BookCode](const std::string &fid) {
            return params::RemoteReadCardDeposit(book, fid);
        };
    // Stores a clone and returns what the service gives back, so the caller should go on with the
    // returned record and not with the one it passed in.
    if (!p.SaveLocal)
        p.SaveLocal = [](const model::TCardDeposit &deposit) {
            auto stored = model::CloneOf(deposit);
            return localdb::CreateCardDepositService(false)->DepositCenter(stored.get());
        };
    if (!p.SaveTmpDeposit)
        p.SaveTmpDeposit = [](const model::TCardDeposit &deposit) {
            auto stored = model::CloneOf(deposit);
            (void)localdb::CreateCardDepositService(false)->SaveTmpDeposit(stored.get());
        };
    if (!p.ReadBackRefund)
        p.ReadBackRefund = params::ReadBackTillRefund;
    if (!p.InvalidateCoupons)
        p.InvalidateCoupons = [book = p.BookCode](const model::TTicketSendDetailArray &coupons) {
            services::rpc::CoCouponUploads::Create()->InvalidTicketSendDetails(book, coupons);
        };
    DepositRefundCheckParts &checks = p.Checks;
    // The authoriser's name is received because the check has a parameter for it, but it ends with
    // this call; only the yes or no reaches the refund.
    if (!checks.CheckRefundRight)
        checks.CheckRefundRight = [] {
            std::string authoriser;
            return params::CheckPrivilege("有单反储值", authoriser, "查询");
        };
    // Takes the run's own read, including one the caller supplied, so the checks and the refund
    // look at the centre through the same function.
    if (!checks.ReadCentralDeposit)
        checks.ReadCentralDeposit = p.RemoteReadDeposit;
    if (!checks.ReadGiftCoupons)
        checks.ReadGiftCoupons = [book = p.BookCode](const std::string &depositFid) {
            return services::rpc::RemoteFindTicketsByDepositFid(*services::rpc::CoMarketActionRemote::Create(), book,
                                                                depositFid);
        };
    // CancelPlatformCoupon decides for the whole group: if it is empty, the assignment below
    // replaces every field of Coupons. The prompt is tested because it is passed on by reference;
    // without one the group stays as the caller left it.
    if (!p.Coupons.CancelPlatformCoupon && p.Prompt) {
        DepositCouponClients clients;
        clients.Platforms = DetailHostClient<services::rpc::IPlatformCoupons>(
            [](services::IJsonCallerProvider &provider) { return services::rpc::CoPlatformCoupons::Create(provider); });
        clients.Issuers = DetailHostClient<services::rpc::ICouponIssuers>(
            [](services::IJsonCallerProvider &provider) { return services::rpc::CoCouponIssuers::Create(provider); });
        p.Coupons = DepositCouponCancelOver(clients, *p.Prompt, *p.Clock, *p.Sleeper, p.BookCode, p.BranchNum);
    }
    // Has to follow the block above, which may just have filled the coupon parts. If that block
    // was skipped, this can remain empty.
    if (!checks.IsMeituanRetailAuthWay)
        checks.IsMeituanRetailAuthWay = p.Coupons.IsMeituanRetailAuthWay;
    return p;
}

DepositRefundInput DepositRefundInputOfTill(const DetailDepositSelection &selection)
{
    params::ISessionState &session = params::Session();
    DepositRefundInput input;
    DepositRefundCheckInput &checks = input.Checks;
    checks.Deposit = selection.Deposit;
    checks.Card = selection.Card;
    checks.Points = selection.Points;
    // without an open shift no deposit is of this shift: the refund is refused
    if (const auto shift = session.ActiveShift()) {
        checks.ShiftTableNum = shift->ShiftTableNum;
        checks.ShiftTableBizday = shift->ShiftTableBizday;
    } else {
        checks.ShiftTableNum = -1;
    }
    // The card is tested first, so a selection without a card gives false and is never
    // dereferenced.
    checks.CardTypeWithDeadline = selection.Card && params::IsCardTypeWithDeadline(selection.Card->CardUserCardType);
    checks.CardInitDepositTenant =
        session.TenantLists().Contains(config::tenantlist::CardInitDeposit, session.BookCode());
    // When the sale parameters cannot be had, the flag keeps the default of the input struct.
    if (const auto sale = params::GetPosSaleParam())
        checks.DisableCancelDepositWithCoupon = sale->DisableCancelDepositWithCoupon;
    // The numeric id becomes decimal text, 1024 giving "1024". Without a member the text stays
    // empty, which is how the refund sees that no member is shown.
    if (selection.Member)
        input.CustomerId = std::to_string(selection.Member->CustomerId);
    input.ShownPhone = selection.Phone;
    return input;
}

} // namespace cards
