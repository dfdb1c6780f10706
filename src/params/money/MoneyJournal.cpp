#include "params/money/MoneyJournal.h"

#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "core/ErrorTexts.h"
#include "model/ModelRegistration.h"
#include "model/cards.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/CompletionShift.h"
#include "params/payment/PaymentRules.h"
#include "params/session/SessionState.h"
#include "platform/ProgramDir.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace params {

namespace fs = std::filesystem;

namespace {

constexpr const char *kCardOpExtension = ".cardop";
constexpr const char *kCardOpRecordName = "Record";

//! Where settled entries wait for their deletion.
constexpr const char *kSettledFolder = "settled";

//! How many set-aside files a write deletes: a few unlinks beside the write's own sync are
//! nothing a cashier notices, and a long offline day's entries are gone after a day's sales.
constexpr int kSettledDeletedPerWrite = 8;

void SyncCardOpFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void EnsureCardOpFolder(const fs::path &folder)
{
    std::error_code error;
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);
        SyncCardOpFolder(folder.parent_path());
    }
}

void ClearSecrets(model::TROComplexType &record)
{
    if (auto *array = dynamic_cast<model::TROArray *>(&record)) {
        for (int i = 0; i < array->Count(); ++i)
            if (model::TROComplexType *item = array->GetItemRef(i))
                ClearSecrets(*item);
        return;
    }
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
        void *value = field.Access(record);
        if (field.Kind == model::TFieldKind::String && field.Secret)
            static_cast<std::string *>(value)->clear();
        else if (field.Kind == model::TFieldKind::Record || field.Kind == model::TFieldKind::Array) {
            auto &nested = *static_cast<std::unique_ptr<model::TROComplexType> *>(value);
            if (nested)
                ClearSecrets(*nested);
        }
    }
}

std::string RecordBytes(const model::TROComplexType &record)
{
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue(kCardOpRecordName, &record, record.ClassInfo(), -1);
    return stream.Bytes();
}

std::unique_ptr<model::TROComplexType> RecordFromBytes(const std::string &className, const std::string &bytes)
{
    if (!model::FindROClass("TCardDeposit"))
        model::RegisterModelClasses();
    const model::TROClassInfo *declared = model::FindROClass(className);
    if (!declared || declared->IsArray())
        throw EMoneyJournalUnreadable("卡操作日志记录类型未知：" + className);
    model::TROBinaryMemoryStream stream;
    stream.SetBytes(bytes);
    model::TROStreamSerializer serializer(stream);
    auto record = serializer.ReadRecordValue(kCardOpRecordName, *declared, nullptr, -1);
    if (!record || !record->InheritsFrom(*declared))
        throw EMoneyJournalUnreadable("卡操作日志记录不可读");
    return record;
}

//! The stage name an older till's card-operation journal wrote once it numbered an operation,
//! before anything went out; it knew no stage for the charge after it.
constexpr const char *kOlderIntent = "intent";

//! The card screens' pay types charged at the bank terminal (the 触联 codes among the partner
//! types): the terminal's log, or its slip, shows whether the money was taken.
bool ChargedAtTheTerminal(const std::string &type)
{
    static const char *const kTerminalTypes[] = {"银联卡",       "农信支付宝",     "农信微信支付",   "农信云闪付",
                                                 "丰收互联",     "农信线上结算",   "触联预付卡支付", "触联一卡通支付"};
    return std::find(std::begin(kTerminalTypes), std::end(kTerminalTypes), type) != std::end(kTerminalTypes)
           || IsPartnerPaymentTypeName(type);
}

//! An older till's operation left at "intent": a deposit, renewal or replacement whose record
//! names a charge channel (an online payment, the bank terminal) may have stopped inside that
//! charge, which that till never marked, so it is in flight under the number the charge went out
//! under (an online payment's pay number, as the till builds it when the record holds none; a
//! terminal's, the operation's own) and read back; any other stays numbered: nothing went out.
void AdoptOlderIntent(TMoneyEntry &entry)
{
    entry.Stage = TMoneyStage::Numbered;
    const model::TROComplexType *record = entry.Records.empty() ? nullptr : entry.Records.front().get();
    std::string type;
    std::string payNo;
    if (const auto *deposit = dynamic_cast<const model::TCardDeposit *>(record)) {
        type = deposit->DepositPaymentTypeName;
        payNo = deposit->DepositPayNo.empty() ? deposit->DepositFid : deposit->DepositPayNo;
    } else if (const auto *renewal = dynamic_cast<const model::TRelatCard *>(record)) {
        type = renewal->RelatCardPaymentTypeName;
        payNo = renewal->RelatCardPayNo.empty() ? "C" + renewal->RelatCardFid : renewal->RelatCardPayNo;
    } else if (const auto *replacement = dynamic_cast<const model::TReplaceCard *>(record)) {
        type = replacement->ReplaceCardPaymentTypeName;
        payNo = replacement->ReplaceCardPayNo.empty() ? "B" + replacement->ReplaceCardFid : replacement->ReplaceCardPayNo;
    } else {
        return;
    }
    if (!entry.Peer.empty())
        return;
    if (core::IsOnlinePaymentType(type)) {
        entry.Peer = cardpeer::kOnlinePayment;
        if (entry.PaymentRef.empty())
            entry.PaymentRef = payNo;
    } else if (ChargedAtTheTerminal(type)) {
        entry.Peer = cardpeer::kTerminal;
        if (entry.PaymentRef.empty())
            entry.PaymentRef = entry.DocumentNum;
    } else {
        return;
    }
    entry.Stage = TMoneyStage::InFlight;
}

TMoneyStage StageByName(const std::string &name)
{
    for (TMoneyStage stage : {TMoneyStage::Numbered, TMoneyStage::InFlight, TMoneyStage::Done, TMoneyStage::Refused,
                              TMoneyStage::Unknown, TMoneyStage::Central, TMoneyStage::Local, TMoneyStage::Card})
        if (MoneyStageName(stage) == name)
            return stage;
    // the card operations' journal of an older till (its "intent" settled by its records)
    if (name == kOlderIntent)
        return TMoneyStage::Numbered;
    if (name == "paid")
        return TMoneyStage::Done;
    throw EMoneyJournalUnreadable("卡操作日志阶段未知：" + name);
}

std::atomic<int> g_kindWatches{0};
std::mutex g_kindWatchMutex;
std::set<std::string> g_kindsWritten;
std::set<std::string> g_kindsAdopted;
std::vector<std::pair<const TMoneyKindsWritten *, TMoneyKindsWritten::TAfterWrite>> g_afterWrites;
std::vector<std::pair<const TMoneyKindsWritten *, TMoneyKindsWritten::TAfterWrite>> g_afterRemoves;

