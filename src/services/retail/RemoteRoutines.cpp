#include "services/retail/RemoteRoutines.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"

#include <chrono>
#include <exception>
#include <thread>

namespace services {

TRemoteRoutines::TRemoteRoutines(std::string bookCode,
                                 int branchNum,
                                 TServiceMaker retailPos,
                                 TBizMaker biz,
                                 TSleep sleep)
    : m_bookCode(std::move(bookCode))
    , m_branchNum(branchNum)
    , m_retailPos(std::move(retailPos))
    , m_biz(std::move(biz))
    , m_sleep(std::move(sleep))
{
    if (!m_sleep)
        m_sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void TRemoteRoutines::RemoteGetPosCache(const std::string &key, std::string &value)
{
    try {
        m_retailPos()->GetCache(m_bookCode, key, value);
    } catch (...) {
        // The cache is an optimisation of the sale road: nothing of it may stop a sale.
    }
}

void TRemoteRoutines::RemoteSetPosCache(const std::string &key, const std::string &value, int expireTime)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        core::LogInfo(core::Format("[%s][%s]第[%d]次上传", key, value, attempt));
        try {
            m_retailPos()->SetCache(m_bookCode, key, value, expireTime);
            core::LogInfo(core::Format("[%s][%s]第[%d]次上传成功", key, value, attempt));
            return;
        } catch (...) {
            core::LogError(core::Format("异常[%s][%s]第[%d]次上传失败%s",
                                        key,
                                        value,
                                        attempt,
                                        core::MessageOf(std::current_exception())));
        }
        if (attempt < 3)
            m_sleep(1000);
    }
}

void TRemoteRoutines::RemoteDeletePosCache(const std::string &key)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        core::LogInfo(core::Format("[%s]第[%d]次删除", key, attempt));
        try {
            m_retailPos()->DeleteCache(m_bookCode, key);
            core::LogInfo(core::Format("[%s]第[%d]次删除成功", key, attempt));
            return;
        } catch (...) {
            core::LogError(core::Format(
                "消[%s]第[%d]次删除失败%s", key, attempt, core::MessageOf(std::current_exception())));
        }
        if (attempt < 3)
            m_sleep(1000);
    }
}

std::optional<TPolicyActionList>
TRemoteRoutines::RemoteFindPolicySaleAmounts(const TPolicyActionList &actions)
{
    try {
        core::LogInfo(core::Format("开始读取[%d]促销限量活动", static_cast<int>(actions.size())));
        TPolicyActionList sold = m_biz()->FindPolicySaleAmount(m_bookCode, m_branchNum, actions);
        core::LogInfo(core::Format("完成读取[%d]促销限量活动", static_cast<int>(actions.size())));
        return sold;
    } catch (...) {
        core::LogError(
            core::Format("读取促销限量活动错误[%s]", core::MessageOf(std::current_exception())));
        return std::nullopt;
    }
}

std::unique_ptr<model::TPosItemKitArray> TRemoteRoutines::RemoteFindPosItemKits(int itemNum)
{
    return m_biz()->FindPosItemKits(m_bookCode, itemNum);
}

bool TRemoteRoutines::RemoteCheckNewUser()
{
    if (m_newUser == 1)
        return true;
    if (m_newUser == 0)
        return false;
    m_newUser = 0;
    try {
        if (m_biz()->CheckNewUser(m_bookCode)) {
            m_newUser = 1;
            return true;
        }
    } catch (...) {
        // The answer stays "no": the question is asked once per run.
    }
    return false;
}

} // namespace services
