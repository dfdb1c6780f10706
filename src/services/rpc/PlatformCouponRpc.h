// The member centre's calls for the coupons bought on outside platforms: the look-up of a
// code entered at the till, the check of one coupon, the redemption of a batch, the record of
// a use and the cancel of a redemption. All run on the CRM caller, 58 s each (10 s put back)
// but the look-up, which runs with whatever time-out the caller holds,
// and raise on an error reply or a transport failure in the words the cashier sees. Their log
// lines name the platform and the coupon codes, never a payment code.
#pragma once

#include "services/json/coupon/PlatformCouponJson.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/jsonrpc/RpcOperation.h"

#include <functional>

#include <memory>
#include <string>

namespace services::rpc {

class IPlatformCoupons
{
public:
    virtual ~IPlatformCoupons() = default;
    //! What the platform knows of an entered code (its type, value, dates and, for codes that
    //! hold several coupons, the details); null when the centre gives no answer.
    virtual std::unique_ptr<services::json::TTicketResult> QueryTicket(const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &code,
                                                             const std::string &teamType) = 0;
    //! Whether the coupon can still be used; null when the centre gives no answer.
    virtual std::unique_ptr<services::json::TTicketResult> CheckTicket(const std::string &bookCode,
                                                             int branchNum,
                                                             int grouponType,
                                                             const std::string &teamType,
                                                             const std::string &code) = 0;
    //! Redeems the request's batch; null when the centre gives no answer.
    virtual std::unique_ptr<services::json::TTicketResult> ConsumeTicket(const services::json::TPlatformCoupon &request) = 0;
    //! Records the use of a coupon redeemed before payment, with the order's figures.
    virtual void UpdateConsumedTicket(const services::json::TPlatformCoupon &coupon) = 0;
    //! Cancels a redemption; success is the absence of an error.
    virtual void CancelConsumeTicket(const std::string &bookCode,
                                     int branchNum,
                                     const std::string &code,
                                     const std::string &teamType,
                                     int grouponType,
                                     const std::string &relateOrderNo) = 0;
    //! Whether the platform still lets the redemption of the coupon be cancelled; false for an
    //! answer saying no and for no answer. Raises on failure.
    virtual bool QueryConsumedTicket(const std::string &bookCode,
                                     int branchNum,
                                     const std::string &code,
                                     const std::string &teamType) = 0;
    //! How the tenant is authorised with Meituan (30 s, 30 s put back); empty text after any
    //! failure, which is logged, never raised.
    virtual std::string GetMeiTuanAuthWay() = 0;
};

//! The one reading of a redemption's answer (`answer`, null for none) for coupons sent under the
//! till's number `ownNumber`. Done when the answer says redeemed (proof: the number and the
//! platform's code). An answer that the coupon is written off already ("券码已核销", the answer's
//! own or its only coupon's) proves an earlier send of this same number only once the coupon's
//! own check (`readBack`) names that number: Done then, Refused when the check proves otherwise,
//! Unknown when it cannot tell. Any other "no" is Refused with the peer's words; no answer, one
//! that does not say whether the coupon was redeemed, or a check that raised, is Unknown.
TPeerOutcome RedemptionOutcome(const services::json::TTicketResult *answer,
                               const std::string &ownNumber,
                               const std::function<std::unique_ptr<services::json::TTicketResult>()> &readBack);

//! A "no" to a redemption sent under `ownNumber` (the peer's words `refusal`), read back by the
//! coupon's own check before it is believed: Done when the check names that number, Refused when
//! it proves the coupon usable or another's, Unknown when it cannot tell (a check that raised).
TPeerOutcome CheckedRedemptionRefusal(const std::string &refusal,
                                      const std::string &ownNumber,
                                      const std::function<std::unique_ptr<services::json::TTicketResult>()> &readBack);

//! Whether the platform holds the coupon redeemed under the till's number, from the coupon's
//! check (`checked`, null for no answer): Held when it is spent under `ownNumber`, NotHeld when
//! it is usable or spent under another number, CannotTell when the answer proves neither.
EHeld RedeemedUnder(const services::json::TTicketResult *checked, const std::string &ownNumber);

//! Cancels a redemption and reads the outcome: Done when the centre cancelled it, and when it
//! answers that the redemption was cancelled already ("券核销已被撤销，请勿重复撤销": an earlier
//! cancel went through); Refused for any other refusal; Unknown for everything after the request
//! may have left. Never raises.
TPeerOutcome CancelRedemption(IPlatformCoupons &platforms,
                              const std::string &bookCode,
                              int branchNum,
                              const std::string &code,
                              const std::string &teamType,
                              int grouponType,
                              const std::string &relateOrderNo);

//! The tenant's Meituan authorisation names "RETAIL": asked once and kept for the process (a
//! failure keeps nothing and answers false).
bool IsMeituanRetailAuthWay(IPlatformCoupons &platforms);
//! Forgets the kept answer (a new login, the tests).
void ForgetMeituanAuthWay();

namespace CoPlatformCoupons {
std::unique_ptr<IPlatformCoupons> Create(IJsonCallerProvider &provider);
} // namespace CoPlatformCoupons

} // namespace services::rpc
