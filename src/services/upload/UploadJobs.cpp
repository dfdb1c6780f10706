/*
 * Sends settled orders, reversals, ratings and the open shift's record to the servers from pool
 * workers. A Start call clones the record into a job object on the calling thread; Execute later
 * makes a client on the worker, sends the clone and, for orders and reversals, marks the record
 * locally. Uploads that carry an order number go through a lane keyed by that number, where one
 * runs and the others wait in start order; the shift's upload uses no lane. The submitting threads
 * and the workers share the lanes under one lock. The free functions at the end forward to the
 * registered instance, or warn and return false.
 */
#include "services/upload/UploadJobs.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "model/state.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/SynchRpcService.h"

#include <deque>
#include <exception>
#include <map>
#include <mutex>

namespace services::upload {

namespace {

// The payment's customer number has to equal the card number on the order, so a debit from
// somebody else's card does not count. A missing payment list gives false, and null items are
// passed over.
bool HasOwnCardPayment(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (payments == nullptr)
        return false;
    for (int i = 0; i < payments->Count(); ++i) {
        const model::TPayment *payment = payments->GetItems(i);
        if (payment != nullptr && payment->PaymentPayBy == "储值卡"
            && payment->PaymentCustNum == order.OrderCardUserNum)
            return true;
    }
    return false;
}

// An order without a state gives 0, so a test for any bit of the code is false for it.
int StateCode(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state ? state->Code : 0;
}

// Rethrows the exception to get back at its type. The pointer must not be null; the callers pass
// std::current_exception() from inside a catch block.
std::string ErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "未知错误";
    }
}

//! The retail upload client for one call; a till without one fails the job (its record stays
//! unsent).
std::unique_ptr<rpc::IKivRetailRpcService> RetailClient(const TUploadJobParts &parts)
{
    // An empty factory and a factory that returns null end the same way, in the exception below.
    auto client = parts.Retail ? parts.Retail() : nullptr;
    if (!client)
        throw core::Exception("零售上传服务未配置");
    return client;
}

// Guards the pointer alone. RegisteredUploadJobs hands out a copy, so no upload is started with
// this lock held.
std::mutex g_registeredLock;
std::shared_ptr<TUploadJobs> g_registered;

//! The order marked uploaded in the local database; false, with `failText` and the order's
//! number in the log, when it could not be.
bool MarkOrderSent(const TUploadJobParts &parts, model::TPosOrder &order, const char *failText)
{
    // The server already has the order at this point. An exception let through would reach the
    // order upload's own handler, which treats it as a failed upload and clears the payment
    // component's ready flag.
    try {
        auto marks = parts.Marks ? parts.Marks() : nullptr;
        if (!marks)
            throw core::Exception("本地标记服务未配置");
        marks->UpdatePosOrderSynchFlag(&order);
        return true;
    } catch (const std::exception &e) {
        core::LogError(failText + order.OrderNo + " " + e.what());
        return false;
    }
}

} // namespace

// ---- the order ----

TRemotePayRemindService::TRemotePayRemindService(const TUploadJobParts &parts,
                                                 const model::TPosOrder &order,
                                                 bool reminderOnly,
                                                 bool hasCoupon,
                                                 std::string branchName)
    : m_parts(parts)
    , m_order(model::CloneOf(order))
    , m_reminderOnly(reminderOnly)
    , m_hasCoupon(hasCoupon)
    , m_branchName(std::move(branchName))
    , m_practiceMode(parts.Host.PracticeMode())
    , m_now(parts.Host.Now())
{}

// Defined in this file because the header only forward-declares the order, and unique_ptr needs
// the complete type to delete it.
TRemotePayRemindService::~TRemotePayRemindService() = default;