//! A file of an older till taken in, while its kinds are watched (TMoneyKindsWritten).
void NoteKindAdopted(const fs::path &file)
{
    if (g_kindWatches.load(std::memory_order_relaxed) == 0)
        return;
    std::string kind;
    try {
        kind = TMoneyJournal::Read(file).Kind;
    } catch (const std::exception &) {
        return; // an unreadable file is the resolve's to move aside, no kind of a road
    }
    std::lock_guard lock(g_kindWatchMutex);
    g_kindsAdopted.insert(kind);
}

//! Moves the files an older till's card-operation journal left (and its "bad/" files) into the
//! money journal's folder; an entry already there is kept: it is the newer one.
void AdoptOlderJournal(const fs::path &older, const fs::path &folder)
{
    std::error_code error;
    if (!fs::is_directory(older, error))
        return;
    for (const fs::path &sub : {fs::path(), fs::path("bad")}) {
        if (!fs::is_directory(older / sub, error))
            continue;
        EnsureCardOpFolder(folder / sub);
        for (fs::directory_iterator it(older / sub, error), end; !error && it != end; it.increment(error)) {
            std::error_code moved;
            const fs::path target = folder / sub / it->path().filename();
            if (it->is_regular_file(moved) && !fs::exists(target, moved)) {
                fs::rename(it->path(), target, moved);
                if (!moved && sub.empty())
                    NoteKindAdopted(target);
            }
        }
        SyncCardOpFolder(folder / sub);
    }
}

std::mutex g_resolverMutex;
std::map<std::string, TMoneyResolver> g_resolvers;
std::map<std::string, TMoneyRoad> g_roads;

TMoneyResolver ResolverOf(const std::string &kind)
{
    std::lock_guard lock(g_resolverMutex);
    const auto found = g_resolvers.find(kind);
    return found == g_resolvers.end() ? TMoneyResolver() : found->second;
}

//! The record classes whose amount the cashier is told, and the field that holds it.
struct TCardOpAmountField
{
    const char *ClassName;
    const char *Field;
    bool Points;
};
constexpr TCardOpAmountField kCardOpAmountFields[] = {
    {"TCardDeposit", "DepositMoney", false},     {"TCardConsume", "ConsumeMoney", false},
    {"TVipCardUserLog", "VipCardUserMoney", false}, {"TPointExchange", "GoodsPoint", true},
    {"TTicketSendDetail", "TicketSendDetailValue", false}, {"TOtherInout", "OtherInoutMoney", false},
    {"TRelatCard", "RelatCardMoney", false},     {"TReplaceCard", "ReplaceCardMoney", false},
    {"TCustomerPointDTO", "PointValue", true},
};

//! The record classes that name the card (its printed number) or the member (the phone), and
//! how the cashier is told it.
struct TCardOpShownField
{
    const char *ClassName;
    const char *Field;
    const char *Shown;
};
constexpr TCardOpShownField kCardOpShownFields[] = {
    {"TCardDeposit", "DepositPrintedNum", "会员卡[%s]"},
    {"TCardConsume", "ConsumePrintedNum", "会员卡[%s]"},
    {"TConsumePoint", "ConsumePointPrintedNum", "会员卡[%s]"},
    {"TRelatCard", "RelatCardPrintedNum", "会员卡[%s]"},
    {"TReplaceCard", "ReplaceCardOldPrintedNum", "会员卡[%s]"},
    {"TCardUser", "CardUserPrintedNum", "会员卡[%s]"},
    {"TCustCouponDeposit", "DepositPrintedNum", "会员卡[%s]"},
    {"TCardRecords", "RecordsPrintedNum", "会员卡[%s]"},
    {"TVipCardUserLog", "VipCardUserPhone", "会员[%s]"},
    {"TTicketSendDetail", "TicketSendDetailPhone", "会员[%s]"},
};

std::string CardShownOf(const TMoneyEntry &entry)
{
    for (const auto &record : entry.Records) {
        if (!record)
            continue;
        for (const TCardOpShownField &shown : kCardOpShownFields) {
            if (std::strcmp(record->ClassName(), shown.ClassName) != 0)
                continue;
            for (const model::TROFieldInfo &field : record->ClassInfo().Fields)
                if (field.Kind == model::TFieldKind::String && std::strcmp(field.Name, shown.Field) == 0) {
                    const auto &text = *static_cast<const std::string *>(field.Access(*record));
                    if (!text.empty())
                        return core::Format(shown.Shown, text);
                }
        }
    }
    return {};
}

std::optional<double> DoubleField(const model::TROComplexType &record, const char *name)
{
    for (const model::TROFieldInfo &field : record.ClassInfo().Fields) {
        if (std::strcmp(field.Name, name) != 0)
            continue;
        // a movement of whole points keeps them as an integer
        if (field.Kind == model::TFieldKind::Double)
            return *static_cast<const double *>(field.Access(const_cast<model::TROComplexType &>(record)));
        if (field.Kind == model::TFieldKind::Integer)
            return *static_cast<const std::int32_t *>(field.Access(const_cast<model::TROComplexType &>(record)));
    }
    return std::nullopt;
}

void FillOpenAmount(const TMoneyEntry &entry, TOpenMoneyOp &open)
{
    for (const auto &record : entry.Records)
        for (const TCardOpAmountField &amount : kCardOpAmountFields)
            if (record && std::strcmp(record->ClassName(), amount.ClassName) == 0) {
                (amount.Points ? open.Points : open.Money) = DoubleField(*record, amount.Field);
                return;
            }
    // an operation in points only (a point exchange): the points of its last record, the one in
    // flight; where a point record goes with money (a purchase), the money above is named
    for (auto record = entry.Records.rbegin(); record != entry.Records.rend(); ++record)
        if (*record && std::strcmp((*record)->ClassName(), "TConsumePoint") == 0) {
            open.Points = DoubleField(**record, "ConsumePointPoint");
            return;
        }
}

const std::map<std::string, const char *> &CardOpKindTexts()
{
    static const std::map<std::string, const char *> texts = {
        {cardop::kDeposit, "卡存款"},       {cardop::kReverseDeposit, "存款冲销"}, {cardop::kConsume, "卡消费"},
        {cardop::kRenewal, "续卡"},         {cardop::kReplace, "换卡"},           {"issue", "发卡"},
        {"timesCard", "次卡购买"},          {"paidMember", "付费会员"},           {"paidMemberRefund", "付费会员退款"},
        {"unConsumePoint", "积分冲销"},     {"prizeExchange", "奖品兑换"},        {"prizeRefund", "奖品退还"},
        {"pointExchange", "积分兑换"},      {"pointPurchase", "积分换购"},        {"pointToDeposit", "积分转储值"},
        {"icConsume", "IC卡消费写卡"},    {"mobileCoupon", "移动券核销"},       {"cardDebit", "储值卡扣款"},
        {"coinWallet", "零钱包"},           {"cardSystemPayment", "礼品卡付款"},  {"reversal", "反结账退款"},
        {moneykind::kRefund, "退款"},       {"shiftIncome", "交班现金收入"},    {"salePoints", "销售积分"},
    };
    return texts;
}

