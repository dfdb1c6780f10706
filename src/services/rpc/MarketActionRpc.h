// What the market actions at the till ask of the central servers: the business server's
// counters of the coupons an action granted (per branch and in total) and of how often a card
// took part, the coupons it granted with a card deposit, and the member centre's lottery draws
// given and taken back with an order. Every call raises on failure in the words the cashier
// sees, except the card count, which logs and answers 0.
#pragma once

#include "model/promotions.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

//! Reads "actionBranchAmount" and "actionTotalAmount" of a result object; null without one.
class TActionAmountJson
{
public:
    static std::unique_ptr<model::TActionAmount> FromJson(const TJsonValue *object);
};

class IMarketActionRemote
{
public:
    virtual ~IMarketActionRemote() = default;
    //! The grants made so far at the branch and in all (synchronisation caller, 5 s, 30 s put
    //! back); never null.
    virtual std::unique_ptr<model::TActionAmount> GetActionAmount(const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &actionId,
                                                                  int branchLimit,
                                                                  int totalLimit) = 0;
    //! Counts `count` more grants against the limits.
    virtual void AddActionAmount(const std::string &bookCode,
                                 int branchNum,
                                 const std::string &actionId,
                                 int count,
                                 int branchLimit,
                                 int totalLimit) = 0;
    //! How often the card took part in the action; 0 also after a failure (logged).
    virtual int CardActionCountV2(const std::string &bookCode,
                                  int cardUserNum,
                                  const std::string &actionId,
                                  const std::string &phone) = 0;
    //! The coupons granted with a card deposit (or an order) of that number; never null.
    virtual std::unique_ptr<model::TTicketSendDetailArray>
    FindTicketSendDetailByDepositFid(const std::string &bookCode, const std::string &depositFid) = 0;
    //! Gives the member `chances` draws of the lottery for the order (CRM caller).
    virtual void SendLottery(const std::string &bookCode,
                             const std::string &customerId,
                             const std::string &actionId,
                             const std::string &orderNo,
                             int chances) = 0;
    //! Takes the draws of the order back.
    virtual void RefundLottery(const std::string &bookCode, const std::string &customerId, const std::string &orderNo) = 0;
};

//! The coupons granted with the deposit of that number, as the card screens read them: a
//! failure is logged ("远程读取存款赠券异常[%s]") and raised in the words the cashier sees.
std::unique_ptr<model::TTicketSendDetailArray> RemoteFindTicketsByDepositFid(IMarketActionRemote &remote,
                                                                             const std::string &bookCode,
                                                                             const std::string &depositFid);

namespace CoMarketActionRemote {
//! A new client over the host's callers.
std::unique_ptr<IMarketActionRemote> Create();
std::unique_ptr<IMarketActionRemote> Create(IJsonCallerProvider &provider);
} // namespace CoMarketActionRemote

} // namespace services::rpc
