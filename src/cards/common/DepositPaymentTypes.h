// The payment types a card deposit (and every later fee-taking card screen) offers, and when
// such a screen opens the cash drawer.
#pragma once

#include "model/settings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace config {
struct TMisAllinPay;
}

namespace cards {

class ICardDrawer;

struct DepositPaymentTypeOptions
{
    //! The branch refuses cash for card deposits.
    bool NoCash = false;
    //! The client choice is there ("签单" needs it).
    bool SignBill = true;
    //! The platform coupon entry is there ("会员第三方券" needs it).
    bool PlatformCoupons = true;
    //! PosConfig's bank integration and default deposit payment.
    bool MisAllinPayEnabled = false;
    std::string MisAllinPayType;
    std::string DefaultDepositPay;
    //! The scene the online payments must be enabled for ("DEPOSIT", "CARD").
    std::string OnlineScene = "DEPOSIT";
    //! The member's stored-value coupon entry ("会员卡储值券").
    bool StoredValueCoupon = true;
    //! An online tender is offered: the screen has an online channel to take the money.
    bool Online = true;
    //! What cash and bank card must be usable for (1 sale orders, 2 card business).
    int Purpose = 2;
    //! The other POS tenders of this branch are offered too: sale-order tenders when OrderTenders,
    //! card tenders otherwise.
    bool OtherCardTenders = true;
    bool OrderTenders = false;
};

struct DepositPaymentTypeList
{
    std::vector<std::string> Names;
    //! The entry selected at opening.
    std::size_t Selected = 0;
};

//! The configured tenders the deposit may be paid with, by PaymentTypeSequence, an online
//! tender as "线上结算", then the coupon entries and the partner terminal's entries.
DepositPaymentTypeList BuildDepositPaymentTypes(const model::TPosPaymentTypeParamArray &tenders,
                                                const DepositPaymentTypeOptions &options);
//! The same over the till's tender list, branch and settings.
DepositPaymentTypeList BuildDepositPaymentTypes(bool signBill, bool platformCoupons);
//! The tenders of the paid membership: cash and bank card when usable for cards, the online
//! tender when enabled for card business, the till's other card tenders; no coupon entries.
DepositPaymentTypeList BuildPaidMemberPaymentTypes();

//! The tenders a card fee (a renewal) may be paid with: cash and bank card where usable for
//! card business, the online tender of the card scene as "线上结算", and the other POS card
//! tenders of this branch, by their sequence.
std::vector<std::string> BuildCardFeePaymentTypes(const model::TPosPaymentTypeParamArray &tenders);
//! The same over the till's tender list.
std::vector<std::string> BuildCardFeePaymentTypes();

//! The tenders of a prize exchange: cash and bank card where usable for sale orders and the
//! online tender of the card scene as "线上结算", by their sequence.
std::vector<std::string> BuildPrizeExchangePaymentTypes(const model::TPosPaymentTypeParamArray &tenders);

//! The tenders an initial deposit at card initialisation records: cash (unless the branch
//! refuses it for card deposits), bank card and "签单" where usable for card business, and the
//! other POS card tenders of this branch, by their sequence; no coupon or partner entries, and
//! no online tender: the initialisation takes no online payment, so a deposit recorded as paid
//! online would be money nobody took.
std::vector<std::string> BuildCardInitPaymentTypes();

//! The tenders of a point purchase: cash and bank card when usable for sale orders, the online
//! tender of the card scene as "线上结算", the other POS sale-order tenders of this branch.
std::vector<std::string> BuildPointPurchasePaymentTypes();

//! The code a card fee's record carries for its payment type: 1 "现金", 2 "银联卡", 3 "支票",
//! 6 an online payment, else 0.
int CardFeePaymentTypeCode(const std::string &paymentType, bool online);

//! When a card screen opens the drawer for a payment type.
enum class DrawerRule {
    //! When some tender controls the drawer only for one that opens it, else always.
    Standard,
    //! Only when some tender controls the drawer and this one opens it.
    OnlyControlled,
    //! Never.
    Never,
};

bool ShouldOpenCashDrawer(DrawerRule rule, const std::string &paymentType);
//! Opens the drawer when the rule says so; logs "存款开始打开钱箱". A drawer failure is logged,
//! never raised: the money has been taken by then.
bool OpenCashDrawerFor(DrawerRule rule, const std::string &paymentType, ICardDrawer &drawer);

//! The drawer of a run of card deposits at a front-end till: opened once, for the run's first
//! deposit when it is paid in cash; a first deposit paid otherwise keeps it shut for the run.
class DepositRunDrawer
{
public:
    explicit DepositRunDrawer(bool posClient)
        : m_posClient(posClient)
    {}
    //! Every new run (the OK action).
    void Start() { m_decided = false; }
    void Deposited(const std::string &paymentType, ICardDrawer &drawer);

private:
    bool m_posClient;
    bool m_decided = false;
};

} // namespace cards