const char *CardOpKindText(const std::string &kind)
{
    const auto found = CardOpKindTexts().find(kind);
    return found == CardOpKindTexts().end() ? nullptr : found->second;
}

//! The namers by kind, made at their first use (a kind's owner registers its namer from a static
//! initializer).
std::map<std::string, TMoneyOpenNamer> &Namers()
{
    static std::map<std::string, TMoneyOpenNamer> namers;
    return namers;
}

std::mutex &NamersMutex()
{
    static std::mutex mutex;
    return mutex;
}

TMoneyOpenNamer NamerOf(const std::string &kind)
{
    std::lock_guard lock(NamersMutex());
    const auto found = Namers().find(kind);
    return found == Namers().end() ? TMoneyOpenNamer() : found->second;
}


//! One operation's line: its kind, number, card, amount and time.
std::string OpLine(const TOpenMoneyOp &op)
{
    const char *kind = CardOpKindText(op.Kind);
    const std::string named = !op.KindText.empty() ? op.KindText : kind ? std::string(kind) : op.Kind;
    std::string line = core::Format("\n[%s]单号[%s]", named, op.DocumentNum);
    line += op.CardShown;
    if (op.Money)
        line += core::Format("金额[%.2f]", *op.Money);
    if (op.Points)
        line += core::Format("积分[%.2f]", *op.Points);
    if (!op.Time.empty())
        line += "时间[" + op.Time + "]";
    return line;
}

} // namespace

std::string MoneyOpLine(const TOpenMoneyOp &op)
{
    return OpLine(op).substr(1);
}

TOpenMoneyOp MoneyOpOf(const TMoneyEntry &entry)
{
    TOpenMoneyOp op;
    op.Kind = entry.Kind;
    op.DocumentNum = entry.DocumentNum;
    op.CardUserNum = entry.CardUserNum;
    op.CardShown = CardShownOf(entry);
    op.Stage = entry.Stage;
    op.Time = entry.Time;
    op.LastError = entry.LastError;
    op.KindText = entry.KindText;
    FillOpenAmount(entry, op);
    if (!op.Money && !op.Points && entry.Amount)
        op.Money = entry.Amount;
    // only an entry a follow-up failed for carries the member: no other entry's details are parsed
    if (entry.Details.find(kCompletedNoteDetail) != std::string::npos) {
        const services::TJsonValue details = services::TJsonValue::parse(entry.Details, nullptr, false);
        if (details.is_object())
            if (const auto note = details.find(kCompletedNoteDetail); note != details.end() && note->is_string())
                op.Note = "（" + note->get<std::string>() + "）";
    }
    return op;
}

namespace {

constexpr const char *kFollowUpsDetail = "followUps";
constexpr const char *kTerminalCallsDetail = "terminalCalls";
constexpr const char *kFollowUpsOwedDetail = "followUpsOwed";

services::TJsonValue DetailsOf(const TMoneyEntry &entry)
{
    services::TJsonValue details =
        entry.Details.empty() ? services::TJsonValue::object() : services::TJsonValue::parse(entry.Details, nullptr, false);
    return details.is_object() ? details : services::TJsonValue::object();
}

} // namespace

