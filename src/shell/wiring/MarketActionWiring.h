// Where the market actions' rewards join the settlement: the lottery draws and coupons of a
// paid order after it is stored. The coupons go up to the member centre on the job pool.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace checkout {
class AfterCommitServices;
}
namespace core {
class BackgroundJobs;
class IPrompt;
} // namespace core
namespace model {
class TCardDeposit;
class TPosOrder;
class TConsumePoint;
class TPointOrderDetail;
class TTicketParam;
class TTicketSend;
} // namespace model

namespace shell {

//! Registers the market-action rewards of a paid order (not repeated: a repeat would grant
//! twice; the recovery asks the cashier to check instead).
void RegisterMarketActionServices(checkout::AfterCommitServices &services,
                                  core::BackgroundJobs &pool,
                                  std::function<std::string()> machineId);

//! The stored-value coupon of a card's balance exchange, numbered from the till's coupon store
//! or its own counter (may raise).
std::unique_ptr<model::TTicketSend> BuildDepositExchangeCoupon(core::IPrompt &prompt,
                                                               const model::TCardDeposit &deposit,
                                                               const model::TTicketParam &type,
                                                               const std::string &customerId,
                                                               const std::string &phone,
                                                               double salePrice,
                                                               std::string &couponNumber);
//! The coupons of the market actions for a stored card deposit ("卡存款赠券"); the deposit's
//! PresendTicketSendDetails get them. Failures are shown and logged; the deposit stands.
void SendTillDepositMarketTickets(model::TCardDeposit &deposit,
                                  core::IPrompt &prompt,
                                  core::BackgroundJobs &pool,
                                  const std::string &machineId);
//! The coupons of the market actions for a card just issued ("开卡赠券"); failures are shown
//! and logged, the card stays issued.
void SendTillOpenCardMarketTickets(model::TCardUser &card,
                                   core::IPrompt &prompt,
                                   core::BackgroundJobs &pool,
                                   const std::string &machineId);
//! The coupon stored at the till (may raise).
void SaveDepositExchangeCoupon(const model::TTicketSend &send);
//! Its upload to the centre; a failure is logged and left to the shift's upload.
void UploadDepositExchangeCoupon(core::IPrompt &prompt, const model::TTicketSend &send);
//! The draws and coupons granted with a reverse-settled order taken back (may raise).
void RevokeTillOrderMarketTickets(model::TPosOrder &order,
                                  core::IPrompt &prompt,
                                  core::BackgroundJobs &pool,
                                  const std::string &machineId);
//! The coupons granted with the refunded order `refundedNo`, still usable, invalidated at the
//! business server for the refund `order` on the job pool; failures are logged.
void InvalidateTillRefundedOrderTickets(const model::TPosOrder &order,
                                        const std::string &refundedNo,
                                        core::IPrompt &prompt,
                                        core::BackgroundJobs &pool,
                                        const std::string &machineId);

//! The coupons a point exchange buys: of the coupon type at its point value, or under the coupon
//! activity's detail (its validity and coupon action); null when none could be issued (shown).
std::unique_ptr<model::TTicketSend> BuildPointExchangeCoupons(core::IPrompt &prompt,
                                                              const model::TConsumePoint &exchange,
                                                              const model::TTicketParam &type,
                                                              const model::TPointOrderDetail *rule,
                                                              const std::string &customerId,
                                                              const std::string &phone);

} // namespace shell
