// The background jobs of a member's points: the movement posted to the member centre, the
// partner programme's deduction or refund, and the read of a card's point balance ahead of
// the screen that shows it. Each job owns what it sends (handed over when it is started),
// makes its call with the attempts and waits of its kind on the till's job pool, logs its
// start, end and failures, and never reaches the cashier. A member's point movement goes under
// its bill number, checked by the centre, on every attempt: the centre's answer that it holds
// that number already proves an earlier send, so a lost reply is sent again under the same
// number and never booked twice; its end is handed back to the caller, who keeps the movement
// open until it is proven.
#pragma once

#include "core/BackgroundJobs.h"
#include "model/memberdto.h"
#include "services/jsonrpc/PeerOutcome.h"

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

//! One send of a member point movement, as the one outcome: done when the centre took it, and
//! when it answers that it holds the movement's bill number already after an earlier send of this
//! movement (`sentBefore`: that send was booked, its reply the one lost); refused for the
//! centre's own refusal, and for that answer to a first send (the number is another movement's,
//! an order settled again after its reversal: this one is not booked); a first send that provably
//! never left the till is a refusal with `NotSent` (the movement is still owed); unknown for
//! anything else (a reply lost or unreadable, a transport's refusal, and after an earlier send any
//! refusal that is not the centre's own word: a resend that never left proves nothing of that
//! send).
services::TPeerOutcome AddPointOutcome(IMemberRpcService &members,
                                       const std::string &bookCode,
                                       const model::TCustomerPointDTO &point,
                                       bool earned,
                                       bool sentBefore);

//! Called on the job's thread with how a point movement ended; none when the pool stopped during
//! a wait (the movement's outcome is then as unknown as its caller journaled it).
using PointPostingSettled = std::function<void(const std::optional<services::TPeerOutcome> &outcome)>;

//! A member point movement to the member centre: two more attempts 3000 ms apart while its
//! outcome is unknown or its request never left the till, under the same bill number; the
//! centre's refusal or a proof ends it at once. An attempt whose client cannot be made sent
//! nothing: as a request that never left.
class TRemoteVipPointService
{
public:
    //! False when the pool refused the job (its own WARN line says so). `settled` gets the
    //! outcome of the last attempt when the job ends (not when the pool drops it unrun);
    //! `sentBefore`: the movement may have gone out already (an earlier send of it is open).
    static bool Start(core::BackgroundJobs &jobs,
                      const PointJobClients &clients,
                      std::string bookCode,
                      std::unique_ptr<model::TCustomerPointDTO> point,
                      bool earned,
                      PointPostingSettled settled = {},
                      bool sentBefore = false);
};

//! One send of a partner deduction (money above 0.001) or its refund, as the one outcome: done
//! when the programme answered success, refused for its own refusal and for a request that never
//! left the till (`NotSent`), unknown for anything else (a reply lost or unreadable, a transport's
//! refusal, which is no word of the programme).
services::TPeerOutcome PartnerPointOutcome(IGiftRpcService &partner,
                                           const std::string &bookCode,
                                           const model::TVqdPointRequest &request);

//! A partner deduction (money above 0.001) or refund, logged under the request's POS order
//! number ("[key]第[n]次上传", …): up to three attempts 1000 ms apart, a later one only after the
//! one before provably never left the till (or had no client to send it by). The programme keeps
//! no check of the number and answers no read of what it booked, so a request that may have
//! reached it is never sent again: its outcome goes to `settled` as it is.
class TRemotePayPointService
{
public:
    static bool Start(core::BackgroundJobs &jobs,
                      const PointJobClients &clients,
                      std::string bookCode,
                      std::unique_ptr<model::TVqdPointRequest> request,
                      PointPostingSettled settled = {});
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