namespace {

//! Appends a text to the array member of the entry's details (made when there is none).
void AppendToDetail(TMoneyEntry &entry, const char *member, const std::string &text)
{
    services::TJsonValue details = DetailsOf(entry);
    services::TJsonValue &list = details[member];
    if (!list.is_array())
        list = services::TJsonValue::array();
    list.push_back(text);
    entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

} // namespace

void OweMoneyFollowUp(TMoneyEntry &entry, const std::string &key)
{
    AppendToDetail(entry, kFollowUpsOwedDetail, key);
}

bool MoneyFollowUpOwed(const TMoneyEntry &entry, const std::string &key)
{
    if (entry.Details.find(kFollowUpsOwedDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = DetailsOf(entry);
    const auto owed = details.find(kFollowUpsOwedDetail);
    return owed != details.end() && owed->is_array()
           && std::any_of(owed->begin(), owed->end(), [&](const services::TJsonValue &one) {
                  return one.is_string() && one.get<std::string>() == key;
              });
}

void NoteTerminalCall(TMoneyEntry &entry, const std::string &logId)
{
    AppendToDetail(entry, kTerminalCallsDetail, logId);
}

std::vector<std::string> TerminalCallsOf(const TMoneyEntry &entry)
{
    std::vector<std::string> ids;
    if (entry.Details.find(kTerminalCallsDetail) == std::string::npos)
        return ids;
    const services::TJsonValue details = DetailsOf(entry);
    const auto calls = details.find(kTerminalCallsDetail);
    if (calls == details.end() || !calls->is_array())
        return ids;
    for (const services::TJsonValue &one : *calls)
        if (one.is_string() && !one.get<std::string>().empty())
            ids.push_back(one.get<std::string>());
    return ids;
}

bool MoneyFollowUpSent(const TMoneyEntry &entry, const std::string &key)
{
    if (entry.Details.find(kFollowUpsDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = DetailsOf(entry);
    const auto sent = details.find(kFollowUpsDetail);
    if (sent == details.end() || !sent->is_array())
        return false;
    return std::any_of(sent->begin(), sent->end(),
                       [&](const services::TJsonValue &one) { return one.is_string() && one.get<std::string>() == key; });
}

void AddCompletedNote(TMoneyEntry &entry, const std::string &text)
{
    services::TJsonValue details = DetailsOf(entry);
    services::TJsonValue &note = details[kCompletedNoteDetail];
    note = note.is_string() && !note.get<std::string>().empty() ? note.get<std::string>() + "；" + text : text;
    entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
}

void NoteCheckedByHand(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &why)
{
    services::TJsonValue details = DetailsOf(entry);
    details[kCheckedByHandDetail] = true;
    entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
    journal.Note(entry, why);
}

bool CheckedByHand(const TMoneyEntry &entry)
{
    if (entry.Details.find(kCheckedByHandDetail) == std::string::npos)
        return false;
    const services::TJsonValue details = DetailsOf(entry);
    const auto mark = details.find(kCheckedByHandDetail);
    return mark != details.end() && mark->is_boolean() && mark->get<bool>();
}

std::string RunMoneyFollowUps(TMoneyEntry &entry, const TMoneyJournal *journal, const std::vector<TMoneyFollowUp> &steps)
{
    std::vector<std::string> failures;
    for (const TMoneyFollowUp &step : steps) {
        if (!step.Send || MoneyFollowUpSent(entry, step.Key))
            continue;
        std::string failure;
        try {
            step.Send();
        } catch (const std::exception &e) {
            failure = step.FailureText + "：" + e.what();
            Session().Log().LogError(core::Format("资金日志[%s][%s]", entry.Kind, entry.DocumentNum) + failure);
            failures.push_back(failure);
        }
        services::TJsonValue details = DetailsOf(entry);
        services::TJsonValue &sent = details[kFollowUpsDetail];
        if (!sent.is_array())
            sent = services::TJsonValue::array();
        sent.push_back(step.Key);
        if (!failures.empty()) {
            std::string note;
            for (const std::string &one : failures)
                note += (note.empty() ? "" : "；") + one;
            details[kCompletedNoteDetail] = note;
        }
        entry.Details = details.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
        if (!journal)
            continue;
        try {
            journal->Write(entry);
        } catch (const std::exception &e) {
            // sent all the same: the mark is lost only with the disk, and the step is not undone
            Session().Log().LogError(
                core::Format("资金日志[%s][%s]后续步骤[%s]记录失败：%s", entry.Kind, entry.DocumentNum, step.Key, e.what()));
        }
    }
    std::string text;
    for (const std::string &one : failures)
        text += (text.empty() ? "" : "\n") + one;
    return text;
}

void RegisterMoneyOpenNamer(const std::string &kind, TMoneyOpenNamer namer)
{
    std::lock_guard lock(NamersMutex());
    Namers()[kind] = std::move(namer);
}

namespace {

std::map<std::string, std::vector<std::string>> &StepOwners()
{
    static std::map<std::string, std::vector<std::string>> owners;
    return owners;
}

std::mutex &StepOwnersMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void RegisterMoneyStepKind(const std::string &kind, const std::string &ownerKind)
{
    std::lock_guard lock(StepOwnersMutex());
    StepOwners()[kind].push_back(ownerKind);
}

bool StepOfOpenOperation(const TMoneyJournal &journal, const TMoneyEntry &entry)
{
    std::vector<std::string> owners;
    {
        std::lock_guard lock(StepOwnersMutex());
        const auto found = StepOwners().find(entry.Kind);
        if (found == StepOwners().end())
            return false;
        owners = found->second;
    }
    std::error_code missing;
    return std::any_of(owners.begin(), owners.end(), [&](const std::string &owner) {
        return fs::exists(journal.FileOf(owner, entry.DocumentNum), missing);
    });
}

std::vector<TOpenMoneyOp> OpenMoneyOps(const TMoneyJournal &journal, int cardUserNum)
{
    std::vector<TOpenMoneyOp> open;
    for (const fs::path &file : journal.Files()) {
        TMoneyEntry entry;
        try {
            entry = TMoneyJournal::Read(file);
        } catch (const std::exception &) {
            continue;
        }
        if (cardUserNum != 0 && entry.CardUserNum != cardUserNum)
            continue;
        // a step of an open operation is named with it
        if (StepOfOpenOperation(journal, entry))
            continue;
        const bool resolved = static_cast<bool>(ResolverOf(entry.Kind));
        std::optional<std::vector<TOpenMoneyOp>> named;
        if (const TMoneyOpenNamer namer = NamerOf(entry.Kind)) {
            try {
                named = namer(entry);
            } catch (const std::exception &e) {
                // named as one operation below: an entry that cannot be named is still open
                Session().Log().LogError(
                    core::Format("资金日志[%s][%s]无法列出：%s", entry.Kind, entry.DocumentNum, e.what()));
            }
        }
        if (named) {
            for (TOpenMoneyOp &op : *named) {
                op.Kind = entry.Kind;
                op.JournalFile = file;
                op.CardUserNum = entry.CardUserNum;
                if (op.CardShown.empty())
                    op.CardShown = CardShownOf(entry);
                op.Time = entry.Time;
                op.LastError = entry.LastError;
                // the namer says whether its road reads the operation back at all
                op.ReadBackByItself =
                    op.ReadBackByItself && op.Stage != TMoneyStage::Refused && resolved && !CheckedByHand(entry);
                open.push_back(std::move(op));
            }
            continue;
        }
        TOpenMoneyOp op = MoneyOpOf(entry);
        op.ReadBackByItself = entry.Stage != TMoneyStage::Refused && resolved && !CheckedByHand(entry);
        op.JournalFile = file;
        open.push_back(std::move(op));
    }
    return open;
}

namespace {

std::string CommonOpenOpsText(const std::vector<TOpenMoneyOp> &ops);

} // namespace

std::string OpenMoneyOpsText(const std::vector<TOpenMoneyOp> &all)
{
    // the operations of a heading of their own follow the common ones, each heading once
    std::vector<TOpenMoneyOp> common;
    std::vector<std::pair<std::string, std::string>> headed;
    for (const TOpenMoneyOp &op : all) {
        if (op.Heading.empty()) {
            common.push_back(op);
            continue;
        }
        auto group = std::find_if(headed.begin(), headed.end(), [&](const auto &g) { return g.first == op.Heading; });
        if (group == headed.end())
            group = headed.insert(headed.end(), {op.Heading, op.Heading});
        group->second += OpLine(op) + op.Note;
    }
    std::string text = CommonOpenOpsText(common);
    for (const auto &group : headed)
        text += (text.empty() ? "" : "\n") + group.second;
    return text;
}

namespace {

std::string CommonOpenOpsText(const std::vector<TOpenMoneyOp> &ops)
{
    if (ops.empty())
        return {};
    const bool allReadBack =
        std::all_of(ops.begin(), ops.end(), [](const TOpenMoneyOp &op) { return op.ReadBackByItself; });
    // the till promises to check only what it will check
    std::string text = allReadBack ? core::Format("以下%d笔资金操作结果尚未确认，系统将自动核实，请勿重复操作：",
                                                  static_cast<int>(ops.size()))
                                   : core::Format("以下%d笔资金操作结果尚未确认，请勿重复操作：", static_cast<int>(ops.size()));
    for (const TOpenMoneyOp &op : ops) {
        text += OpLine(op);
        text += op.Note;
        // a refusal kept open is not checked by the till: it waits for the cashier on its screen
        if (op.Stage == TMoneyStage::Refused)
            text += "已被中心拒绝，请到原操作界面重试或放弃";
        else if (!allReadBack)
            text += op.ReadBackByItself ? "（系统将自动核实）" : "（系统无法自动核实，请核实后处理）";
    }
    return text;
}

} // namespace

std::string CompletedMoneyOpsText(const std::vector<TOpenMoneyOp> &ops)
{
    if (ops.empty())
        return {};
    std::string text = "以下操作已核实完成：";
    for (const TOpenMoneyOp &op : ops)
        text += OpLine(op) + op.Note;
    return text;
}

std::string MoneyStageName(TMoneyStage stage)
{
    switch (stage) {
    case TMoneyStage::InFlight:
        return "inFlight";
    case TMoneyStage::Done:
        return "done";
    case TMoneyStage::Refused:
        return "refused";
    case TMoneyStage::Unknown:
        return "unknown";
    case TMoneyStage::Central:
        return "central";
    case TMoneyStage::Local:
        return "local";
    case TMoneyStage::Card:
        return "card";
    case TMoneyStage::Numbered:
        break;
    }
    return "numbered";
}

bool MayHaveMoved(TMoneyStage stage)
{
    return stage == TMoneyStage::InFlight || stage == TMoneyStage::Unknown;
}

std::unique_ptr<model::TROComplexType> WithoutSecrets(const model::TROComplexType &record)
{
    auto copy = record.Clone();
    ClearSecrets(*copy);
    return copy;
}

TMoneyJournal::TMoneyJournal(const fs::path &programDir)
    : m_folder(programDir / "MoneyJournal")
{
    AdoptOlderJournal(programDir / "CardOpJournal", m_folder);
}

fs::path TMoneyJournal::FileOf(const std::string &kind, const std::string &documentNum) const
{
    return m_folder / FileNameOf(kind, documentNum);
}

std::string TMoneyJournal::FileNameOf(const std::string &kind, const std::string &documentNum)
{
    return core::FileNamePart(kind) + "-" + core::FileNamePart(documentNum) + kCardOpExtension;
}

const char *TMoneyJournal::Extension()
{
    return kCardOpExtension;
}

std::string TMoneyJournal::Encode(const TMoneyEntry &entry)
{
    services::TJsonValue header = services::TJsonValue::object();
    header["version"] = TMoneyEntry::kVersion;
    header["kind"] = entry.Kind;
    header["documentNum"] = entry.DocumentNum;
    header["cardUserNum"] = entry.CardUserNum;
    header["cardSerial"] = entry.CardSerial;
    header["stage"] = MoneyStageName(entry.Stage);
    header["paymentRef"] = entry.PaymentRef;
    if (!entry.RefundNo.empty()) {
        header["refundPayNo"] = entry.RefundPayNo;
        header["refundNo"] = entry.RefundNo;
    }
    header["time"] = entry.Time;
    header["lastError"] = entry.LastError;
    if (!entry.Peer.empty())
        header["peer"] = entry.Peer;
    if (entry.Amount)
        header["amount"] = *entry.Amount;
    if (!entry.KindText.empty())
        header["kindText"] = entry.KindText;
    services::TJsonValue classes = services::TJsonValue::array();
    std::string body;
    for (const auto &record : entry.Records) {
        if (!record)
            throw core::Exception("卡操作日志记录为空");
        classes.push_back(record->ClassName());
        body += core::EncodeBase64Str(RecordBytes(*WithoutSecrets(*record))) + "\n";
    }
    header["records"] = std::move(classes);
    if (!entry.Bytes.empty()) {
        header["bytes"] = true;
        body += core::EncodeBase64Str(entry.Bytes) + "\n";
    }
    // a reason or number carrying bytes that are not UTF-8 (the very text a write was refused
    // for) must not keep the entry from being written
    std::string line = header.dump(-1, ' ', false, services::TJsonValue::error_handler_t::replace);
    if (!entry.Details.empty()) {
        // the road's object as it dumped it, spliced in rather than built again at every write;
        // only checked (no tree is built), so that no write leaves a file the reader refuses
        if (entry.Details.size() > TMoneyEntry::kMostDetailsBytes || entry.Details.front() != '{'
            || entry.Details.back() != '}' || entry.Details.find('\n') != std::string::npos
            || !services::TJsonValue::accept(entry.Details))
            throw core::Exception("资金日志明细格式错误");
        line.pop_back();
        line += ",\"details\":" + entry.Details + "}";
    }
    return line + "\n" + body;
}

TMoneyEntry TMoneyJournal::Decode(const std::string &text)
{
    if (text.empty() || text.back() != '\n')
        throw EMoneyJournalUnreadable("卡操作日志不完整");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    TMoneyEntry entry;
    bool olderIntent = false;
    try {
        const services::TJsonValue header = services::TJsonValue::parse(lines.front());
        if (!header.is_object() || services::ReadIntMember(header, "version") != TMoneyEntry::kVersion)
            throw EMoneyJournalUnreadable("卡操作日志版本不支持");
        entry.Kind = header.at("kind").get<std::string>();
        entry.DocumentNum = header.at("documentNum").get<std::string>();
        const std::optional<int> cardUser = services::ReadIntMember(header, "cardUserNum");
        if (header.value("cardUserNum", services::TJsonValue()).is_null() || !cardUser)
            throw EMoneyJournalUnreadable("卡操作日志不可读：cardUserNum");
        entry.CardUserNum = *cardUser;
        entry.CardSerial = header.at("cardSerial").get<std::string>();
        const std::string stage = header.at("stage").get<std::string>();
        entry.Stage = StageByName(stage);
        olderIntent = stage == kOlderIntent;
        entry.PaymentRef = header.at("paymentRef").get<std::string>();
        entry.RefundPayNo = header.value("refundPayNo", std::string());
        entry.RefundNo = header.value("refundNo", std::string());
        entry.Time = header.at("time").get<std::string>();
        entry.LastError = header.at("lastError").get<std::string>();
        entry.Peer = header.value("peer", std::string());
        if (const auto amount = header.find("amount"); amount != header.end()) {
            // an amount the till never wrote (out of any till's range) makes the file unreadable
            if (!amount->is_number() || !(std::abs(amount->get<double>()) < 1e12))
                throw EMoneyJournalUnreadable("卡操作日志不可读：amount");
            entry.Amount = amount->get<double>();
        }
        entry.KindText = header.value("kindText", std::string());
        if (const auto details = header.find("details"); details != header.end()) {
            if (!details->is_object())
                throw EMoneyJournalUnreadable("卡操作日志不可读：details");
            entry.Details = details->dump();
            if (entry.Details.size() > TMoneyEntry::kMostDetailsBytes)
                throw EMoneyJournalUnreadable("卡操作日志不可读：details");
        }
        bool bytes = false;
        if (const auto marked = header.find("bytes"); marked != header.end()) {
            if (!marked->is_boolean())
                throw EMoneyJournalUnreadable("卡操作日志不可读：bytes");
            bytes = marked->get<bool>();
        }
        const services::TJsonValue &classes = header.at("records");
        if (!classes.is_array() || classes.size() + (bytes ? 1 : 0) != lines.size() - 1)
            throw EMoneyJournalUnreadable("卡操作日志记录数不符");
        if (bytes) {
            entry.Bytes = core::Base64DecodeStr(lines.back());
            if (entry.Bytes.empty())
                throw EMoneyJournalUnreadable("卡操作日志不可读：bytes");
        }
        for (std::size_t i = 0; i < classes.size(); ++i)
            entry.Records.push_back(
                RecordFromBytes(classes[i].get<std::string>(), core::Base64DecodeStr(lines[i + 1])));
    } catch (const EMoneyJournalUnreadable &) {
        throw;
    } catch (const std::exception &e) {
        throw EMoneyJournalUnreadable(std::string("卡操作日志不可读：") + e.what());
    }
    if (entry.Kind.empty() || entry.DocumentNum.empty())
        throw EMoneyJournalUnreadable("卡操作日志没有单据号");
    if (olderIntent)
        AdoptOlderIntent(entry);
    return entry;
}

namespace {

void CallWatches(const std::vector<std::pair<const TMoneyKindsWritten *, TMoneyKindsWritten::TAfterWrite>> &watches,
                 const TMoneyEntry &entry, const fs::path &folder, bool written)
{
    if (g_kindWatches.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<TMoneyKindsWritten::TAfterWrite> calls;
    {
        std::lock_guard lock(g_kindWatchMutex);
        if (written)
            g_kindsWritten.insert(entry.Kind);
        for (const auto &[watch, call] : watches)
            calls.push_back(call);
    }
    for (const TMoneyKindsWritten::TAfterWrite &call : calls)
        call(entry, folder);
}

void NoteKindWritten(const TMoneyEntry &entry, const fs::path &folder)
{
    CallWatches(g_afterWrites, entry, folder, true);
}

void NoteEntryRemoved(const TMoneyEntry &entry, const fs::path &folder)
{
    CallWatches(g_afterRemoves, entry, folder, false);
}

} // namespace

TMoneyKindsWritten::TMoneyKindsWritten(TAfterWrite afterWrite, TAfterWrite afterRemove)
{
    std::lock_guard lock(g_kindWatchMutex);
    if (g_kindWatches.fetch_add(1) == 0) {
        g_kindsWritten.clear();
        g_kindsAdopted.clear();
    }
    if (afterWrite)
        g_afterWrites.emplace_back(this, std::move(afterWrite));
    if (afterRemove)
        g_afterRemoves.emplace_back(this, std::move(afterRemove));
}

std::vector<std::string> TMoneyKindsWritten::Adopted() const
{
    std::lock_guard lock(g_kindWatchMutex);
    return {g_kindsAdopted.begin(), g_kindsAdopted.end()};
}

TMoneyKindsWritten::~TMoneyKindsWritten()
{
    std::lock_guard lock(g_kindWatchMutex);
    std::erase_if(g_afterWrites, [this](const auto &call) { return call.first == this; });
    std::erase_if(g_afterRemoves, [this](const auto &call) { return call.first == this; });
    g_kindWatches.fetch_sub(1);
}

std::vector<std::string> TMoneyKindsWritten::Kinds() const
{
    std::lock_guard lock(g_kindWatchMutex);
    return {g_kindsWritten.begin(), g_kindsWritten.end()};
}

void TMoneyJournal::Write(const TMoneyEntry &entry) const
{
    EnsureCardOpFolder(m_folder);
    core::WriteFileAtomically(FileOf(entry.Kind, entry.DocumentNum), Encode(entry),
                              fs::perms::owner_read | fs::perms::owner_write);
    NoteKindWritten(entry, m_folder);
    DeleteSetAside(kSettledDeletedPerWrite);
}

void TMoneyJournal::Mark(TMoneyEntry &entry, TMoneyStage stage) const
{
    entry.Stage = stage;
    entry.LastError.clear();
    Write(entry);
}

void TMoneyJournal::Note(TMoneyEntry &entry, const std::string &error) const
{
    entry.LastError = error;
    Write(entry);
}

TMoneyEntry TMoneyJournal::Read(const fs::path &file)
{
    const std::optional<std::string> text = core::ReadWholeFile(file);
    if (!text)
        throw EMoneyJournalUnreadable("卡操作日志无法读取");
    return Decode(*text);
}

void TMoneyJournal::Remove(const TMoneyEntry &entry) const
{
    if (RemoveUnsynced(entry))
        SyncCardOpFolder(m_folder);
}

bool TMoneyJournal::RemoveUnsynced(const TMoneyEntry &entry) const
{
    const fs::path file = FileOf(entry.Kind, entry.DocumentNum);
    if (::unlink(file.c_str()) != 0) {
        if (errno == ENOENT)
            return false;
        throw core::EInOutError("Cannot delete file \"" + file.string() + "\". " + std::strerror(errno));
    }
    NoteEntryRemoved(entry, m_folder);
    return true;
}

bool TMoneyJournal::SetAside(const TMoneyEntry &entry) const
{
    // Moved, not deleted: on a disk that discards freed blocks as it deletes, a deletion costs
    // six renames, and a login that settles a long offline day's entries must not wait for the
    // disk. The later writes delete what was set aside (DeleteSetAside).
    const fs::path file = FileOf(entry.Kind, entry.DocumentNum);
    const fs::path settled = m_folder / kSettledFolder;
    const fs::path target = settled / file.filename();
    if (::rename(file.c_str(), target.c_str()) == 0)
        return true;
    if (errno == ENOENT) {
        // the folder is made at the first entry set aside, not asked for at every one
        std::error_code error;
        if (fs::create_directory(settled, error) && ::rename(file.c_str(), target.c_str()) == 0)
            return true;
    }
    return RemoveUnsynced(entry);
}

void TMoneyJournal::DeleteSetAside(int most) const
{
    std::error_code error;
    fs::directory_iterator it(m_folder / kSettledFolder, error);
    for (const fs::directory_iterator end; !error && it != end && most > 0; it.increment(error), --most)
        ::unlink(it->path().c_str());
}

void TMoneyJournal::SyncFolder() const
{
    SyncCardOpFolder(m_folder);
}

namespace {

//! The file-name prefix of a kind's entries.
std::string KindPrefix(const std::string &kind)
{
    return core::FileNamePart(kind) + "-";
}

bool IsRoadKindFile(const std::string &name)
{
    static const std::string settle = KindPrefix(moneykind::kSettle);
    static const std::string onlinePay = KindPrefix(moneykind::kOnlinePay);
    return name.rfind(settle, 0) == 0 || name.rfind(onlinePay, 0) == 0;
}

//! The journal files whose name passes `keep`, oldest name first.
template <typename Keep>
std::vector<fs::path> JournalFiles(const fs::path &folder, Keep keep)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        const std::string name = path.filename().string();
        if (it->is_regular_file() && name.front() != '.' && path.extension() == kCardOpExtension && keep(name))
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<fs::path> TMoneyJournal::Files() const
{
    return JournalFiles(m_folder, [](const std::string &name) { return !IsRoadKindFile(name); });
}

std::vector<fs::path> TMoneyJournal::FilesOf(const std::string &kind) const
{
    const std::string prefix = KindPrefix(kind);
    return JournalFiles(m_folder, [&prefix](const std::string &name) { return name.rfind(prefix, 0) == 0; });
}

fs::path TMoneyJournal::MoveToBad(const fs::path &file) const
{
    const fs::path folder = m_folder / "bad";
    EnsureCardOpFolder(folder);
    fs::path target = folder / file.filename();
    for (int n = 1; fs::exists(target); ++n)
        target = folder / (file.filename().string() + "." + std::to_string(n));
    fs::rename(file, target);
    SyncCardOpFolder(folder);
    SyncCardOpFolder(m_folder);
    return target;
}

void RegisterMoneyResolver(const std::string &kind, TMoneyResolver resolver)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolvers[kind] = std::move(resolver);
}

void UnregisterMoneyResolver(const std::string &kind)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolvers.erase(kind);
}

namespace {
TMoneyResolution ResolveOne(TMoneyEntry &entry, const TMoneyJournal &journal, bool sync);

//! One journal file as read: its entry, or why it could not be read.
struct TReadEntry
{
    std::optional<TMoneyEntry> Entry;
    std::string Error;
};

//! Reads the files, a long journal on a few threads (reading is the system's opening and
//! reading of small files, which do not wait on each other); the entries come back in the
//! files' order, so they are resolved one by one in the same order as ever.
std::vector<TReadEntry> ReadEntries(const std::vector<fs::path> &files)
{
    std::vector<TReadEntry> read(files.size());
    const auto readEvery = [&files, &read](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < files.size(); i += step) {
            try {
                read[i].Entry = TMoneyJournal::Read(files[i]);
            } catch (const std::exception &e) {
                read[i].Error = e.what();
            }
        }
    };
    constexpr std::size_t kFilesPerThread = 128;
    constexpr std::size_t kMostThreads = 4;
    const std::size_t threads = std::clamp<std::size_t>(
        files.size() / kFilesPerThread, 1, std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads));
    if (threads == 1) {
        readEvery(0, 1);
        return read;
    }
    // the record classes are registered before the threads look them up
    model::RegisterModelClasses();
    std::vector<std::thread> helpers;
    std::vector<std::size_t> unstarted;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(readEvery, t, threads);
        } catch (const std::system_error &) {
            unstarted.push_back(t);
        }
    }
    readEvery(0, threads);
    for (std::thread &helper : helpers)
        helper.join();
    for (const std::size_t t : unstarted)
        readEvery(t, threads);
    return read;
}
} // namespace

namespace {
std::atomic<unsigned long> g_resolvePass{0};
} // namespace

unsigned long MoneyResolvePass()
{
    return g_resolvePass.load();
}

TMoneySummary ResolvePendingMoneyOps(const TMoneyJournal &journal)
{
    g_resolvePass.fetch_add(1);
    services::ILogContext &log = Session().Log();
    TMoneySummary summary;
    const std::vector<fs::path> files = journal.Files();
    std::vector<TReadEntry> read = ReadEntries(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path &file = files[i];
        if (!read[i].Entry) {
            std::string moved;
            try {
                moved = journal.MoveToBad(file).string();
            } catch (const std::exception &) {
                moved = file.string();
            }
            log.LogError(core::Format("卡操作日志[%s]不可读，已移至[%s]：%s", file.filename().string(), moved,
                                    read[i].Error));
            ++summary.Bad;
            summary.BadFiles.push_back(moved);
            continue;
        }
        const TMoneyResolution resolved = ResolveOne(*read[i].Entry, journal, false);
        if (resolved == TMoneyResolution::Completed)
            summary.Completed.push_back(MoneyOpOf(*read[i].Entry));
        if (IsSettled(resolved))
            ++summary.Done;
        else
            ++summary.Pending;
    }
    // the removals made durable once: an entry that came back after a crash here is one the
    // peer already holds, and its resolver settles it again without moving money
    if (summary.Done > 0)
        journal.SyncFolder();
    return summary;
}

namespace {

//! The resolve of one entry; `sync`: the folder is made durable after its removal (a batch
//! syncs once at its end instead).
TMoneyResolution ResolveOne(TMoneyEntry &entry, const TMoneyJournal &journal, bool sync)
{
    const TMoneyResolver resolver = ResolverOf(entry.Kind);
    if (!resolver)
        return TMoneyResolution::Pending;
    try {
        const TMoneyResolution resolved = resolver(entry, journal);
        if (resolved == TMoneyResolution::Completed)
            TellShiftOfCompletion(entry);
        if (IsSettled(resolved)) {
            if (sync)
                journal.Remove(entry);
            else
                (void)journal.SetAside(entry);
            return resolved;
        }
    } catch (const std::exception &e) {
        Session().Log().LogError(
            core::Format("卡操作[%s][%s]补处理失败：%s", entry.Kind, entry.DocumentNum, e.what()));
        try {
            journal.Note(entry, e.what());
        } catch (const std::exception &) {
            // The entry's file stays as it was; the next resolve tries again.
        }
    }
    return TMoneyResolution::Pending;
}

} // namespace

namespace {
//! While the one resolve runs the roads: where what a road completes through ResolveMoneyOp (the
//! entries it took in from an older store) is named with what the journal's own resolve completed.
thread_local std::vector<TOpenMoneyOp> *t_completedByRoads = nullptr;

//! Names what the roads complete into `sink` for its lifetime.
class TCompletedByRoads
{
public:
    explicit TCompletedByRoads(std::vector<TOpenMoneyOp> &sink)
        : m_outer(std::exchange(t_completedByRoads, &sink))
    {}
    ~TCompletedByRoads() { t_completedByRoads = m_outer; }
    TCompletedByRoads(const TCompletedByRoads &) = delete;
    TCompletedByRoads &operator=(const TCompletedByRoads &) = delete;

private:
    std::vector<TOpenMoneyOp> *m_outer;
};

//! While the one resolve runs: the open operations a road put to the cashier by a question of
//! its own (kind, number), which the resolve's message does not name again.
thread_local std::set<std::pair<std::string, std::string>> *t_askedOfTheCashier = nullptr;

//! Gathers what the roads asked of the cashier into `sink` for its lifetime.
class TAskedOfTheCashier
{
public:
    explicit TAskedOfTheCashier(std::set<std::pair<std::string, std::string>> &sink)
        : m_outer(std::exchange(t_askedOfTheCashier, &sink))
    {}
    ~TAskedOfTheCashier() { t_askedOfTheCashier = m_outer; }
    TAskedOfTheCashier(const TAskedOfTheCashier &) = delete;
    TAskedOfTheCashier &operator=(const TAskedOfTheCashier &) = delete;

private:
    std::set<std::pair<std::string, std::string>> *m_outer;
};
} // namespace

void AskedOfTheCashier(const std::string &kind, const std::string &documentNum)
{
    if (t_askedOfTheCashier)
        t_askedOfTheCashier->emplace(kind, documentNum);
}

bool CompletedOnTheRoad(const TOpenMoneyOp &op)
{
    if (!t_completedByRoads)
        return false;
    t_completedByRoads->push_back(op);
    return true;
}

TMoneyResolution ResolveMoneyOp(TMoneyEntry &entry, const TMoneyJournal &journal)
{
    const TMoneyResolution resolved = ResolveOne(entry, journal, true);
    if (resolved == TMoneyResolution::Completed && t_completedByRoads)
        t_completedByRoads->push_back(MoneyOpOf(entry));
    return resolved;
}

TMoneySummary ResolvePendingMoneyOps(const TMoneyJournal &journal, core::IPrompt *prompt)
{
    const TMoneySummary summary = ResolvePendingMoneyOps(journal);
    if (summary.Pending > 0) {
        const std::string open = OpenMoneyOpsText(OpenMoneyOps(journal));
        Session().Log().LogWarn(open);
        if (prompt)
            prompt->longMessage(open);
    }
    return summary;
}

TMoneySummary ResolvePendingMoneyOps()
{
    return ResolvePendingMoneyOps(TMoneyJournal(platform::ProgramDir()));
}

void RegisterMoneyRoad(const std::string &name, TMoneyRoad road)
{
    std::lock_guard lock(g_resolverMutex);
    g_roads[name] = std::move(road);
}

void UnregisterMoneyRoad(const std::string &name)
{
    std::lock_guard lock(g_resolverMutex);
    g_roads.erase(name);
}

std::vector<std::string> RegisteredMoneyRoads()
{
    std::lock_guard lock(g_resolverMutex);
    std::vector<std::string> names;
    for (const auto &[name, road] : g_roads)
        names.push_back(name);
    return names;
}

std::vector<std::string> KnownMoneyRoads()
{
    return {moneyroad::kPendingDocuments, moneyroad::kSettlement, moneyroad::kRefunds,
            moneyroad::kReversals, moneyroad::kOnlinePayments, moneyroad::kAllinpay,
            moneyroad::kPlatformCoupons};
}

std::vector<std::string> KnownMoneyKinds()
{
    std::vector<std::string> kinds;
    for (const auto &[kind, text] : CardOpKindTexts())
        kinds.push_back(kind);
    return kinds;
}

std::vector<std::string> RegisteredMoneyKinds()
{
    std::lock_guard lock(g_resolverMutex);
    std::vector<std::string> kinds;
    for (const auto &[kind, resolver] : g_resolvers)
        kinds.push_back(kind);
    return kinds;
}

namespace {

std::vector<std::pair<std::string, TMoneyRoad>> RoadsNow()
{
    std::lock_guard lock(g_resolverMutex);
    return {g_roads.begin(), g_roads.end()};
}

} // namespace

std::vector<TOpenMoneyOp> OpenMoneyOpsOfAllRoads(const TMoneyJournal &journal)
{
    std::vector<TOpenMoneyOp> open = OpenMoneyOps(journal);
    // a road that keeps its operations as entries of the journal is a view of them: each is
    // named once, as the journal holds it
    std::set<std::pair<std::string, std::string>> journaled;
    for (const TOpenMoneyOp &op : open)
        journaled.emplace(op.Kind, op.DocumentNum);
    for (const auto &[name, road] : RoadsNow()) {
        if (!road.Open)
            continue;
        try {
            for (TOpenMoneyOp &op : road.Open()) {
                if (journaled.count({op.Kind, op.DocumentNum}))
                    continue;
                op.ReadBackByItself = op.ReadBackByItself && static_cast<bool>(road.Resolve);
                open.push_back(std::move(op));
            }
        } catch (const std::exception &e) {
            Session().Log().LogError(core::Format("资金操作[%s]未完成记录无法读取：%s", name, e.what()));
        }
    }
    return open;
}

TMoneySummary ResolveAllMoneyRoads(const TMoneyJournal &journal, core::IPrompt *prompt)
{
    std::set<std::pair<std::string, std::string>> asked;
    const TAskedOfTheCashier asking(asked);
    TMoneySummary summary;
    {
        // a resolver whose entry stays after its money is proven moved (kept for a later step of
        // its own) names its completion as a road does
        std::vector<TOpenMoneyOp> completedByResolvers;
        {
            const TCompletedByRoads naming(completedByResolvers);
            summary = ResolvePendingMoneyOps(journal);
        }
        summary.Completed.insert(summary.Completed.end(), completedByResolvers.begin(), completedByResolvers.end());
    }
    {
        // an entry a road resolves through the journal is named as the journal's own are
        const TCompletedByRoads naming(summary.Completed);
        for (const auto &[name, road] : RoadsNow()) {
            if (!road.Resolve)
                continue;
            try {
                road.Resolve();
            } catch (const std::exception &e) {
                // the road's operations stay open and are named below
                Session().Log().LogError(core::Format("资金操作[%s]补处理失败：%s", name, e.what()));
            }
        }
    }
    const std::vector<TOpenMoneyOp> open = OpenMoneyOpsOfAllRoads(journal);
    std::string badText;
    for (const std::string &bad : summary.BadFiles)
        badText += (badText.empty() ? "" : "\n") + core::Format("卡操作日志[%s]不可读，请联系管理员核实！", bad);
    const auto withBad = [&badText](std::string text) {
        return text + (text.empty() || badText.empty() ? "" : "\n") + badText;
    };
    const std::string text = withBad(OpenMoneyOpsText(open));
    summary.Pending = static_cast<int>(open.size());
    summary.OpenText = text;
    summary.CompletedText = CompletedMoneyOpsText(summary.Completed);
    if (!summary.CompletedText.empty())
        Session().Log().LogInfo(summary.CompletedText);
    if (!text.empty())
        Session().Log().LogWarn(text);
    // the cashier meets each operation once: one a road just asked about (a terminal call's
    // slip) is not named again; it stays open, and is named again by the next resolve
    std::vector<TOpenMoneyOp> unasked;
    std::copy_if(open.begin(), open.end(), std::back_inserter(unasked),
                 [&asked](const TOpenMoneyOp &op) {
                     return !asked.count({op.Kind, op.AskedUnder.empty() ? op.DocumentNum : op.AskedUnder});
                 });
    const std::string openTold = unasked.size() == open.size() ? text : withBad(OpenMoneyOpsText(unasked));
    // what this resolve completed first, then what is still open: one message
    const std::string told =
        summary.CompletedText + (summary.CompletedText.empty() || openTold.empty() ? "" : "\n") + openTold;
    if (!told.empty() && prompt)
        prompt->longMessage(told);
    return summary;
}

} // namespace params
