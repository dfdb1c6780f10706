#include "checkout/snapshot/PendingAppealStore.h"

#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/AtomicFile.h"
#include "core/Logging.h"

#include <system_error>

namespace fs = std::filesystem;

namespace checkout {

namespace {

std::string FirstLine(const std::string &text)
{
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    return line.size() > 64 ? std::string() : line;
}

} // namespace

PendingAppealStore::PendingAppealStore(const fs::path &programDir)
    : m_file(programDir / OrderSnapshotStore::kFolder / kFileName)
{
    m_orderNo = FirstLine(core::ReadWholeFile(m_file).value_or(std::string()));
}

std::string PendingAppealStore::OrderNo() const
{
    std::lock_guard lock(m_lock);
    return m_orderNo;
}

bool PendingAppealStore::Set(const std::string &orderNo, std::string &error)
{
    if (orderNo.empty()) {
        Clear();
        return true;
    }
    std::lock_guard lock(m_lock);
    m_orderNo = orderNo;
    try {
        std::error_code ec;
        fs::create_directories(m_file.parent_path(), ec);
        core::WriteFileAtomically(m_file, orderNo + "\r\n", fs::perms::owner_read | fs::perms::owner_write);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        core::LogError("待申述单号保存失败：" + orderNo + " " + error);
        return false;
    }
}

void PendingAppealStore::Clear()
{
    std::lock_guard lock(m_lock);
    m_orderNo.clear();
    std::error_code ec;
    fs::remove(m_file, ec);
    if (ec)
        core::LogError("待申述单号清除失败：" + ec.message());
}

} // namespace checkout
