/*
 * Keeps each order's snapshot as a file named by its number and hands the payment numbers to the
 * journal member, so that both copies of an order are kept and dropped through one object. The
 * order number is the only link between the two. Writing turns the order into text and replaces
 * the file in one step; reading checks the name and the file type first and parses after that. The
 * age clean-up works from the listed names, asks its callbacks about each order that is old
 * enough, and then deletes the file or moves it to the archive with its payment numbers.
 */
#include "checkout/snapshot/OrderSnapshotStore.h"

#include "core/AtomicFile.h"
#include "core/ErrorTexts.h"
#include "core/TDateTime.h"
#include "core/Logging.h"
#include "model/sales.h"
#include "services/json/order/PosOrderJson.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace checkout {

namespace {

//! Only the till user reads a snapshot: it holds the customer's payment code.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// A symbolic link answers false even when it leads to a folder, because symlink_status does not
// follow it. A path that is missing or cannot be queried answers false too.
bool IsRealFolder(const fs::path &folder)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec));
}

} // namespace

// Goes from the file clock through the system clock to Unix milliseconds. A failed query gives 0,
// which PurgeOld reads as "age unknown" and leaves the file alone.
core::TDateTime FileWriteTime(const fs::path &file)
{
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec)
        return core::TDateTime(0);
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return core::UnixMillisToDateTime(millis, true);
}

OrderSnapshotStore::OrderSnapshotStore(const fs::path &programDir)
    : m_dir(programDir / kFolder)
    , m_payments(programDir)
{}

fs::path OrderSnapshotStore::ArchiveFolder() const
{
    return m_dir.parent_path() / kArchiveFolder;
}

bool OrderSnapshotStore::EnsureFolder() const
{
    std::error_code ec;
    if (IsRealFolder(m_dir))
        return true;
    fs::create_directories(m_dir, ec);
    // The answer comes from a second look, not from the create call: a folder made by someone else
    // in between counts as success, a plain file or a link in its place does not.
    return IsRealFolder(m_dir);
}

fs::path OrderSnapshotStore::FileOf(const std::string &orderNo) const
{
    // "A12-3" gives a path inside the folder, "../x" gives an empty path. Callers must test for
    // empty before they touch the disk.
    return IsPlainKey(orderNo) ? m_dir / orderNo : fs::path();
}

std::string OrderSnapshotStore::SnapshotText(model::TPosOrder &order)
{
    const std::string json = services::json::TPosOrderJson::ToJson(order, true).dump(2, ' ', true);
    // the writer escapes every control character inside strings, so each newline is a line end
    std::string text;
    // Room for the added carriage returns is estimated at one per 16 characters: 1600 characters
    // reserve 1702. A low estimate costs only a reallocation.
    text.reserve(json.size() + json.size() / 16 + 2);
    for (const char ch : json) {
        if (ch == '\n')
            text += '\r';
        text += ch;
    }
    // The JSON writer puts no newline after the closing brace, so the last line gets its end here.
    text += "\r\n";
    return text;
}

bool OrderSnapshotStore::Write(const std::string &orderNo, model::TPosOrder &order, std::string &error) const
{
    const fs::path file = FileOf(orderNo);
    if (file.empty()) {
        error = "单据号[" + orderNo + "]不能作为快照文件名";
        return false;
    }
    // Converting the order can throw as well as writing it, so both sit inside the try and the
    // caller sees only false with a reason.
    try {
        if (!EnsureFolder()) {
            error = "无法创建目录：" + m_dir.string();
            return false;
        }
        core::WriteFileAtomically(file, SnapshotText(order), kOwnerOnly);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        core::LogError("订单快照写入失败：" + orderNo + " " + error);
        return false;
    }
}

// A bad number, a missing file, a link and a failed read all give the same empty text, and so does
// a file of zero length.
std::string OrderSnapshotStore::ReadText(const std::string &orderNo) const
{
    const fs::path file = FileOf(orderNo);
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(fs::symlink_status(file, ec)))
        return {};
    return core::ReadWholeFile(file).value_or(std::string());
}

std::unique_ptr<model::TPosOrder> OrderSnapshotStore::Read(const std::string &orderNo) const
{
    const std::string text = ReadText(orderNo);
    if (text.empty())
        return nullptr;
    return services::json::TPosOrderJson::FromSnapshotText(text);
}

// Looks at the file's presence only, so it can be true where Read gives null, for instance for an
// empty file.
bool OrderSnapshotStore::Exists(const std::string &orderNo) const
{
    const fs::path file = FileOf(orderNo);
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(fs::symlink_status(file, ec));
}

void OrderSnapshotStore::Delete(const std::string &orderNo) const
{
    const fs::path file = FileOf(orderNo);
    if (file.empty())
        return;
    std::error_code ec;
    // Removing a file that is not there is no error, so an order without a snapshot still has its
    // journal entries dropped below.
    fs::remove(file, ec);
    if (ec)
        core::LogError("订单快照删除失败：" + orderNo + " " + ec.message());
    m_payments.ForgetOrder(orderNo);
}