// Practice mode and the time were read when the job was created, so a change on the till while the
// job waits does not affect it. Failures of the upload end in the log.
void TRemotePayRemindService::Execute()
{
    model::TPosOrder &order = *m_order;
    if (m_reminderOnly && !HasOwnCardPayment(order))
        return;
    // Changes the job's clone, not the caller's order.
    if (m_reminderOnly)
        order.OrderTime = m_now;
    if (m_practiceMode) {
        core::LogInfo("练习模式POS单据不上传:" + order.OrderNo);
        return;
    }
    try {
        core::LogInfo("开始异步RETAIL上传POS单据:" + order.OrderNo);
        // The has-coupon and reminder-only flags only decide what is sent and marked; the
        // server learns from the order itself whether it was cancelled or a return.
        const bool anti = (StateCode(order) & 16) != 0;
        // The margin keeps a rounding remainder from counting as a return: -12.50 is a return,
        // while 0 and -0.00005 are not.
        const bool returnOrder = order.OrderPaymentMoney < -0.0001;
        static_cast<void>(m_hasCoupon);
        RetailClient(m_parts)->UploadPosOrder(order.SystemBookCode, order.BranchNum, m_branchName,
                                         order.ShiftTableBizDay, order.ShiftTableNum, anti,
                                         returnOrder, order);
        // A mark that fails returns false instead of throwing, so it skips the completion line and
        // leaves the ready flag alone.
        if (!m_reminderOnly) {
            // The server has the order; the shift upload sends it again under its number.
            if (!MarkOrderSent(m_parts, order, "POS单据上传后标记失败:"))
                return;
            core::LogInfo("完成异步RETAIL上传POS单据:" + order.OrderNo);
        }
    } catch (...) {
        // Also reached when no client is configured, since RetailClient throws then. The flag is
        // atomic because this store happens on a worker thread.
        m_parts.Host.AllpayComponentReady().store(false);
        core::LogError(core::Format("RPC交易单据异常上传错误%s", ErrorText(std::current_exception())));
    }
}

// ---- the shift ----

TRemoteShiftTableService::TRemoteShiftTableService(const TUploadJobParts &parts,
                                                   std::string bookCode,
                                                   const model::TShiftTable &shift)
    : m_parts(parts)
    , m_bookCode(std::move(bookCode))
    , m_shift(model::CloneOf(shift))
{}

TRemoteShiftTableService::~TRemoteShiftTableService() = default;

void TRemoteShiftTableService::Execute()
{
    try {
        // The record carries its tenant; the kept code fills a record read without one.
        if (m_shift->BookCode.empty())
            m_shift->BookCode = m_bookCode;
        // Nothing here sets the shift's send flag, so a later order upload sends a fresh copy of
        // the shift again while that flag is unset.
        RetailClient(m_parts)->UploadShiftTable(*m_shift);
    } catch (...) {
        core::LogError(core::Format("异步上传班次错误[%s]", ErrorText(std::current_exception())));
    }
}

// ---- the evaluation ----

TRemoteOrderEvaluationService::TRemoteOrderEvaluationService(const TUploadJobParts &parts,
                                                             const model::TPosOrder &order,
                                                             int rating)
    : m_parts(parts)
    , m_order(model::CloneOf(order))
    , m_rating(rating)
{}

TRemoteOrderEvaluationService::~TRemoteOrderEvaluationService() = default;

void TRemoteOrderEvaluationService::Execute()
{
    model::TPosOrder &order = *m_order;
    const std::string tail = order.OrderNo + ";value:" + std::to_string(m_rating);
    core::LogInfo("开始异步RETAIL上传POS单据评价:" + tail);
    struct Face
    {
        int Rating;
        int Stars;
        int Score;
    };
    // A higher rating means fewer stars: 4 gives 5 stars, 6 gives 1. A rating outside the table,
    // such as 3, matches no row and leaves both cloned fields as they were.
    static constexpr Face kFaces[] = {{4, 5, 100}, {5, 3, 60}, {6, 1, 0}};
    for (const Face &face : kFaces)
        if (face.Rating == m_rating) {
            order.OrderEvaluationStarScore = face.Stars;
            order.OrderEvaluationScore = face.Score;
        }
    try {
        RetailClient(m_parts)->BatchUploadPosOrderEvaluation(order);
        core::LogInfo("完成异步RETAIL上传POS单据评价:" + tail);
    } catch (...) {
        // The upload's own failure line has been written; the job only ends.
    }
}

// ---- starting them ----

//! Per order, the uploads waiting behind the one that runs; an order has an entry while one
//! of its uploads is queued in the pool or runs.
struct TUploadJobs::TOrderLanes
{
    // The name travels with the job so that a dropped upload can still be named in the log.
    struct Waiting
    {
        std::string Name;
        std::function<void()> Job;
    };
    std::mutex Lock;
    // An entry with an empty queue means one upload is under way and none waits; no entry means
    // none is under way. Starting A, B and C for one order hands A to the pool and queues B and C;
    // the worker runs A, takes B, then C, and finally erases the entry.
    std::map<std::string, std::deque<Waiting>> Lanes;
};

namespace {

//! One order's lane on a pool worker: its first upload, then each one queued behind it. Dropped
//! by a stopping pool (or refused by it), it closes the lane and names the uploads that were
//! not sent: their records stay unsent for the shift upload.
class TLaneRun
{
public:
    TLaneRun(std::shared_ptr<TUploadJobs::TOrderLanes> lanes, std::string orderNo, std::function<void()> first)
        : m_lanes(std::move(lanes))
        , m_orderNo(std::move(orderNo))
        , m_first(std::move(first))
    {}
    // Runs when the last holder lets go of the object, whether or not Run was ever called. After a
    // lane was worked to its end m_closed is set and nothing is left to do.
    ~TLaneRun()
    {
        if (!m_closed)
            Close();
    }
    // A copy would close the lane a second time, and by then the entry could belong to a later
    // upload of the order.
    TLaneRun(const TLaneRun &) = delete;
    TLaneRun &operator=(const TLaneRun &) = delete;

