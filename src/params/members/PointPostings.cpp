#include "params/members/PointPostings.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/ProgramDir.h"
#include "services/jsonrpc/JsonUtils.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace params {

namespace {

constexpr std::string_view kPostPointConsume = "积分消费";
constexpr std::string_view kPostPointDeduct = "积分抵扣";

//! Whole points, halves to the even neighbour (12.5 gives 12, 13.5 gives 14).
double WholePoints(double points)
{
    return std::nearbyint(points);
}

bool HasMember(const std::string &customerId)
{
    return !customerId.empty() && customerId != "0";
}

std::string OperatorName()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

//! A movement of the till's branch and logged-in user, checked against its bill number.
std::unique_ptr<model::TCustomerPointDTO> TillPoint(const std::string &customerId)
{
    auto point = std::make_unique<model::TCustomerPointDTO>();
    point->CustomerId = customerId;
    point->BranchNum = Session().BranchNum();
    point->BranchName = Session().BranchName();
    point->Operator = OperatorName();
    point->CheckBillNo = true;
    return point;
}

//! The bill numbers whose movement a job of this process is sending: the one resolve leaves each
//! to its job, which settles its entry itself.
std::mutex g_sendingLock;
std::set<std::string> g_sending;

//! A partner request's claim: its POS order number may be a member movement's bill number too
//! (a return's deduction refund "<order>C" beside the sale's points used).
std::string PartnerClaim(const std::string &number)
{
    return std::string(kPartnerPointsJournalKind) + "/" + number;
}

bool ClaimSending(const std::string &number)
{
    std::lock_guard guard(g_sendingLock);
    return g_sending.insert(number).second;
}

void ReleaseSending(const std::string &number)
{
    std::lock_guard guard(g_sendingLock);
    g_sending.erase(number);
}

bool BeingSent(const std::string &number)
{
    std::lock_guard guard(g_sendingLock);
    return g_sending.count(number) > 0;
}

constexpr const char *kEarnedDetail = "earned";

bool EarnedOf(const TMoneyEntry &entry)
{
    const services::TJsonValue details = services::TJsonValue::parse(entry.Details, nullptr, false);
    return details.is_object() && details.value(kEarnedDetail, false);
}

//! What the till keeps of a movement the centre is proven to hold, of one it refused, and of one
//! whose request never left the till.
void LogSettled(const model::TCustomerPointDTO &point, const services::TPeerOutcome &outcome)
{
    if (outcome.IsDone())
        core::LogInfo(core::Format("积分单据[%s]已入账：积分[%d]", point.RefBillNo, point.PointValue));
    else if (outcome.NeverSent())
        core::LogError(core::Format("积分单据[%s]未能发出，积分[%d]待再次上传：%s", point.RefBillNo, point.PointValue,
                                    outcome.Reason));
    else if (outcome.IsRefused())
        core::LogError(core::Format("积分单据[%s]会员中心拒绝，积分[%d]未入账：%s", point.RefBillNo, point.PointValue,
                                    outcome.Reason));
}

//! The stage a movement's entry takes for its outcome: none when the entry goes (proven, or a
//! refusal of points earned); a refusal of points paid with stays `Refused` (the sale took them as
//! money: a person settles it); a first send that never left stays `Numbered` (still owed, sent at
//! the login); anything else is `Unknown`.
std::optional<TMoneyStage> StageAfter(const TMoneyEntry &entry, const services::TPeerOutcome &outcome)
{
    if (outcome.IsDone())
        return std::nullopt;
    if (outcome.NeverSent())
        return TMoneyStage::Numbered;
    if (outcome.IsRefused())
        return EarnedOf(entry) ? std::nullopt : std::optional<TMoneyStage>(TMoneyStage::Refused);
    return TMoneyStage::Unknown;
}

//! The job's end of a movement, by StageAfter: the entry goes or is kept at its new stage.
void SettleEntry(const TMoneyJournal &journal, TMoneyEntry &entry, const services::TPeerOutcome &outcome)
{
    const auto *point = entry.RecordAs<model::TCustomerPointDTO>();
    if (point)
        LogSettled(*point, outcome);
    try {
        const std::optional<TMoneyStage> stage = StageAfter(entry, outcome);
        if (!stage) {
            journal.Remove(entry);
            return;
        }
        entry.Stage = *stage;
        journal.Note(entry, outcome.Reason);
    } catch (const std::exception &e) {
        // the entry stays as it was written: in flight, read back at the login
        core::LogError(core::Format("积分单据[%s]日志写入失败：%s", entry.DocumentNum, std::string(e.what())));
    }
}

//! Journals the movement in flight under its bill number, then hands it to its job. Nothing goes
//! out that the journal could not keep. `money`: what the sale took the points paid with for (its
//! "积分消费" tenders), kept on the entry so a person settling a refusal is told the sum; none for
//! points earned.
void PostPoint(std::unique_ptr<model::TCustomerPointDTO> point, bool earned, std::optional<double> money,
               const PointPostingPorts &ports)
{
    const TMoneyJournal journal = ports.Journal ? *ports.Journal : TMoneyJournal(platform::ProgramDir());
    const std::string number = point->RefBillNo;
    auto entry = std::make_shared<TMoneyEntry>();
    entry->Kind = kSalePointsJournalKind;
    entry->DocumentNum = number;
    entry->Peer = "member centre";
    entry->Stage = TMoneyStage::InFlight;
    entry->Amount = money;
    entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", core::Now());
    entry->Details = services::TJsonValue{{kEarnedDetail, earned}}.dump();
    entry->Records.push_back(model::CloneOf(*point));
    if (!ClaimSending(number)) {
        // the centre holds one movement per bill number: a second one under it would only be
        // answered as the first
        core::LogError(core::Format("积分单据[%s]正在上传，未再次上传", number));
        return;
    }
    bool sentBefore = false;
    try {
        // the same movement posted again while an earlier send of it is open: the centre's
        // answer that it holds the number is that send's proof; one the centre refused waits for
        // a person
        const std::filesystem::path kept = journal.FileOf(kSalePointsJournalKind, number);
        const TMoneyStage before =
            std::filesystem::exists(kept) ? TMoneyJournal::Read(kept).Stage : TMoneyStage::Numbered;
        if (before == TMoneyStage::Refused) {
            ReleaseSending(number);
            core::LogError(core::Format("积分单据[%s]已被会员中心拒绝，未再次上传", number));
            return;
        }
        sentBefore = MayHaveMoved(before);
    } catch (const std::exception &e) {
        sentBefore = true;
        core::LogError(core::Format("积分单据[%s]日志不可读：%s", number, std::string(e.what())));
    }
    try {
        journal.Write(*entry);
    } catch (const std::exception &e) {
        ReleaseSending(number);
        core::LogError(core::Format("积分单据[%s]日志写入失败，未上传：%s", number, std::string(e.what())));
        return;
    }
    // a job the pool drops before it runs leaves its entry in flight and its number free
    const std::shared_ptr<const std::string> claim(new std::string(number), [](const std::string *held) {
        ReleaseSending(*held);
        delete held;
    });
    const bool started = services::rpc::TRemoteVipPointService::Start(
        ports.Jobs, ports.Clients, Session().BookCode(), std::move(point), earned,
        [journal, entry, claim](const std::optional<services::TPeerOutcome> &outcome) {
            if (outcome)
                SettleEntry(journal, *entry, *outcome);
            ReleaseSending(*claim);
        },
        sentBefore);
    if (!started)
        ReleaseSending(number);
}

//! The cashier's name of a partner request: a deduction, or the refund of one.
std::string PartnerKindText(const model::TVqdPointRequest &request)
{
    return request.Money <= 0.001 ? "积分抵扣退款" : "积分抵扣";
}

std::string PartnerWhat(const model::TVqdPointRequest &request)
{
    return core::Format("%s[%s]金额[%.2f]", PartnerKindText(request), request.PosOrderNo, std::fabs(request.Money));
}

//! The programme's end of a request: done, its entry goes (logged). The sale holding its "积分抵扣"
//! tender as paid, nothing else closes it: the programme's own refusal keeps it `Refused`, named
//! until a person settles it; a request that never left the till keeps it `Numbered`, sent again
//! at the login; anything else keeps it unknown and marked for a person: the programme answers no
//! read of what it booked and keeps no check of the number, so the till can neither ask nor send
//! it again.
void SettlePartnerEntry(const TMoneyJournal &journal, TMoneyEntry &entry, const model::TVqdPointRequest &request,
                        const services::TPeerOutcome &outcome)
{
    try {
        if (outcome.IsDone()) {
            core::LogInfo(PartnerWhat(request) + "已完成");
            journal.Remove(entry);
            return;
        }
        if (outcome.NeverSent()) {
            core::LogError(PartnerWhat(request) + "未能发出，待再次上传：" + outcome.Reason);
            entry.Stage = TMoneyStage::Numbered;
            journal.Note(entry, outcome.Reason);
            return;
        }
        if (outcome.IsRefused()) {
            core::LogError(PartnerWhat(request) + "合作方未受理：" + outcome.Reason);
            entry.Stage = TMoneyStage::Refused;
            journal.Note(entry, outcome.Reason);
            return;
        }
        core::LogError(PartnerWhat(request) + "结果未知，需人工核实：" + outcome.Reason);
        entry.Stage = TMoneyStage::Unknown;
        NoteCheckedByHand(entry, journal, outcome.Reason);
    } catch (const std::exception &e) {
        // the entry stays as it was written: in flight, named at the login
        core::LogError(core::Format("积分抵扣[%s]日志写入失败：%s", entry.DocumentNum, std::string(e.what())));
    }
}

//! Journals the partner request in flight under its POS order number, then hands it to its job.
//! Nothing goes out that the journal could not keep, nor while an earlier send of the same
//! number is open (the programme would deduct it twice).
void PostPartnerPoints(std::unique_ptr<model::TVqdPointRequest> request, const PointPostingPorts &ports)
{
    const TMoneyJournal journal = ports.Journal ? *ports.Journal : TMoneyJournal(platform::ProgramDir());
    const std::string number = request->PosOrderNo;
    const std::string claim = PartnerClaim(number);
    if (!ClaimSending(claim)) {
        core::LogError(core::Format("%s正在上传，未再次上传", PartnerWhat(*request)));
        return;
    }
    try {
        const std::filesystem::path kept = journal.FileOf(kPartnerPointsJournalKind, number);
        const TMoneyStage before =
            std::filesystem::exists(kept) ? TMoneyJournal::Read(kept).Stage : TMoneyStage::Numbered;
        if (MayHaveMoved(before) || before == TMoneyStage::Refused) {
            // unknown: it may be held; refused: it waits for a person
            ReleaseSending(claim);
            core::LogError(core::Format("%s上次%s，未再次上传", PartnerWhat(*request),
                                        before == TMoneyStage::Refused ? "已被拒绝" : "结果未知"));
            return;
        }
    } catch (const std::exception &e) {
        ReleaseSending(claim);
        core::LogError(core::Format("积分抵扣[%s]日志不可读，未上传：%s", number, std::string(e.what())));
        return;
    }
    auto entry = std::make_shared<TMoneyEntry>();
    entry->Kind = kPartnerPointsJournalKind;
    entry->KindText = PartnerKindText(*request);
    entry->DocumentNum = number;
    entry->Peer = "partner programme";
    entry->Stage = TMoneyStage::InFlight;
    entry->Amount = std::fabs(request->Money);
    entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", core::Now());
    entry->Records.push_back(model::CloneOf(*request));
    try {
        journal.Write(*entry);
    } catch (const std::exception &e) {
        ReleaseSending(claim);
        core::LogError(core::Format("积分抵扣[%s]日志写入失败，未上传：%s", number, std::string(e.what())));
        return;
    }
    const std::shared_ptr<const model::TVqdPointRequest> sent(model::CloneOf(*request));
    // a job the pool drops before it runs leaves its entry in flight and its number free
    const std::shared_ptr<const std::string> held(new std::string(claim), [](const std::string *kept) {
        ReleaseSending(*kept);
        delete kept;
    });
    const bool started = services::rpc::TRemotePayPointService::Start(
        ports.Jobs, ports.Clients, Session().BookCode(), std::move(request),
        [journal, entry, sent, held](const std::optional<services::TPeerOutcome> &outcome) {
            if (outcome)
                SettlePartnerEntry(journal, *entry, *sent, *outcome);
            ReleaseSending(*held);
        });
    if (!started)
        ReleaseSending(claim);
}

//! A first send of an owed entry, claimed under `claim`, goes in flight in the journal before its
//! first byte. False when the journal could not keep it: nothing goes, the entry stays numbered
//! and its claim is released.
bool JournaledInFlight(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &claim, const char *what)
{
    try {
        entry.Stage = TMoneyStage::InFlight;
        journal.Write(entry);
        return true;
    } catch (const std::exception &e) {
        ReleaseSending(claim);
        core::LogError(core::Format("%s[%s]日志写入失败，未上传：%s", what, entry.DocumentNum, std::string(e.what())));
        entry.Stage = TMoneyStage::Numbered;
        return false;
    }
}

// --- a manager's finding (the closing by hand) -----------------------------------------------

//! The programme answers no read of what it booked, so only a person's finding settles a request
//! whose outcome was not learnt: found taken, the sale's tender stands as paid; found not taken,
//! the tender the sale holds as paid (or the points a return gave back) is named, with its
//! amount, to be settled with the customer another way. Nothing when no finding is given.
std::optional<TMoneyResolution> PartnerPointsByFinding(TMoneyEntry &entry)
{
    const services::EHeld found = services::TStandInAnswer::For(services::EHeld::CannotTell);
    if (found == services::EHeld::CannotTell || entry.Stage == TMoneyStage::Numbered)
        return std::nullopt;
    const auto *request = entry.RecordAs<model::TVqdPointRequest>();
    if (found == services::EHeld::Held) {
        core::LogInfo((request ? PartnerWhat(*request) : "积分抵扣[" + entry.DocumentNum + "]") + "已完成（经人工核实）");
        return TMoneyResolution::Completed;
    }
    const double money = request ? std::fabs(request->Money) : entry.Amount.value_or(0);
    const bool refund = request && request->Money <= 0.001;
    const std::string settle =
        refund ? core::Format("退货单[%s]的积分抵扣退款[%.2f]合作方未退回，请向合作方核实后为顾客处理", entry.DocumentNum,
                              money)
               : core::Format("销售单[%s]的积分抵扣[%.2f]合作方未扣除，请向顾客另行收取%.2f元", entry.DocumentNum, money,
                              money);
    AddCompletedNote(entry, settle);
    core::LogWarn(settle);
    return TMoneyResolution::Done;
}

// ---------------------------------------------------------------------------------------------

//! The login's part in a partner request: one its job still sends is left to the job; one the
//! programme refused stays for a person (its tender is paid in the sale); one whose request never
//! left the till is sent (with a client to send it by); one that may have reached the programme
//! stays open, marked for a person, who checks the programme's records and closes it by hand.
TMoneyResolution ResolvePartnerPoints(TMoneyEntry &entry, const TMoneyJournal &journal,
                                      const std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> &partner)
{
    if (BeingSent(PartnerClaim(entry.DocumentNum)))
        return TMoneyResolution::Pending;
    if (const std::optional<TMoneyResolution> settled = PartnerPointsByFinding(entry))
        return *settled;
    if (entry.Stage == TMoneyStage::Refused)
        return TMoneyResolution::Pending;
    const auto *request = entry.RecordAs<model::TVqdPointRequest>();
    if (entry.Stage == TMoneyStage::Numbered && request) {
        if (!partner)
            return TMoneyResolution::Pending;
        const std::string claim = PartnerClaim(entry.DocumentNum);
        if (!ClaimSending(claim))
            return TMoneyResolution::Pending;
        if (!JournaledInFlight(entry, journal, claim, "积分抵扣"))
            return TMoneyResolution::Pending;
        services::TPeerOutcome outcome = services::TPeerOutcome::Unknown("");
        try {
            const std::unique_ptr<services::rpc::IGiftRpcService> client = partner();
            outcome = services::rpc::PartnerPointOutcome(*client, Session().BookCode(), *request);
        } catch (const std::exception &e) {
            // the client could not be made: nothing was sent
            outcome = services::TPeerOutcome::NotSentRefusal(e.what());
        }
        ReleaseSending(claim);
        SettlePartnerEntry(journal, entry, *request, outcome);
        return outcome.IsDone() ? TMoneyResolution::Completed : TMoneyResolution::Pending;
    }
    if (!MayHaveMoved(entry.Stage) && entry.Stage != TMoneyStage::Numbered)
        return TMoneyResolution::Done;
    if (!CheckedByHand(entry))
        NoteCheckedByHand(entry, journal,
                          entry.RecordAs<model::TVqdPointRequest>() ? "合作方积分抵扣结果未知" : "积分抵扣记录缺失");
    return TMoneyResolution::Pending;
}

//! What a person who found points paid with not taken is left to collect: the sum the sale took
//! them for; an entry kept without it (written before the till kept it) names the points.
std::string SalePointsToCollect(const TMoneyEntry &entry)
{
    if (entry.Amount)
        return core::Format("销售单[%s]的积分消费[%.2f]会员中心未扣除积分，请向顾客另行收取%.2f元", entry.DocumentNum,
                            *entry.Amount, *entry.Amount);
    const auto *point = entry.RecordAs<model::TCustomerPointDTO>();
    return core::Format("销售单[%s]的积分消费[%d积分]会员中心未扣除积分，请向顾客另行收取这些积分所抵的金额",
                        entry.DocumentNum, point ? point->PointValue : 0);
}

//! The resolve in which the centre did not answer a movement sent again: the others of that
//! resolve wait for the next one (the login waits for one time-out, not one per sale).
std::atomic<unsigned long> g_unansweredPass{0};

TMoneyResolution ResolveSalePoints(TMoneyEntry &entry, const TMoneyJournal &journal,
                                   services::rpc::IMemberRpcService &members)
{
    if (BeingSent(entry.DocumentNum))
        return TMoneyResolution::Pending;
    // a movement that may have been sent is read back by sending it again; one whose every send
    // provably never left the till is still owed and sent; a refusal of points paid with waits
    // for a person
    const bool mayHaveLeft = MayHaveMoved(entry.Stage);
    const bool owed = mayHaveLeft || entry.Stage == TMoneyStage::Numbered;
    if (entry.Stage == TMoneyStage::Refused && !EarnedOf(entry)) {
        // the centre refused points the sale took as money: only a person's finding settles it
        // (the closing by hand): found taken, the tender stands; found not taken, the money is
        // named to be collected another way
        const services::EHeld found = services::TStandInAnswer::For(services::EHeld::CannotTell);
        if (found == services::EHeld::Held)
            return TMoneyResolution::Completed;
        if (found == services::EHeld::NotHeld) {
            const std::string settle = SalePointsToCollect(entry);
            AddCompletedNote(entry, settle);
            core::LogWarn(settle);
            return TMoneyResolution::Done;
        }
        return TMoneyResolution::Pending;
    }
    if (!owed)
        return TMoneyResolution::Done;
    const unsigned long pass = MoneyResolvePass();
    if (pass != 0 && g_unansweredPass.load() == pass)
        return TMoneyResolution::Pending;
    const auto *point = entry.RecordAs<model::TCustomerPointDTO>();
    if (!point) {
        NoteCheckedByHand(entry, journal, "积分记录缺失");
        return TMoneyResolution::Pending;
    }
    // the centre keeps nothing else to ask: the same bill number sent again is the read-back; a
    // first send goes in flight before its first byte, so a stop inside it leaves a send that may
    // have reached the centre (its duplicate answer then proves it)
    if (!ClaimSending(entry.DocumentNum))
        return TMoneyResolution::Pending;
    if (entry.Stage == TMoneyStage::Numbered && !JournaledInFlight(entry, journal, entry.DocumentNum, "积分单据"))
        return TMoneyResolution::Pending;
    services::TPeerOutcome outcome =
        services::rpc::AddPointOutcome(members, Session().BookCode(), *point, EarnedOf(entry), mayHaveLeft);
    ReleaseSending(entry.DocumentNum);
    // (a resend that cannot tell waits for the next: the centre books the bill number once, so
    // only its own answer settles the posting, never a person's word over it)
    LogSettled(*point, outcome);
    const std::optional<TMoneyStage> stage = StageAfter(entry, outcome);
    if (!stage)
        return outcome.IsDone() ? TMoneyResolution::Completed : TMoneyResolution::Done;
    if (*stage != TMoneyStage::Refused)
        g_unansweredPass.store(pass);
    entry.Stage = *stage;
    journal.Note(entry, outcome.Reason);
    return TMoneyResolution::Pending;
}

//! The heading of the points paid with that their peer refused after the sale took them as money:
//! no screen retries them, a person settles each (collects the money or has the points taken).
constexpr const char *kRefusedPointPaymentsHeading = "以下积分付款已被拒绝，销售单已按已付款保存，请核实后处理：";

//! How an open posting is named: as one operation under its number, a refused one under the
//! heading of its own.
std::vector<TOpenMoneyOp> NamePosting(const TMoneyEntry &entry)
{
    TOpenMoneyOp op = MoneyOpOf(entry);
    if (entry.Stage == TMoneyStage::Refused) {
        op.Heading = kRefusedPointPaymentsHeading;
        op.ReadBackByItself = false;
    }
    // nothing left the till: the login sends it, and no finding has anything to answer
    if (entry.Stage == TMoneyStage::Numbered)
        op.NotForAFinding = "（尚未发送，系统将在登录时重新发送）";
    // sent and not answered: the same bill number goes again at every login, which the centre
    // books once, and its answer settles it; a person's word would stand over a centre that can
    // still answer
    else if (MayHaveMoved(entry.Stage) && entry.Kind == kSalePointsJournalKind)
        op.NotForAFinding = "（结果未知，系统将在登录时按原单号重新发送，会员中心只记一次）";
    return {op};
}

} // namespace

