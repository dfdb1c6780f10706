// The background jobs of a member's points: the movement posted to the member centre, the
// partner programme's deduction or refund, and the read of a card's point balance ahead of
// the screen that shows it. Each job owns what it sends (handed over when it is started),
// makes its call with the attempts and waits of its kind on the till's job pool, logs its
// start, end and failures, and never reaches the cashier: a movement that failed for good is
// only in the log.
#pragma once

#include "core/BackgroundJobs.h"
#include "model/memberdto.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services::rpc {

class IMemberRpcService;
class IGiftRpcService;
class ICardRemoteRpcService;

//! How a job gets its client; called on the job's thread, once per job.
struct PointJobClients
{
    std::function<std::unique_ptr<IMemberRpcService>()> Members;
    std::function<std::unique_ptr<IGiftRpcService>()> Partner;
    std::function<std::unique_ptr<ICardRemoteRpcService>()> Cards;
};

//! An upload of three attempts 1000 ms apart on the job's own sleeper, each logged under `key`
//! ("[key]第[n]次上传", "…上传成功", "…上传失败<message>"). True when one succeeded; false
//! after the third failure or when the pool stops during a wait.
bool RunThreeUploadAttempts(core::JobContext &context, const std::string &key, const std::function<void()> &call);

//! A member point movement to the member centre: two more attempts 3000 ms apart.
class TRemoteVipPointService
{
public:
    //! False when the pool refused the job (its own WARN line says so).
    static bool Start(core::BackgroundJobs &jobs,
                      const PointJobClients &clients,
                      std::string bookCode,
                      std::unique_ptr<model::TCustomerPointDTO> point,
                      bool earned);
};

//! A partner deduction (money above 0.001) or refund: three attempts 1000 ms apart, logged
//! under the request's POS order number.
class TRemotePayPointService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const PointJobClients &clients,
                      std::string bookCode,
                      std::unique_ptr<model::TVqdPointRequest> request);
};

//! The balance of one card, read ahead. The number and the balance are published together:
//! a reader never sees one fetch's number with another's balance.
class PointBalancePrefetch
{
public:
    void Publish(int cardUserNum, double balance);
    //! The balance fetched for this card, once: the pair is emptied when it is taken.
    std::optional<double> Take(int cardUserNum);
    //! Adds points to the balance held for this card (a debit's points); nothing for another
    //! card or when none is held.
    void AddPoints(int cardUserNum, double points);

private:
    std::mutex m_lock;
    int m_cardUserNum = 0;
    double m_balance = 0;
    bool m_filled = false;
};

//! The till's one prefetch pair.
PointBalancePrefetch &SharedPointBalancePrefetch();

//! Reads a card's point balance into the prefetch pair; one attempt.
class TRemotePointService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const PointJobClients &clients,
                      std::string bookCode,
                      int cardUserNum,
                      PointBalancePrefetch &prefetch = SharedPointBalancePrefetch());
};

} // namespace services::rpc