    void Run(core::JobContext &context)
    {
        std::function<void()> job = std::move(m_first);
        for (;;) {
            // One failed upload must not stop those waiting behind it, so the loop goes on after
            // logging.
            try {
                job();
            } catch (const std::exception &e) {
                core::LogError(core::Format("单据[%s]上传失败：%s", m_orderNo, std::string(e.what())));
            }
            // Tested between uploads, so one that has begun is finished first.
            if (context.Stopping())
                return; // the destructor names the rest
            // The search, the empty test and the erase share one lock with SubmitInOrder. A new
            // upload is therefore either queued in time to be taken here or finds no entry and
            // opens its own lane; with separate locks it could land in a queue that no worker
            // reads again.
            std::lock_guard lock(m_lanes->Lock);
            auto lane = m_lanes->Lanes.find(m_orderNo);
            if (lane == m_lanes->Lanes.end() || lane->second.empty()) {
                if (lane != m_lanes->Lanes.end())
                    m_lanes->Lanes.erase(lane);
                m_closed = true;
                return;
            }
            // The lock ends with this pass of the loop, so the job itself runs without it and
            // other orders can be submitted meanwhile.
            job = std::move(lane->second.front().Job);
            lane->second.pop_front();
        }
    }

private:
    void Close()
    {
        // The waiting uploads are moved out under the lock and logged after it is released.
        std::deque<TUploadJobs::TOrderLanes::Waiting> left;
        {
            std::lock_guard lock(m_lanes->Lock);
            auto lane = m_lanes->Lanes.find(m_orderNo);
            if (lane != m_lanes->Lanes.end()) {
                left.swap(lane->second);
                m_lanes->Lanes.erase(lane);
            }
        }
        m_closed = true;
        for (const auto &waiting : left)
            core::LogWarn(core::Format("程序退出，后台任务[%s]未执行，数据留待下次上传", waiting.Name));
    }

    // Shared ownership keeps the lanes valid for a run that is destroyed after the TUploadJobs
    // object.
    std::shared_ptr<TUploadJobs::TOrderLanes> m_lanes;
    std::string m_orderNo;
    std::function<void()> m_first;
    bool m_closed = false;
};

} // namespace

// The pool is held by reference, and the job objects refer to m_parts rather than copying it. This
// object must therefore live until its jobs have ended.
TUploadJobs::TUploadJobs(core::BackgroundJobs &jobs, TUploadJobParts parts)
    : m_jobs(jobs)
    , m_parts(std::move(parts))
    , m_lanes(std::make_shared<TOrderLanes>())
{}

bool TUploadJobs::SubmitInOrder(const std::string &orderNo, const std::string &name, std::function<void()> job)
{
    // Orders without a number would all share one lane, so they go to the pool directly, without
    // ordering. A stopping pool is asked directly too, and no lane is opened.
    if (orderNo.empty() || m_jobs.IsStopping())
        return m_jobs.Submit(name, [job = std::move(job)](core::JobContext &) { job(); });
    {
        std::lock_guard lock(m_lanes->Lock);
        // True here means queued behind an upload under way; the pool is not asked.
        if (auto lane = m_lanes->Lanes.find(orderNo); lane != m_lanes->Lanes.end()) {
            lane->second.push_back({name, std::move(job)});
            return true;
        }
        // Creates the empty entry before the pool is asked, so that a second start for this order
        // queues behind this one.
        m_lanes->Lanes[orderNo];
    }
    // The lock must be free by now: if the pool refuses, the run is destroyed and its Close takes
    // the same mutex to remove the entry. The shared_ptr is needed because std::function requires
    // a copyable closure and TLaneRun is not copyable.
    auto run = std::make_shared<TLaneRun>(m_lanes, orderNo, std::move(job));
    return m_jobs.Submit(name, [run](core::JobContext &context) { run->Run(context); });
}

