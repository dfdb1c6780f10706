/*
 * Turns a fetched comma-separated text into a membership code. The first ask runs Read and keeps
 * its code, 0 included, so a failed read is not retried until Configure clears it.
 */
#include "params/payment/BranchDepositList.h"

#include "core/Logging.h"
#include "paramdocs/doc/DocReader.h"
#include "services/jsonrpc/HttpPost.h"

namespace params {

namespace {

constexpr int kDepositListConnectMs = 5000;
constexpr int kDepositListReadMs = 10000;
constexpr std::size_t kDepositListMaxBytes = 1 << 20;

} // namespace

void TBranchDepositList::Configure(std::string address, Reader reader)
{
    std::lock_guard lock(m_lock);
    m_address = std::move(address);
    m_reader = std::move(reader);
    // A code read from the former address must not outlive it.
    m_answer.reset();
}

int TBranchDepositList::IsBranchInDepositList(int branchNum)
{
    // Held through the read, so a concurrent ask waits for that code instead of sending a second
    // request.
    std::lock_guard lock(m_lock);
    if (!m_answer)
        m_answer = Read(branchNum);
    return *m_answer;
}

int TBranchDepositList::Read(int branchNum) const
{
    if (m_address.empty())
        return 0;
    std::string text;
    try {
        text = m_reader ? m_reader(m_address)
                        : services::HttpGet(m_address, kDepositListConnectMs, kDepositListReadMs, kDepositListMaxBytes)
                              .Body;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("读取门店存款名单失败：") + e.what());
        return 0;
    }
    if (paramdocs::Trimmed(text).empty())
        return 0;
    const std::string branch = std::to_string(branchNum);
    // Whole items are compared as text: branch 12 matches "12", not "112" or "012".
    for (const std::string &item : paramdocs::SplitCommaText(text))
        if (item == branch)
            return 1;
    return 2;
}

} // namespace params