void RegisterSalePointsRecovery(std::function<std::unique_ptr<services::rpc::IMemberRpcService>()> members)
{
    RegisterMoneyOpenNamer(kSalePointsJournalKind, NamePosting);
    RegisterMoneyResolver(kSalePointsJournalKind,
                          [members = std::move(members)](TMoneyEntry &entry, const TMoneyJournal &journal) {
                              const std::unique_ptr<services::rpc::IMemberRpcService> centre = members();
                              return ResolveSalePoints(entry, journal, *centre);
                          });
}

void UnregisterSalePointsRecovery()
{
    UnregisterMoneyResolver(kSalePointsJournalKind);
}

void RegisterPartnerPointsRecovery(std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> partner)
{
    RegisterMoneyOpenNamer(kPartnerPointsJournalKind, NamePosting);
    RegisterMoneyResolver(kPartnerPointsJournalKind,
                          [partner = std::move(partner)](TMoneyEntry &entry, const TMoneyJournal &journal) {
                              return ResolvePartnerPoints(entry, journal, partner);
                          });
}

void UnregisterPartnerPointsRecovery()
{
    UnregisterMoneyResolver(kPartnerPointsJournalKind);
}

std::shared_ptr<const model::TPointRule> GetActivePointRule(int cardTypeCode)
{
    const auto rules = GetPointRules();
    if (!rules || rules->Count() == 0)
        return nullptr;
    std::shared_ptr<const model::TPointRule> active;
    for (int i = 0; i < rules->Count(); ++i)
        if ((*rules)[i]->Actived) {
            active = std::shared_ptr<const model::TPointRule>(rules, (*rules)[i]);
            break;
        }
    if (cardTypeCode == 0)
        return active;
    const auto type = FindCardType(cardTypeCode);
    if (!type || type->VipPointRuleId == 0)
        return active;
    const auto vip = FindVipPointRule(std::to_string(type->VipPointRuleId));
    if (!vip)
        return active;
    auto own = std::make_shared<model::TPointRule>();
    own->RuleName = vip->RuleType;
    own->ConsumeMoney = vip->RuleMoney;
    own->PointValue = vip->RuleValue;
    own->Actived = true;
    return own;
}

