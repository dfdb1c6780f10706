/*
 * Moves coupon uploads, invalidations and write-off messages off the calling thread. Each Start
 * takes copies of its data, packs them into a lambda and hands it to the job pool, directly for
 * the two-phase send and through StartSingleCall for the rest. The lambda holds its own copy of
 * the CouponJobClients factories and creates its clients only when it runs. Where local rows are
 * marked, the marking follows the upload in the same lambda, so an exception on the way leaves
 * them unmarked.
 */
#include "services/rpc/CouponJobs.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "services/possynch.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SingleCallJob.h"

#include <chrono>
#include <exception>
#include <stdexcept>

namespace services::rpc {

namespace {

using namespace std::chrono_literals;

// Gives a job its own read-only copy, so the caller may change or free the record once Start
// returns. Shared ownership also keeps the lambda that captures it copyable.
template <typename T>
std::shared_ptr<const T> DeepCopy(const T &record)
{
    // Clone hands back a base pointer, hence the cast; it holds only if Clone makes an object of
    // type T itself. The released pointer goes straight into the shared_ptr, which then owns it.
    return std::shared_ptr<const T>(static_cast<T *>(record.Clone().release()));
}

// The log texts of one phase. The placeholders must match the arguments WithTwoRetries formats
// them with: one text for the first error, one number for each of the others.
struct TAttemptTexts
{
    const char *FirstError;    //!< "%s": the message
    const char *Start;         //!< "%d": the attempt
    const char *Done;          //!< "%d"
    const char *AttemptError;  //!< "%d", the message follows
};

//! One call and up to two more attempts 2000 ms apart; false when the last one failed or
//! the pool stopped meanwhile.
bool WithTwoRetries(core::JobContext &context, const TAttemptTexts &texts, const std::function<void()> &call)
{
    // The first attempt has an error text of its own, without a number, and does not log its
    // start; the numbered texts begin with the second.
    try {
        call();
        return true;
    } catch (const std::exception &e) {
        core::LogError(core::Format(texts.FirstError, e.what()));
    }
    // Counts attempts, not retries: 2 and 3 follow the first call, so a phase makes at most three
    // calls and waits at most 4000 ms between them.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        // Sleep returning false means the pool is stopping; the remaining attempts are dropped so
        // that the job does not hold up the shutdown.
        if (!context.Sleep(2000ms))
            return false;
        try {
            core::LogInfo(core::Format(texts.Start, attempt));
            call();
            core::LogInfo(core::Format(texts.Done, attempt));
            return true;
        } catch (const std::exception &e) {
            // The message is appended after formatting, so a percent sign in it is never read as a
            // placeholder.
            core::LogError(core::Format(texts.AttemptError, attempt) + e.what());
        }
    }
    return false;
}

const TAttemptTexts kSendTexts{"异步上传营销活动赠券错误[%s]", "开始第[%d]次异步上传营销活动赠券",
                               "完成第[%d]次异步上传营销活动赠券", "第[%d]次异步上传营销活动赠券错误："};
const TAttemptTexts kDetailTexts{"异步上传营销活动赠券明细错误[%s]", "开始第[%d]次异步上传营销活动赠券明细",
                                 "完成第[%d]次异步上传营销活动赠券明细", "第[%d]次异步上传营销活动赠券明细错误："};

} // namespace

// The return value tells only whether the pool took the job; how the upload went shows in the log
// and in the local marks.
bool TRemoteTicketSendService::Start(core::BackgroundJobs &jobs,
                                     const CouponJobClients &clients,
                                     const model::TTicketSend &send,
                                     std::string terminalId,
                                     std::string userCode)
{
    // The send goes up once: a send the server holds already is left out of the list.
    auto sends = std::make_shared<model::TTicketSendArray>();
    // A send already uploaded leaves the list empty, but the first phase still calls TicketSend
    // with that empty list before the coupons go up.
    if (!send.TicketSendSyncFlag)
        sends->Add(std::unique_ptr<model::TTicketSend>(static_cast<model::TTicketSend *>(send.Clone().release())));
    auto coupons = std::make_shared<model::TTicketSendDetailArray>();
    // A send without a coupon list keeps the empty array made above, so the job never meets a null
    // pointer.
    if (const model::TTicketSendDetailArray *list = send.PeekTicketSendDetailList())
        coupons.reset(static_cast<model::TTicketSendDetailArray *>(list->Clone().release()));
    auto owned = DeepCopy(send);
    return jobs.Submit("营销活动赠券", [clients, owned, sends, coupons, terminal = std::move(terminalId),
                                       user = std::move(userCode)](core::JobContext &context) {
        try {
            core::LogInfo("开始异步上传营销活动赠券");
            std::unique_ptr<IMemberRpcService> members;
            // Created on first use and kept for both phases. As the creation happens inside an
            // attempt, a factory that throws costs that attempt, and the next one tries to create
            // the client again.
            const auto client = [&]() -> IMemberRpcService & {
                if (!members)
                    members = clients.Members();
                return *members;
            };
            // The coupons go up only after their send did; when all three attempts fail, the job
            // ends here with nothing marked.
            if (!WithTwoRetries(context, kSendTexts, [&] {
                    client().TicketSend(owned->SystemBookCode, owned->BranchNum, terminal, user, *sends);
                }))
                return;
            if (!WithTwoRetries(context, kDetailTexts, [&] {
                    client().TicketSendDetail(owned->SystemBookCode, owned->BranchNum, terminal, user, *coupons);
                }))
                return;
            // Reached only when both phases succeeded. An exception from here on goes to the outer
            // catch, which logs it; the uploads are not repeated.
            auto marks = clients.Marks();
            // Tests the flag on the copy, which has the value the list of sends was built from, so
            // exactly a send that was uploaded by this job gets marked.
            if (!owned->TicketSendSyncFlag)
                marks->UpdateTicketSynchFlag(owned.get());
            marks->UpdateTicketSendDetailSynchFlag(coupons.get());
            core::LogInfo("完成异步上传营销活动赠券");
        } catch (const std::exception &e) {
            core::LogError(core::Format("异步上传营销活动赠券错误[%s]", e.what()));
        }
    });
}