bool OrderSnapshotStore::AddPayNo(const std::string &orderNo, const std::string &payNo, std::string &error) const
{
    return m_payments.Sent(orderNo, payNo, std::nullopt, error);
}

bool OrderSnapshotStore::AddPayNo(const std::string &orderNo, const std::string &payNo, double amount,
                                  std::string &error, const std::optional<std::string> &payMode) const
{
    return m_payments.Sent(orderNo, payNo, amount, error, payMode);
}

std::vector<std::string> OrderSnapshotStore::PayNos(const std::string &orderNo) const
{
    return m_payments.PayNos(orderNo);
}

// Adds up the online payments only: cash 20 with online 30 and 12.5 gives 42.5. An order without
// online payments gives 0, which differs from no value, the answer when the snapshot is missing or
// cannot be parsed.
std::optional<double> OrderSnapshotStore::OnlineMoney(const std::string &orderNo) const
{
    try {
        const std::unique_ptr<model::TPosOrder> order = Read(orderNo);
        if (!order)
            return std::nullopt;
        double money = 0;
        if (const model::TPaymentArray *payments = order->PeekPaymentArray())
            for (int i = 0; i < payments->Count(); ++i)
                if (core::IsOnlinePaymentType(payments->GetItems(i)->PaymentPayBy))
                    money += payments->GetItems(i)->PaymentMoney;
        return money;
    } catch (const std::exception &e) {
        core::LogError("读取单据快照失败：" + orderNo + " " + e.what());
        return std::nullopt;
    }
}

void OrderSnapshotStore::AdoptOlderFiles() const
{
    m_payments.AdoptOlderFiles(m_dir, [this](const std::string &orderNo) { return OnlineMoney(orderNo); });
}

// Files with an extension drop out because a dot is no plain-key character. An error while walking
// the folder ends the list with the names found so far.
std::vector<std::string> OrderSnapshotStore::List() const
{
    std::vector<std::string> numbers;
    if (!IsRealFolder(m_dir))
        return numbers;
    std::error_code ec;
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Has its own error code: a failed status of one file must not end the loop, which stops
        // on `ec`.
        std::error_code sec;
        const std::string name = it->path().filename().string();
        if (IsPlainKey(name) && fs::is_regular_file(it->symlink_status(sec)))
            numbers.push_back(name);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

OrderSnapshotStore::PurgeCounts OrderSnapshotStore::PurgeOld(core::TDateTime now,
                                                            const CompletedCheck &completed,
                                                            const std::function<bool(const std::string &)> &open) const
{
    PurgeCounts counts;
    // List returns a finished copy, so files can be removed and moved here without disturbing a
    // folder walk.
    for (const std::string &orderNo : List()) {
        if (open && open(orderNo))
            continue;
        const fs::path file = m_dir / orderNo;
        const core::TDateTime written = FileWriteTime(file);
        // With a write time of 0 the age would come out as many decades, so such a file is
        // skipped. Ages are in days: 14.9 stays, 15.0 is cleaned.
        if (written.Value() == 0 || now - written < kPurgeDays)
            continue;
        // Stays false when there is no callback or the query throws, which leads to the archive
        // and never to deletion.
        bool isCompleted = false;
        try {
            isCompleted = completed && completed(orderNo);
        } catch (const std::exception &e) {
            // unknown counts as unsettled: the file is kept in the archive
            core::LogError("订单快照清理，单据查询失败：" + orderNo + " " + e.what());
        }
        std::error_code ec;
        if (isCompleted) {
            fs::remove(file, ec);
            m_payments.ForgetOrder(orderNo);
            if (!ec) {
                ++counts.Deleted;
                core::LogInfo("删除已结账订单快照：" + orderNo);
            }
            continue;
        }
        const fs::path archive = ArchiveFolder();
        fs::create_directories(archive, ec);
        // A failure to create the folder is not handled here; the rename below then fails and logs
        // it.
        ec.clear();
        fs::path target = archive / orderNo;
        // Keeps an earlier archived file from being replaced by the rename: if "A12" is taken,
        // "A12-1" is tried, then "A12-2".
        for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
            target = archive / (orderNo + "-" + std::to_string(n));
        fs::rename(file, target, ec);
        if (ec) {
            core::LogError("订单快照归档失败：" + orderNo + " " + ec.message());
            continue;
        }
        // the archived order's numbers beside it, for whoever settles it by hand
        const std::vector<std::string> payNos = m_payments.PayNos(orderNo);
        if (!payNos.empty()) {
            std::string text;
            for (const std::string &no : payNos)
                text += no + "\r\n";
            try {
                // Built from the final target, so the numbers of "A12-1" land in "A12-1.paynos".
                // The journal entries go only after this write succeeded; if it throws they stay,
                // and the snapshot still counts as archived.
                core::WriteFileAtomically(target.string() + ".paynos", text, kOwnerOnly);
                m_payments.ForgetOrder(orderNo);
            } catch (const std::exception &e) {
                core::LogError("支付单号归档失败：" + orderNo + " " + e.what());
            }
        }
        ++counts.Archived;
        core::LogWarn("未结账订单快照已归档：" + target.string());
    }
    return counts;
}

} // namespace checkout
