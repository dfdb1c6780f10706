// The refunds of the partner card programmes: the Caltor member card, the Tenwick meal card and
// the Yorrel gift companies. One routine serves the three: the refund is sent; when its answer
// is lost or refused, the programme's pay log is asked before each of at most two more
// attempts (1 s apart on the scheduler, the till's messages running meanwhile), so a refund the
// programme booked already is never sent again. Nothing here raises: what failed is logged and
// the refund answers false with the programme's error text (empty when it never answered).
#pragma once

#include "checkout/ports/IPartnerRefunds.h"
#include "core/prompt/IScheduler.h"
#include "services/rpc/GiftRpcService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace model {
class TPayment;
}

namespace checkout {

class PartnerChargeJournal;

//! The wait between two attempts of a partner refund.
inline constexpr std::chrono::milliseconds kPartnerRefundRetryDelay{1000};

struct PartnerRefundPorts
{
    //! The gift-card client the programmes are reached through; made once per refund.
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> Gift;
    core::IScheduler *Scheduler = nullptr;
    //! Keeps the till's messages going until `due()` is true.
    std::function<void(const std::function<bool()> &due)> RunUntil;
    //! The journal of partner charges not settled yet: a refunded charge is dropped from it.
    PartnerChargeJournal *Charges = nullptr;
};

class PartnerRefunds final : public IPartnerRefunds
{
public:
    explicit PartnerRefunds(PartnerRefundPorts ports);

    bool RefundRwMemberPayment(model::TPayment &payment, std::string &message) override;
    bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) override;
    bool RefundQelPayment(const std::string &billNo,
                          model::TPayment &payment,
                          std::string &message) override;
    services::EHeld RefundHeld(PartnerProgramme programme,
                               const std::string &billNo,
                               const model::TPayment &payment) override;

    //! `RefundHeld` of a refund known only by the order reference it was sent under (the refund
    //! journal's), as the login reads it back.
    services::EHeld RefundHeldUnder(PartnerProgramme programme, const std::string &orderRef);

    //! The refund request of a programme's tender (`billNo` the order reference of a gift
    //! company's payment).
    static services::rpc::TQelConsumeRequst RefundRequest(PartnerProgramme programme,
                                                          const model::TPayment &payment,
                                                          const std::string &billNo);

private:
    bool Refund(PartnerProgramme programme,
                const std::string &billNo,
                model::TPayment &payment,
                std::string &message);
    void Wait();
    //! The refund went through: the charge is no longer the order's.
    bool Refunded(const model::TPayment &payment, std::string &message);

    PartnerRefundPorts m_ports;
};

} // namespace checkout
