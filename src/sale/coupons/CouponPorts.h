// What the sale screen's coupon entry asks of the rest of the program: the coupon centre's reads,
// the card's coupons, the card input dialog, the member read of a card, the SMS code sender and
// the random source of that code, and the member's daily coupon count. Each port left empty is
// filled with the program's own when the entry runs.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"
#include "model/promotions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace localdb {
class IRandomSource;
}
namespace services::rpc {
class ICouponIssuers;
}

namespace sale {

struct TCouponPorts
{
    //! The coupon centre (sent coupons by barcode and by code, the member's usable coupons).
    std::function<std::shared_ptr<services::rpc::ICouponIssuers>()> Issuers;
    //! The card's usable coupons (the till's unsent ones uploaded first); raises on failure.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(int cardUserNum)> FindCardTickets;
    //! The card input dialog for the operation; true with the card user.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! The member of a card user; null when none. Raises on failure.
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMemberByCardUserNum;
    //! Sends the code to the phone (failures are the sender's to log).
    std::function<void(const std::string &code, const std::string &phone)> SendSmsCode;
    //! The source of the SMS codes.
    std::shared_ptr<localdb::IRandomSource> Random;
    //! The member's coupons of the code used today; nothing when the count could not be read.
    std::function<std::optional<int>(const std::string &customerId, const std::string &couponCode)> ConsumeCount;
};

} // namespace sale
