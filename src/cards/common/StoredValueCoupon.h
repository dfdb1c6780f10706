// A stored-value coupon of the member programme ("会员卡储值券") paying a card deposit: the
// coupon read at the centre (a coupon only the till holds is uploaded first), checked for use
// here and now, its password confirmed, then written off for the numbered deposit.
//
// The write-off is the money of the deposit: the deposit's journal entry is put in flight under
// its number before the write-off's first byte; a write-off whose outcome is unknown (any failure
// but the centre's refusal, and a refusal the coupon's read-back cannot confirm) is settled by
// reading the coupon back before the deposit goes on, and one that read-back cannot settle keeps
// the deposit's entry open for the login's read-back of the coupon. A mobile operator's coupon the
// partner did not write off stops the deposit.
#pragma once

#include "model/cards.h"
#include "model/promotions.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace platform {
class ISleeper;
}
namespace services {
class IBizJsonRpcService;
class IPosSynchService;
class ITicketSendService;
} // namespace services
namespace services::rpc {
class ICouponIssuers;
class ICouponUploads;
} // namespace services::rpc

namespace params {
class TMoneyJournal;
struct TMoneyEntry;
enum class TMoneyResolution;
} // namespace params

namespace cards {

//! The source of a mobile operator's coupon.
inline constexpr const char *kMobileCouponSource = "中国移动券";
//! The journal's kind of a mobile operator's coupon: its write-off at the partner and its
//! report to the centre, one operation under the deposit's number.
inline constexpr const char *kMobileCouponJournalKind = "mobileCoupon";

struct StoredValueCouponParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The second between the read-backs of a write-off whose reply was lost.
    platform::ISleeper *Sleeper = nullptr;
    std::string BookCode;
    int BranchNum = 0;
    //! The tenant's mobile-operator coupons may pay deposits whatever their category.
    bool MobileCouponTenant = false;
    //! The centre's coupon of the number; null when the centre has none (may raise).
    std::function<std::unique_ptr<model::TTicketSendDetail>(const std::string &code)> ReadCentral;
    //! The till's own coupon of the number; null when none.
    std::function<std::unique_ptr<model::TTicketSendDetail>(const std::string &code)> ReadLocal;
    //! Sends a coupon only the till holds to the centre and marks it sent (may raise).
    std::function<void(const model::TTicketSendDetail &coupon)> UploadLocal;
    //! Records the coupon as used at the centre (may raise).
    std::function<void(const model::TTicketSendDetail &coupon)> ReportUsed;
    //! Writes a mobile operator's coupon off at the partner for the order number (may raise).
    std::function<void(const std::string &couponCode, const std::string &orderNo)> UseCmccCoupon;
    //! The coupon's password confirmed on the PIN pad; false when not (the pad told why).
    std::function<bool(const std::string &password)> VerifyPassword;
    //! Where a mobile coupon's write-off waits for its report to the centre; null: nowhere (a
    //! report that fails then stops the deposit).
    const params::TMoneyJournal *Journal = nullptr;
    //! Called once the deposit names the coupon, before the centre's write-off's first byte: the
    //! deposit's entry goes in flight under its number. A raise sends nothing. Null: none.
    std::function<void(const model::TTicketSendDetail &coupon)> WriteOffStarting;

    //! All the reads and the write-off are there.
    bool Filled() const { return ReadCentral && ReadLocal && UploadLocal && ReportUsed && UseCmccCoupon; }
};

//! The centre's and the till's services the coupon reads and the write-off run on.
struct StoredValueCouponClients
{
    //! The read by number and the mobile operator's write-off.
    std::shared_ptr<services::rpc::ICouponIssuers> Issuers;
    //! The report of the used coupon.
    std::shared_ptr<services::IBizJsonRpcService> Biz;
    //! The upload of a coupon only the till holds, and its mark as sent.
    std::shared_ptr<services::rpc::ICouponUploads> Uploads;
    std::shared_ptr<services::IPosSynchService> Marks;
    //! The till's own coupons.
    std::shared_ptr<services::ITicketSendService> Local;
    std::string BookCode;
    int BranchNum = 0;
    bool MobileCouponTenant = false;
};

//! The reads and the write-off over those services.
StoredValueCouponParts StoredValueCouponsOver(const StoredValueCouponClients &clients);

//! The coupon of `code` when it may pay a deposit now, its password confirmed; null after the
//! refusal was shown.
std::unique_ptr<model::TTicketSendDetail> ReadDepositCoupon(const std::string &code,
                                                            const StoredValueCouponParts &parts);

//! Writes the coupon read by `code` off for the numbered deposit: the coupon is marked used by
//! it, the deposit's memo and reference name the coupon. Done: the card is credited; Refused:
//! nothing was spent (the failure was shown); Unknown: the coupon may be spent for the deposit,
//! whose entry stays open for the read-back (the cashier was told its number and amount). The
//! card must not be credited unless Done.
services::EPeerOutcome WriteOffDepositCoupon(model::TTicketSendDetail &coupon,
                                             const std::string &code,
                                             model::TCardDeposit &deposit,
                                             const StoredValueCouponParts &parts);

//! The read-back of a deposit whose coupon write-off may have moved (its entry in flight or
//! unknown under the peer "stored-value coupon", the coupon's code its PaymentRef): held when
//! the coupon centre holds the coupon used by this deposit (and, for a mobile operator's coupon,
//! when it still holds it usable: the partner wrote it off before the entry went in flight, its
//! report follows by the mobile coupon's own entry); not held when it holds the member
//! programme's coupon usable or used by another document; cannot tell when the read fails.
services::EHeld ReadBackDepositCoupon(const params::TMoneyEntry &entry, const StoredValueCouponParts &parts,
                                      std::string &why);

//! The journal's resolver of a mobile coupon written off at the partner: the coupon read back at
//! the centre, reported used when the centre still holds it usable; Done once the centre holds
//! it used by this deposit. A write-off whose outcome at the partner is not known stays.
params::TMoneyResolution ResolveMobileCouponReport(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                    const StoredValueCouponParts &parts);

} // namespace cards
