// The coupons a member card can use: the card service's list, with the coupons this till sent
// and has not uploaded yet uploaded first and added when the card service does not show them
// yet. User-interface thread.
#pragma once

#include "model/promotions.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace services {
class ITicketSendService;
}
namespace services::rpc {
class ICouponUploads;
}

namespace calc::coupons {

struct CardTicketsContext
{
    services::rpc::ICouponUploads &Remote;
    services::ITicketSendService &Local;
    core::IPrompt &Prompt;
    //! One pass of the message loop after the card service answered (none when empty).
    std::function<void()> PumpMessages;
};

//! The card service's usable coupons of the card, applied branches read; errors reach the caller.
std::unique_ptr<model::TTicketSendDetailArray> RemoteFindCardTicketsByNum(const std::string &bookCode,
                                                                          int branchNum,
                                                                          int cardUserNum,
                                                                          CardTicketsContext &context);

//! The card's usable coupons. A failed upload of the local ones is shown and the list goes on.
std::unique_ptr<model::TTicketSendDetailArray> FindCardTicketsWithLocal(const std::string &bookCode,
                                                                        int branchNum,
                                                                        int cardUserNum,
                                                                        CardTicketsContext &context);

} // namespace calc::coupons
