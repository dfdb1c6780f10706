#include "checkout/snapshot/OnlinePayJournal.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "model/sales.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace checkout {

namespace {

constexpr const char *kOnlinePayPeer = "online payment";
constexpr const char *kOnlinePayTimeFormat = "yyyy-mm-dd hh:nn:ss";

params::TMoneyEntry GivenUpEntry(const model::TPosOrder &order, const std::string &orderNo, const std::string &payNo,
                                 double amount)
{
    params::TMoneyEntry entry;
    entry.Kind = OnlinePayJournal::kKind;
    entry.DocumentNum = payNo;
    // the money may have been taken: read back before anything else
    entry.Stage = params::TMoneyStage::Unknown;
    entry.PaymentRef = payNo;
    entry.Peer = kOnlinePayPeer;
    entry.Amount = amount;
    entry.KindText = OnlinePayJournal::kGivenUpText;
    entry.Time = core::FormatDateTime(kOnlinePayTimeFormat, core::Now());
    const nlohmann::json details = {{"orderNo", orderNo},
                                    {"givenUp", true},
                                    {"systemBookCode", order.SystemBookCode},
                                    {"branchNum", order.BranchNum},
                                    {"operator", order.OrderOperator}};
    entry.Details = details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return entry;
}

//! The given-up payment of an entry; false for an entry that is not one, or whose details are
//! not what this journal writes.
bool GivenUpOf(const params::TMoneyEntry &entry, GivenUpOnlinePayment &payment)
{
    if (entry.Kind != OnlinePayJournal::kKind || entry.Details.empty())
        return false;
    const nlohmann::json details = nlohmann::json::parse(entry.Details, nullptr, false);
    if (!details.is_object() || !details.value("givenUp", false))
        return false;
    const auto text = [&details](const char *name) {
        const auto it = details.find(name);
        return it != details.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto branch = details.find("branchNum");
    payment.PayNo = entry.DocumentNum;
    payment.OrderNo = text("orderNo");
    payment.Amount = entry.Amount.value_or(0);
    payment.SystemBookCode = text("systemBookCode");
    payment.BranchNum = branch != details.end() && branch->is_number_integer() ? branch->get<int>() : 0;
    payment.Operator = text("operator");
    payment.Time = entry.Time;
    return !payment.PayNo.empty();
}

} // namespace

OnlinePayJournal::OnlinePayJournal(const fs::path &programDir)
    : m_journal(programDir)
{}

bool OnlinePayJournal::GiveUp(const model::TPosOrder &order, const std::string &orderNo, const std::string &payNo,
                              double amount, std::string &error) const
{
    try {
        m_journal.Write(GivenUpEntry(order, orderNo, payNo, amount));
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        core::LogError(core::Format("已放弃的线上支付%s记录失败：%s", payNo, error));
        return false;
    }
}

std::vector<GivenUpOnlinePayment> OnlinePayJournal::GivenUp() const
{
    std::vector<GivenUpOnlinePayment> open;
    for (const fs::path &file : m_journal.FilesOf(kKind)) {
        try {
            GivenUpOnlinePayment payment;
            if (GivenUpOf(params::TMoneyJournal::Read(file), payment))
                open.push_back(std::move(payment));
        } catch (const std::exception &e) {
            core::LogError("线上支付记录无法读取，已移到bad：" + file.filename().string() + " " + e.what());
            try {
                (void)m_journal.MoveToBad(file);
            } catch (const std::exception &moveError) {
                core::LogError(std::string("线上支付记录移到bad失败：") + moveError.what());
            }
        }
    }
    return open;
}

std::vector<std::string> OnlinePayJournal::BadFiles() const
{
    std::vector<std::string> names;
    const std::string prefix = std::string(kKind) + "-";
    std::error_code ec;
    for (fs::directory_iterator it(m_journal.Folder() / "bad", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool OnlinePayJournal::IsGivenUp(const std::string &payNo) const
{
    if (payNo.empty())
        return false;
    const fs::path file = m_journal.FileOf(kKind, payNo);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    try {
        GivenUpOnlinePayment payment;
        return GivenUpOf(params::TMoneyJournal::Read(file), payment);
    } catch (const std::exception &) {
        // a file of the number that cannot be read: its money is not the order's either
        return true;
    }
}

void OnlinePayJournal::Close(const std::string &payNo) const
{
    params::TMoneyEntry entry;
    entry.Kind = kKind;
    entry.DocumentNum = payNo;
    try {
        m_journal.Remove(entry);
    } catch (const std::exception &e) {
        // it stays open and is read back again at the next login
        core::LogError(core::Format("线上支付记录%s删除失败：%s", payNo, e.what()));
    }
}

void OnlinePayJournal::Note(const std::string &payNo, const std::string &error) const
{
    try {
        params::TMoneyEntry entry = params::TMoneyJournal::Read(m_journal.FileOf(kKind, payNo));
        m_journal.Note(entry, error);
    } catch (const std::exception &e) {
        core::LogError(core::Format("线上支付记录%s更新失败：%s", payNo, e.what()));
    }
}

std::unique_ptr<model::TPosOrder> OrderOfGivenUp(const GivenUpOnlinePayment &payment)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = payment.OrderNo;
    order->SystemBookCode = payment.SystemBookCode;
    order->BranchNum = payment.BranchNum;
    order->OrderOperator = payment.Operator;
    return order;
}

} // namespace checkout
