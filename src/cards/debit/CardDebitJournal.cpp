#include "cards/debit/CardDebitJournal.h"

#include "core/Logging.h"
#include "model/sales.h"
#include "services/jsonrpc/JsonUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace cards {

namespace {

constexpr const char *kOldSuffix = ".debit";
//! How the cashier is told of a reversal's card refund.
constexpr const char *kReversalDebitText = "反结账储值卡退回";

params::TMoneyEntry EntryOf(const CardDebitJournalEntry &e)
{
    params::TMoneyEntry entry;
    entry.Kind = kCardDebitJournalKind;
    entry.DocumentNum = e.PaymentNo;
    entry.CardUserNum = e.CardUserNum;
    entry.Peer = "member centre";
    entry.PaymentRef = e.ConsumeFid;
    // a reversal is named by what goes back to the card
    entry.Amount = e.Reversal ? -e.Money : e.Money;
    // the debit is posted right after the entry is written: its money may be moving from here
    entry.Stage = params::TMoneyStage::InFlight;
    auto line = std::make_unique<model::TPayment>();
    line->SystemBookCode = e.BookCode;
    line->OrderNo = e.OrderNo;
    line->PaymentNo = e.PaymentNo;
    line->PaymentCustNum = e.CardUserNum;
    line->PaymentAcctNO = e.Medium;
    line->PaymentMoney = e.Money;
    line->PaymentBillNo = e.ConsumeFid;
    line->ShiftTableNum = e.ShiftNum;
    line->ShiftTableBizday = e.BizDay;
    line->CardAntiPaymentFlag = e.Reversal;
    if (e.Reversal)
        entry.KindText = kReversalDebitText;
    entry.Records.push_back(std::move(line));
    return entry;
}

std::optional<CardDebitJournalEntry> DebitOf(const params::TMoneyEntry &entry)
{
    const auto *line = entry.RecordAs<model::TPayment>();
    if (entry.Kind != kCardDebitJournalKind || !line)
        return std::nullopt;
    CardDebitJournalEntry e;
    e.BookCode = line->SystemBookCode;
    e.OrderNo = line->OrderNo;
    e.PaymentNo = entry.DocumentNum;
    e.CardUserNum = entry.CardUserNum;
    e.Medium = line->PaymentAcctNO;
    e.Money = line->PaymentMoney;
    e.ConsumeFid = entry.PaymentRef;
    e.ShiftNum = line->ShiftTableNum;
    e.BizDay = line->ShiftTableBizday;
    e.Reversal = line->CardAntiPaymentFlag;
    return e;
}

//! One file of the folder an older till kept its debits in; nullopt when it cannot be read.
std::optional<CardDebitJournalEntry> ReadOldFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    const std::optional<int> cardUser = services::ReadIntMember(j, "cardUserNum");
    const std::optional<int> shift = services::ReadIntMember(j, "shiftNum");
    if (!j.is_object() || !j.value("paymentNo", nlohmann::json()).is_string() || !cardUser || !shift)
        return std::nullopt;
    const auto money = j.find("money");
    if (money != j.end() && !money->is_number())
        return std::nullopt;
    CardDebitJournalEntry e;
    e.BookCode = j.value("bookCode", "");
    e.OrderNo = j.value("orderNo", "");
    e.PaymentNo = j.value("paymentNo", "");
    e.CardUserNum = *cardUser;
    e.Medium = j.value("medium", "");
    e.Money = money == j.end() ? 0.0 : money->get<double>();
    e.ConsumeFid = j.value("consumeFid", "");
    e.ShiftNum = *shift;
    e.BizDay = j.value("bizDay", "");
    e.Reversal = j.value("reversal", false);
    return e;
}

} // namespace

CardDebitJournal::CardDebitJournal(const std::filesystem::path &programDir)
    : m_journal(programDir)
    , m_oldFolder(programDir / "CardDebitJournal")
{}

void CardDebitJournal::Write(const CardDebitJournalEntry &entry) const
{
    m_journal.Write(EntryOf(entry));
}

void CardDebitJournal::Remove(const std::string &paymentNo) const
{
    params::TMoneyEntry entry;
    entry.Kind = kCardDebitJournalKind;
    entry.DocumentNum = paymentNo;
    m_journal.Remove(entry);
}

void CardDebitJournal::AdoptOldFiles() const
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto &item : std::filesystem::directory_iterator(m_oldFolder, error))
        if (item.is_regular_file() && item.path().extension() == kOldSuffix)
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        const std::optional<CardDebitJournalEntry> old = ReadOldFile(file);
        if (!old) {
            // handed to the journal as it is: its resolve moves it to "bad/" and the login names it
            core::LogError("卡扣款日志文件无法读取：" + file.filename().string());
            std::filesystem::create_directories(m_journal.Folder(), error);
            std::filesystem::rename(file, m_journal.FileOf(kCardDebitJournalKind, "old-" + file.stem().string()),
                                    error);
            continue;
        }
        try {
            m_journal.Write(EntryOf(*old));
            std::filesystem::remove(file, error);
        } catch (const std::exception &e) {
            core::LogError(std::string("卡扣款日志迁移失败：") + e.what());
        }
    }
}

std::vector<CardDebitJournalEntry> CardDebitJournal::Entries() const
{
    AdoptOldFiles();
    std::vector<CardDebitJournalEntry> entries;
    for (const std::filesystem::path &file : m_journal.Files()) {
        params::TMoneyEntry entry;
        try {
            entry = params::TMoneyJournal::Read(file);
        } catch (const params::EMoneyJournalUnreadable &) {
            continue; // the money journal's resolve moves and names it
        }
        if (std::optional<CardDebitJournalEntry> debit = DebitOf(entry))
            entries.push_back(std::move(*debit));
    }
    return entries;
}

std::optional<CardDebitJournalEntry> CardDebitJournal::EntryOfJournal(const params::TMoneyEntry &entry)
{
    return DebitOf(entry);
}

namespace {

//! A reversal's card refund is named with its order's reversal, which the cashier finishes from
//! the transaction query; its order's number goes with it.
const bool kDebitNamerRegistered = [] {
    params::RegisterMoneyOpenNamer(kCardDebitJournalKind, [](const params::TMoneyEntry &entry) {
        params::TOpenMoneyOp op = params::MoneyOpOf(entry);
        const std::optional<CardDebitJournalEntry> debit = DebitOf(entry);
        if (debit && debit->Reversal) {
            op.Heading = params::kUnfinishedReversalHeading;
            op.Note += "（原单[" + debit->OrderNo + "]，退回结果待核实）";
        }
        return std::vector<params::TOpenMoneyOp>{op};
    });
    return true;
}();

} // namespace

} // namespace cards
