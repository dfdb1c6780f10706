// What the cashier is told of the money journal's operations: the kinds' names, the card and
// amount of an entry, one line per operation, the texts of what is open and what was completed.
#include "params/money/MoneyJournal.h"

#include "core/Format.h"
#include "model/runtime/TROComplexType.h"
#include "params/money/MoneyJournalParts.h"
#include "params/money/OwedByTheCustomer.h"
#include "services/jsonrpc/JsonUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace params {

namespace {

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

//! One operation's line: its kind, number, card, amount and time.
std::string OpLine(const TOpenMoneyOp &op)
{
    const char *kind = CardOpKindText(op.Kind);
    const std::string named = !op.KindText.empty() ? op.KindText : kind ? std::string(kind) : op.Kind;
    std::string line = core::Format("\n[%s]", named);
    if (!op.DocumentNum.empty())
        line += "单号[" + op.DocumentNum + "]";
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

std::string MoneyCardShownOf(const TMoneyEntry &entry)
{
    return CardShownOf(entry);
}

std::vector<std::string> KnownMoneyKinds()
{
    std::vector<std::string> kinds;
    for (const auto &[kind, text] : CardOpKindTexts())
        kinds.push_back(kind);
    return kinds;
}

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
    if (const std::string note = CompletedNoteOf(entry); !note.empty())
        op.Note = "（" + note + "）";
    // what the customer still owes is told as such, not as a result still to learn
    if (OwedByTheCustomer(entry))
        op.Heading = kOwedByTheCustomerHeading;
    return op;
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
    // what was proven first, then what a person's finding completed, each heading once
    std::string text;
    for (const bool onAFinding : {false, true}) {
        std::string lines;
        for (const TOpenMoneyOp &op : ops)
            if ((op.Heading == kCompletedOnAFindingHeading) == onAFinding)
                lines += OpLine(op) + op.Note;
        if (!lines.empty())
            text += (text.empty() ? "" : "\n") + std::string(onAFinding ? kCompletedOnAFindingHeading : "以下操作已核实完成：")
                    + lines;
    }
    return text;
}

} // namespace params
