// A count-card order's refund: the returned units go back to the card at the member centre.
#pragma once

#include "model/sales.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/MemberRpcService.h"

#include <string>

namespace shell {

//! Where the taking back is made: the tenant, the active shift, this till and its cashier.
struct ExchangeReturnPlace
{
    std::string BookCode;
    int BranchNum = 0;
    std::string ShiftBizday;
    int ShiftNum = 0;
    std::string TerminalId;
    std::string Operator;
};

//! Takes back the count-card use of `order`: the card is the bill number of its "现金" tender,
//! else of its "次卡兑换" tender; the "商品项目" lines of `refund` (of `order` when null) go with
//! their whole units, under the order number and "R" (with a refund) or "C", the same number on
//! every attempt. Done (proof: that relation number) when the centre took it back, and when it
//! answers that it took that number back already after an earlier send that may have reached it
//! (`sentBefore`: its reply was the one lost; `money` then 0, its split money not learnt); to a
//! first send that answer is another return's under the number, which proves nothing of this one:
//! refused, as the centre keeps nothing else the till can ask of a return. Refused with the reason
//! when the order has no card or the centre refused; Unknown, in the till's words with the
//! relation number, when the reply proved nothing. `money` the split money given back.
services::TPeerOutcome ReturnExchangeCardConsume(services::rpc::IMemberRpcService &members,
                                                 const ExchangeReturnPlace &place,
                                                 const model::TPosOrder &order,
                                                 const model::TPosOrder *refund,
                                                 double &money,
                                                 bool sentBefore);

} // namespace shell
