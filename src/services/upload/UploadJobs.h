// The background uploads of a sale: after a settled order is stored, the order goes up to the
// retail server on a background job, and the open shift's record with it while the shift has
// not been sent yet; an order's evaluation goes up the same way. The cashier never waits for
// the network.
//
// The uploads of one order go out one at a time, in the order they were started: the server
// keeps what it received last under the order's number, so a reversal's upload started after
// the order's own must also arrive after it. The pool's other workers go on with other
// orders meanwhile.
//
// Every job copies what it sends on the thread that creates it (the screens go on changing
// the sale meanwhile) and runs on the till's pool of background jobs. A job that the pool
// refuses or drops, or whose call fails, leaves its record unsent: the shift upload sends it
// later under the same number. A record is marked sent only after the server accepted it.
#pragma once

#include "core/BackgroundJobs.h"
#include "core/TDateTime.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace model {
class TPosOrder;
class TShiftTable;
} // namespace model

namespace services::rpc {
class IKivRetailRpcService;
class ISynchRpcService;
} // namespace services::rpc

namespace services::upload {

//! The local marks the jobs set after an accepted upload (the local synchronisation service).
class IUploadMarks
{
public:
    virtual ~IUploadMarks() = default;
    //! Marks the order and each of its payments sent, on a connection of its own.
    virtual void UpdatePosOrderSynchFlag(const model::TPosOrder *APosOrder) = 0;
};

//! What the jobs take from the running till; read on the thread that starts a job.
class IUploadJobHost
{
public:
    virtual ~IUploadJobHost() = default;
    virtual bool PracticeMode() const = 0;
    //! A copy of the active shift; null when no shift is open.
    virtual std::unique_ptr<model::TShiftTable> ActiveShiftCopy() const = 0;
    virtual std::string BookCode() const = 0;
    virtual std::string BranchName() const = 0;
    virtual std::string MachineId() const = 0;
    virtual std::string UserCode() const = 0;
    virtual core::TDateTime Now() const = 0;
    //! Whether the payment-code input's aggregated-payment component is set up; a failed order
    //! upload clears it (from a worker thread), so the next payment-code input sets it up again.
    virtual std::atomic<bool> &AllpayComponentReady() = 0;
};

//! Made on the worker thread, for one call.
using RetailClientFactory = std::function<std::unique_ptr<rpc::IKivRetailRpcService>()>;
using UploadMarksFactory = std::function<std::unique_ptr<IUploadMarks>()>;
using SynchClientFactory = std::function<std::unique_ptr<rpc::ISynchRpcService>()>;

//! What every job reaches; it must outlive the pool's jobs.
struct TUploadJobParts
{
    IUploadJobHost &Host;
    RetailClientFactory Retail;
    UploadMarksFactory Marks;
    //! The synchronisation client of the reversed-order upload; null: that upload fails (the
    //! order stays for the unsent-data upload).
    SynchClientFactory Synch = {};
};

//! The upload of one settled order. With `reminderOnly` (an order reversed whose card debits
//! were made again) the order goes up only when it holds a stored-value payment of its own
//! card, with the current time, and is not marked.
class TRemotePayRemindService
{
public:
    TRemotePayRemindService(const TUploadJobParts &parts,
                            const model::TPosOrder &order,
                            bool reminderOnly,
                            bool hasCoupon,
                            std::string branchName);
    ~TRemotePayRemindService();
    void Execute();

private:
    const TUploadJobParts &m_parts;
    std::unique_ptr<model::TPosOrder> m_order;
    bool m_reminderOnly;
    bool m_hasCoupon;
    std::string m_branchName;
    bool m_practiceMode;
    core::TDateTime m_now;
};

//! The upload of the open shift's record; the shift is not marked locally.
class TRemoteShiftTableService
{
public:
    TRemoteShiftTableService(const TUploadJobParts &parts,
                             std::string bookCode,
                             const model::TShiftTable &shift);
    ~TRemoteShiftTableService();
    void Execute();

private:
    const TUploadJobParts &m_parts;
    std::string m_bookCode;
    std::unique_ptr<model::TShiftTable> m_shift;
};

//! The upload of a customer's rating of an order: 4, 5 and 6 are the three faces of the
//! rating pad (5 stars/100, 3/60, 1/0); any other rating sends the order's own values.
class TRemoteOrderEvaluationService
{
public:
    TRemoteOrderEvaluationService(const TUploadJobParts &parts,
                                  const model::TPosOrder &order,
                                  int rating);
    ~TRemoteOrderEvaluationService();
    void Execute();

private:
    const TUploadJobParts &m_parts;
    std::unique_ptr<model::TPosOrder> m_order;
    int m_rating;
};

//! The upload of a reverse-settled order ("PosSynchJsonRPC.synchronizeAntiPosOrder"); once
//! the server took it the order is marked sent. A failure leaves it unsent for the upload of
//! the unsent business data.
class TRemoteAntiPosOrderService
{
public:
    TRemoteAntiPosOrderService(const TUploadJobParts &parts, const model::TPosOrder &order);
    ~TRemoteAntiPosOrderService();
    void Execute();

private:
    const TUploadJobParts &m_parts;
    std::unique_ptr<model::TPosOrder> m_order;
    bool m_practiceMode;
};

//! The uploads a settlement and the rating pad start, on one pool.
class TUploadJobs
{
public:
    TUploadJobs(core::BackgroundJobs &jobs, TUploadJobParts parts);

    //! The order's upload and, while the active shift is not sent yet, the shift's; sets the
    //! order's branch name for an order paid by a payment platform. False when the pool
    //! refused the order's job (the order stays unsent).
    bool StartPosOrderUpload(model::TPosOrder &order, bool reminderOnly, bool hasCoupon);
    //! False when the pool refused the job.
    bool StartOrderEvaluationUpload(const model::TPosOrder &order, int rating);
    //! The reversed order's upload; false when the pool refused the job.
    bool StartAntiPosOrderUpload(const model::TPosOrder &order);

    const TUploadJobParts &Parts() const { return m_parts; }
    //! Waits until no upload is queued or runs.
    void WaitIdle() { m_jobs.WaitIdle(); }

    struct TOrderLanes;

private:
    //! Runs the job after the uploads of the same order started before it; false when the
    //! pool refused it.
    bool SubmitInOrder(const std::string &orderNo, const std::string &name, std::function<void()> job);

    core::BackgroundJobs &m_jobs;
    TUploadJobParts m_parts;
    std::shared_ptr<TOrderLanes> m_lanes;
};

//! The process's uploads (the shell registers them once the till runs); null before.
std::shared_ptr<TUploadJobs> RegisteredUploadJobs();
void RegisterUploadJobs(std::shared_ptr<TUploadJobs> jobs);

//! Through the registered uploads; false (one WARN line) while none are registered.
bool StartPosOrderUpload(model::TPosOrder &order, bool reminderOnly, bool hasCoupon);
bool StartOrderEvaluationUpload(const model::TPosOrder &order, int rating);
bool StartAntiPosOrderUpload(const model::TPosOrder &order);

} // namespace services::upload
