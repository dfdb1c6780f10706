#include "services/retail/RemoteRoutines.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "services/possynch.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "services/ticketsend.h"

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

namespace {

constexpr int kStoreBatch = 1000;

void Append(model::TTicketStoreArray &to, const model::TTicketStoreArray &from)
{
    for (int i = 0; i < from.Count(); ++i) {
        if (const model::TTicketStore *store = from[i])
            to.Add(std::unique_ptr<model::TTicketStore>(static_cast<model::TTicketStore *>(store->Clone().release())));
    }
}

} // namespace

TCouponStoreRoutines::TCouponStoreRoutines(TParts parts)
    : m_parts(std::move(parts))
{
    if (!m_parts.Clock)
        m_parts.Clock = std::make_shared<core::SystemClock>();
}

std::string TCouponStoreRoutines::Today() const
{
    return core::FormatDateTime("yyyymmdd", m_parts.Clock->Now());
}

std::unique_ptr<model::TTicketStoreArray> TCouponStoreRoutines::RemoteCreateCouponBarcodes(const std::string &bookCode,
                                                                                          int count)
{
    core::LogInfo(core::Format("开始获取券信息%s", bookCode));
    struct TDone
    {
        const TCouponStoreRoutines &Self;
        const std::string &Book;
        ~TDone()
        {
            core::LogInfo(core::Format("完成获取券信息%s", Book));
            if (Self.m_parts.PumpMessages)
                Self.m_parts.PumpMessages();
        }
    } done{*this, bookCode};
    return m_parts.Members()->CreateCouponBarcodes(bookCode, count);
}

void TCouponStoreRoutines::SaveTicketStores(const model::TTicketStoreArray &stores)
{
    m_parts.Local()->UpdateTicketStores(&stores);
}

void TCouponStoreRoutines::PrefetchTicketStores(const std::string &bookCode)
{
    auto local = m_parts.Local();
    if (!local->CheckTicketStore())
        return;
    auto numbers = RemoteCreateCouponBarcodes(bookCode, kStoreBatch);
    if (numbers && numbers->Count() > 0)
        local->SaveOrUpdateTicketStore(bookCode, Today(), numbers.get());
}

std::unique_ptr<model::TTicketStoreArray> TCouponStoreRoutines::FetchTicketStores(const std::string &bookCode, int count)
{
    auto local = m_parts.Local();
    if (local->CheckTicketStore()) {
        const int batches = count <= kStoreBatch ? 1 : count / kStoreBatch + 1;
        const auto batchText = [batches](const char *single, const char *several) {
            return batches == 1 ? core::Format(single, kStoreBatch) : core::Format(several, batches, kStoreBatch);
        };
        for (int batch = 1; batch <= batches; ++batch) {
            auto numbers = RemoteCreateCouponBarcodes(bookCode, kStoreBatch);
            if (!numbers || numbers->Count() == 0)
                continue;
            core::LogInfo(batchText("远程获取券%d", "远程获取券%d %d"));
            local->SaveOrUpdateTicketStore(bookCode, Today(), numbers.get());
            core::LogInfo(batchText("保存获取券%d", "保存获取券%d %d"));
        }
    }
    core::LogInfo(core::Format("开始查询券编号%d", count));
    std::unique_ptr<model::TTicketStoreArray> found = local->FindTicketStoreBySize(bookCode, count);
    if (!found)
        found = std::make_unique<model::TTicketStoreArray>();
    if (found->Count() >= count) {
        core::LogInfo(core::Format("完成数据查询券编号%d", found->Count()));
        return found;
    }
    const int shortfall = count - found->Count();
    core::LogInfo("远程查询券编号：" + std::to_string(shortfall));
    auto remote = RemoteCreateCouponBarcodes(bookCode, shortfall);
    if (!remote || remote->Count() == 0)
        return found;
    local->SaveOrUpdateTicketStore(bookCode, Today(), remote.get());
    core::LogInfo("保存远程获取券：" + std::to_string(shortfall));
    Append(*found, *remote);
    core::LogInfo(core::Format("完成远程查询券编号%d", found->Count()));
    return found;
}

void TCouponStoreRoutines::UploadTicketSend(const model::TTicketSend &send)
{
    try {
        core::LogInfo("开始上传营销活动赠券");
        m_parts.Uploads()->ImportTicket(send.SystemBookCode, send);
        auto marks = m_parts.Marks();
        if (!send.TicketSendSyncFlag)
            marks->UpdateTicketSynchFlag(&send);
        model::TTicketSendDetailArray none;
        const model::TTicketSendDetailArray *coupons = send.PeekTicketSendDetailList();
        marks->UpdateTicketSendDetailSynchFlag(coupons ? coupons : &none);
        core::LogInfo("完成上传营销活动赠券");
    } catch (const std::exception &e) {
        core::LogError(core::Format("上传营销活动赠券错误[%s]", e.what()));
    }
}

} // namespace services
