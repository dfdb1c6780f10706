#include "cards/debit/CardDebitJournal.h"

#include "core/AtomicFile.h"
#include "core/Logging.h"
#include "services/jsonrpc/JsonUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace cards {

namespace {

constexpr const char *kSuffix = ".debit";

//! A payment number as a file name: letters, digits, '-' and '_' only.
std::string SafeName(const std::string &paymentNo)
{
    std::string name;
    for (const char c : paymentNo)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return name.empty() ? std::string("_") : name;
}

} // namespace

CardDebitJournal::CardDebitJournal(const std::filesystem::path &programDir)
    : m_folder(programDir / "CardDebitJournal")
{}

std::filesystem::path CardDebitJournal::FileOf(const std::string &paymentNo) const
{
    return m_folder / (SafeName(paymentNo) + kSuffix);
}

void CardDebitJournal::Write(const CardDebitJournalEntry &e) const
{
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
    const nlohmann::json text = {{"bookCode", e.BookCode},     {"orderNo", e.OrderNo},
                                 {"paymentNo", e.PaymentNo},   {"cardUserNum", e.CardUserNum},
                                 {"medium", e.Medium},         {"money", e.Money},
                                 {"consumeFid", e.ConsumeFid}, {"shiftNum", e.ShiftNum},
                                 {"bizDay", e.BizDay}};
    core::WriteFileAtomically(FileOf(e.PaymentNo), text.dump(),
                              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void CardDebitJournal::Remove(const std::string &paymentNo) const
{
    std::error_code ignored;
    std::filesystem::remove(FileOf(paymentNo), ignored);
}

std::vector<CardDebitJournalEntry> CardDebitJournal::Entries() const
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto &item : std::filesystem::directory_iterator(m_folder, error))
        if (item.is_regular_file() && item.path().extension() == kSuffix)
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    std::vector<CardDebitJournalEntry> entries;
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
        const std::optional<int> cardUser = services::ReadIntMember(j, "cardUserNum");
        const std::optional<int> shift = services::ReadIntMember(j, "shiftNum");
        if (!j.is_object() || !j.value("paymentNo", nlohmann::json()).is_string() || !cardUser || !shift) {
            core::LogError("卡扣款日志文件无法读取：" + file.filename().string());
            std::filesystem::create_directories(m_folder / "bad", error);
            std::filesystem::rename(file, m_folder / "bad" / file.filename(), error);
            continue;
        }
        CardDebitJournalEntry e;
        e.BookCode = j.value("bookCode", "");
        e.OrderNo = j.value("orderNo", "");
        e.PaymentNo = j.value("paymentNo", "");
        e.CardUserNum = *cardUser;
        e.Medium = j.value("medium", "");
        e.Money = j.value("money", 0.0);
        e.ConsumeFid = j.value("consumeFid", "");
        e.ShiftNum = *shift;
        e.BizDay = j.value("bizDay", "");
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace cards