bool TRemoteTicketSendDetailService::Start(core::BackgroundJobs &jobs,
                                           const CouponJobClients &clients,
                                           std::string bookCode,
                                           const model::TTicketSendDetailArray &coupons)
{
    // Copied before the job is handed over, while the caller's list is certain to exist.
    auto owned = DeepCopy(coupons);
    return StartSingleCall(jobs, "消费券上传", "开始异步上传消费券", "完成异步上传消费券", "异步上传消费券错误[%s]",
                           [clients, owned, book = std::move(bookCode)] {
                               // The order matters: if the upload throws, the marking below is not
                               // reached and the rows stay due for upload.
                               clients.Uploads()->UploadTicketSendDetails(book, *owned);
                               clients.Marks()->UpdateTicketSendDetailSynchFlag(owned.get());
                           });
}

bool TRemotenIvalidTicketSendService::Start(core::BackgroundJobs &jobs,
                                            const CouponJobClients &clients,
                                            std::string bookCode,
                                            const model::TTicketSendDetailArray &coupons)
{
    auto owned = DeepCopy(coupons);
    return StartSingleCall(jobs, "消费券作废", "开始异步作废消费券", "完成异步作废消费券", "异步作废消费券错误[%s]",
                           [clients, owned, book = std::move(bookCode)] {
                               // One call with no marking after it: a failure is seen only in the
                               // error line, and nothing in the local rows records it.
                               clients.Uploads()->InvalidTicketSendDetails(book, *owned);
                           });
}

bool TRemoteAntiPosCouponService::Start(core::BackgroundJobs &jobs,
                                        const CouponJobClients &clients,
                                        std::string bookCode,
                                        const model::TPosOrderDetailArray &lines,
                                        std::string refundOrderNo,
                                        std::string refundedOrderNo,
                                        int branchNum)
{
    auto owned = DeepCopy(lines);
    // the start line is made before the call moves the number into the job: the arguments of one
    // call are evaluated in no fixed order
    std::string startLine = core::Format("开始异步作废退款单据[%s]消费券", refundOrderNo);
    return StartSingleCall(jobs, "退款券作废", std::move(startLine),
                           "完成异步作废退款单据消费券", "异步作废退款单据消费券错误[%s]",
                           [clients, owned, book = std::move(bookCode), refundNo = std::move(refundOrderNo),
                            refundedNo = std::move(refundedOrderNo), branchNum] {
                               // The refunded order's number goes before the refund order's here,
                               // the reverse of the order in Start. Both are strings, so the
                               // compiler would not notice a swap.
                               clients.Uploads()->InvalidPosCoupons(book, branchNum, refundedNo, refundNo, *owned);
                           });
}

bool TRemoteMCouponService::Start(core::BackgroundJobs &jobs,
                                  const CouponJobClients &clients,
                                  TMCouponQueue queue,
                                  std::string couponCode,
                                  int branchNum,
                                  std::string tenantName,
                                  std::string itemName)
{
    // Joined before the job is made, so the job carries only the finished text; code "A1", branch
    // 3, tenant "T" and item "I" give "A1,3,T,I".
    const std::string body = core::Format("%s,%d,%s,%s", couponCode, branchNum, tenantName, itemName);
    return StartSingleCall(jobs, "MCoupon核销", core::Format("开始异步核销MCoupon消费券[%s]", couponCode),
                           "完成异步核销MCoupon消费券", "异步核销MCoupon消费券%s]",
                           [clients, queue = std::move(queue), body] {
                               // Either key missing is enough to stop. Throwing, instead of
                               // returning, makes the job end with its error line and not its
                               // completion line.
                               if (queue.QueueKey.empty() || queue.SecondKey.empty())
                                   throw std::runtime_error("消息队列未配置，核销消息未发送");
                               clients.Uploads()->PutMNSV2(queue.QueueKey, queue.SecondKey, body, "GBK");
                           });
}

} // namespace services::rpc