double GetOrderCustomerPointsUsed(const model::TPosOrder &order)
{
    double used = 0;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentBillNo != order.CustomerId)
            continue;
        if (p.PaymentPayBy == kPostPointConsume)
            used += WholePoints(p.PaymentPoint);
        else if (p.PaymentPayBy == kPostPointDeduct)
            used -= WholePoints(p.PaymentPoint);
    }
    return used;
}

void PostOrderPointsToCustomer(const model::TPosOrder &order,
                               bool isReturn,
                               const std::string &returnedBillNo,
                               const PointPostingPorts &ports)
{
    if (!HasMember(order.CustomerId))
        return;
    auto point = TillPoint(order.CustomerId);
    point->PointValue = static_cast<int>(WholePoints(order.OrderPoint));
    point->RefBillNo = isReturn ? "R" + order.OrderNo : order.OrderNo;
    point->OriginalRefBillNo = returnedBillNo;
    point->OperateType = "POINT_POS";
    point->ConsumeOrderNo = order.OrderNo;
    PostPoint(std::move(point), true, std::nullopt, ports);
}

void PostOrderPointPayments(const model::TPosOrder &order, bool isReturn, const PointPostingPorts &ports)
{
    // The centre holds one movement per bill number, and every "积分消费" payment of the order
    // goes under the same one: a member's payments are one movement of their points together,
    // or the second would be answered as the first and its points never taken.
    struct TUsed
    {
        std::unique_ptr<model::TCustomerPointDTO> Point;
        double Money = 0;
    };
    std::vector<TUsed> used;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentPayBy == kPostPointConsume) {
            const double points = WholePoints(p.PaymentPoint);
            const int value = static_cast<int>(isReturn ? std::fabs(points) : points);
            const auto same = std::find_if(used.begin(), used.end(),
                                           [&p](const TUsed &u) { return u.Point->CustomerId == p.PaymentBillNo; });
            if (same != used.end()) {
                same->Point->PointValue += value;
                same->Money += std::fabs(p.PaymentMoney);
                continue;
            }
            auto point = TillPoint(p.PaymentBillNo);
            point->PointValue = value;
            point->RefBillNo = (isReturn ? "R" : "") + order.OrderNo + "C";
            point->ConsumeOrderNo = order.OrderNo;
            point->OperateType = "POINT_TO_DEPOSIT";
            point->Memo = std::string(kPostPointConsume);
            used.push_back({std::move(point), std::fabs(p.PaymentMoney)});
        } else if (p.PaymentPayBy == kPostPointDeduct) {
            auto request = std::make_unique<model::TVqdPointRequest>();
            request->BranchNum = Session().BranchNum();
            request->Operator = OperatorName();
            request->ShiftBizDay = order.ShiftTableBizDay;
            request->CustomerId = p.CustomerId.empty() ? order.CustomerId : p.CustomerId;
            request->Money = p.PaymentMoney;
            request->PosOrderNo = order.OrderNo;
            if (isReturn) {
                request->PosOrderNo = order.OrderNo + "C";
                request->OrderNo = order.OrderNo;
                request->Money = -p.PaymentMoney;
            }
            if (p.PaymentMoney < 0.001)
                request->OrderNo = order.OrderRefBillNo;
            PostPartnerPoints(std::move(request), ports);
        }
    }
    for (TUsed &u : used)
        PostPoint(std::move(u.Point), false, u.Money, ports);
}

} // namespace params
