#include "checkout/snapshot/PendingAppealStore.h"

#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/AtomicFile.h"
#include "core/Logging.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace checkout {

namespace {

//! The numbers of the file: one a line, blank lines and lines too long for a number skipped.
std::vector<std::string> PendingNumbersOf(const std::string &text)
{
    std::vector<std::string> numbers;
    std::size_t at = 0;
    while (at < text.size() && numbers.size() < PendingAppealStore::kMaxOrders) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line.size() <= 64
            && std::find(numbers.begin(), numbers.end(), line) == numbers.end())
            numbers.push_back(line);
        at = end + 1;
    }
    return numbers;
}

} // namespace

PendingAppealStore::PendingAppealStore(const fs::path &programDir)
    : m_file(programDir / OrderSnapshotStore::kFolder / kFileName)
{
    m_orderNos = PendingNumbersOf(core::ReadWholeFile(m_file).value_or(std::string()));
}

std::vector<std::string> PendingAppealStore::OrderNos() const
{
    std::lock_guard lock(m_lock);
    return m_orderNos;
}

bool PendingAppealStore::Contains(const std::string &orderNo) const
{
    std::lock_guard lock(m_lock);
    return std::find(m_orderNos.begin(), m_orderNos.end(), orderNo) != m_orderNos.end();
}

bool PendingAppealStore::WriteLocked(std::string &error)
{
    try {
        if (m_orderNos.empty()) {
            std::error_code ec;
            fs::remove(m_file, ec);
            if (ec)
                throw std::runtime_error(ec.message());
            return true;
        }
        std::string text;
        for (const std::string &number : m_orderNos)
            text += number + "\r\n";
        std::error_code ec;
        fs::create_directories(m_file.parent_path(), ec);
        core::WriteFileAtomically(m_file, text, fs::perms::owner_read | fs::perms::owner_write);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

bool PendingAppealStore::Add(const std::string &orderNo, std::string &error)
{
    if (orderNo.empty())
        return true;
    std::lock_guard lock(m_lock);
    if (std::find(m_orderNos.begin(), m_orderNos.end(), orderNo) != m_orderNos.end())
        return true;
    m_orderNos.push_back(orderNo);
    if (WriteLocked(error))
        return true;
    core::LogError("待申述单号保存失败：" + orderNo + " " + error);
    return false;
}

void PendingAppealStore::Remove(const std::string &orderNo)
{
    std::lock_guard lock(m_lock);
    const auto it = std::find(m_orderNos.begin(), m_orderNos.end(), orderNo);
    if (it == m_orderNos.end())
        return;
    m_orderNos.erase(it);
    std::string error;
    if (!WriteLocked(error))
        core::LogError("待申述单号清除失败：" + orderNo + " " + error);
}

} // namespace checkout