bool TUploadJobs::StartPosOrderUpload(model::TPosOrder &order, bool reminderOnly, bool hasCoupon)
{
    IUploadJobHost &host = m_parts.Host;
    const std::string branchName = host.BranchName();
    // The clone is taken before the branch name is set on the caller's order below, so the upload
    // gets that name as a separate argument.
    auto orderJob = std::make_shared<TRemotePayRemindService>(m_parts, order, reminderOnly,
                                                               hasCoupon, branchName);
    const bool queued = SubmitInOrder(order.OrderNo, "POS单据上传[" + order.OrderNo + "]",
                                      [orderJob] { orderJob->Execute(); });
    // A refusal of the shift's job does not change the result, which speaks for the order alone.
    if (auto shift = host.ActiveShiftCopy(); shift && !shift->ShiftTableSendFlag) {
        auto shiftJob = std::make_shared<TRemoteShiftTableService>(m_parts, host.BookCode(), *shift);
        m_jobs.Submit("班次上传[" + std::to_string(shift->ShiftTableNum) + "]",
                      [shiftJob](core::JobContext &) { shiftJob->Execute(); });
    }
    if (!core::TrimControl(order.OrderCardAlipayNo).empty() && !reminderOnly)
        order.BranchName = branchName;
    return queued;
}

// ---- the reversed order ----

TRemoteAntiPosOrderService::TRemoteAntiPosOrderService(const TUploadJobParts &parts, const model::TPosOrder &order)
    : m_parts(parts)
    , m_order(model::CloneOf(order))
    , m_practiceMode(parts.Host.PracticeMode())
{}

TRemoteAntiPosOrderService::~TRemoteAntiPosOrderService() = default;

// Uses the synchronisation client instead of the retail one and leaves the payment component's
// ready flag alone when it fails.
void TRemoteAntiPosOrderService::Execute()
{
    model::TPosOrder &order = *m_order;
    if (m_practiceMode) {
        core::LogInfo("练习模式反结账单据不上传:" + order.OrderNo);
        return;
    }
    try {
        core::LogInfo("开始上传反结账单据:" + order.OrderNo);
        auto client = m_parts.Synch ? m_parts.Synch() : nullptr;
        if (!client)
            throw core::Exception("同步服务未配置");
        client->SynchronizeAntiPosOrder(order);
    } catch (const std::exception &e) {
        // unsent, the upload of the shift's unsent data takes it later
        core::LogError(core::Format("反结账单据[%s]上传失败：%s", order.OrderNo, std::string(e.what())));
        // Leaves before the mark, so an order the server did not take stays unsent.
        return;
    }
    if (!MarkOrderSent(m_parts, order, "反结账单据上传后标记失败:"))
        return;
    core::LogInfo("完成上传反结账单据:" + order.OrderNo);
}

bool TUploadJobs::StartAntiPosOrderUpload(const model::TPosOrder &order)
{
    // The lane key is the order's number, as for the normal upload, so an upload of that order
    // started earlier finishes before the reversal goes out.
    auto job = std::make_shared<TRemoteAntiPosOrderService>(m_parts, order);
    return SubmitInOrder(order.OrderNo, "反结账单据上传[" + order.OrderNo + "]", [job] { job->Execute(); });
}

bool TUploadJobs::StartOrderEvaluationUpload(const model::TPosOrder &order, int rating)
{
    auto job = std::make_shared<TRemoteOrderEvaluationService>(m_parts, order, rating);
    return SubmitInOrder(order.OrderNo, "POS单据评价上传[" + order.OrderNo + "]", [job] { job->Execute(); });
}

std::shared_ptr<TUploadJobs> RegisteredUploadJobs()
{
    std::lock_guard lock(g_registeredLock);
    return g_registered;
}

void RegisterUploadJobs(std::shared_ptr<TUploadJobs> jobs)
{
    // Registering null switches the uploads off again: the free functions then warn and return
    // false.
    std::lock_guard lock(g_registeredLock);
    g_registered = std::move(jobs);
}

bool StartPosOrderUpload(model::TPosOrder &order, bool reminderOnly, bool hasCoupon)
{
    if (auto jobs = RegisteredUploadJobs())
        return jobs->StartPosOrderUpload(order, reminderOnly, hasCoupon);
    core::LogWarn("后台上传未启用，POS单据留待班次上传:" + order.OrderNo);
    return false;
}

bool StartOrderEvaluationUpload(const model::TPosOrder &order, int rating)
{
    if (auto jobs = RegisteredUploadJobs())
        return jobs->StartOrderEvaluationUpload(order, rating);
    core::LogWarn("后台上传未启用，POS单据评价未上传:" + order.OrderNo);
    return false;
}

bool StartAntiPosOrderUpload(const model::TPosOrder &order)
{
    if (auto jobs = RegisteredUploadJobs())
        return jobs->StartAntiPosOrderUpload(order);
    core::LogWarn("后台上传未启用，反结账单据未上传:" + order.OrderNo);
    return false;
}

} // namespace services::upload
