// The refunds whose peers keep nothing the till can ask afterwards: the mall's points and the
// gold beans, each given back under the original's number. Each call answers the one outcome:
// done when the peer answered, refused for the peer's own refusal (or a request that never
// left), unknown for anything after the request may have reached it.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"

#include <string>

namespace model {
class TPayment;
class TPosOrder;
} // namespace model
namespace services::rpc {
class ICardSystems;
class IGiftRpcService;
} // namespace services::rpc

namespace checkout {

//! "Ostrand商城积分": the mall's points of the original order given back.
services::TPeerOutcome RefundMallPoints(services::rpc::ICardSystems &cards,
                                        const std::string &bookCode,
                                        const std::string &originalNo);

//! "金豆": the original's gold-bean tender given back to its buyer.
services::TPeerOutcome RefundGoldBeanTender(services::rpc::IGiftRpcService &gift,
                                            const model::TPosOrder &original,
                                            const model::TPayment &tender);

} // namespace checkout
