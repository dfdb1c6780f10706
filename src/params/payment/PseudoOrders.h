// Operations that are not sales (a card deposit, an other income or expense, a card renewal or
// replacement, a paid-member enrolment, the shift's cash income) are paid online by wrapping
// them in a pseudo order: one order with one payment line and one detail line, which the
// payment worker pays like a sale and which is never stored as one. Each builder returns a new
// order the caller owns.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>

namespace params {

//! What every pseudo order takes of the till.
struct TPseudoOrderTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string MachineId;
    //! The active shift (its business day and number go on the payment); null: none.
    std::shared_ptr<const model::TShiftTable> Shift;
    core::TDateTime Now;
    //! The "支付聚合" parameters; null: all switches off.
    std::shared_ptr<const model::TAllpayParam> Allpay;
    //! The sale parameters DepositAlipayDiscounted or EnableShareDepositAndAlicoupon.
    bool DepositDiscounted = false;
    //! The tenant is one whose head-office deposit list decides the order's branch.
    bool DepositListTenant = false;
    //! 1 when this till's branch is in the head office's deposit list, 2 when it is not, 0 when
    //! the list could not be read; asked only for a deposit list tenant. Null answers 0.
    std::function<int()> BranchInDepositList;
    //! A new GUID text for the shift income's order number.
    std::function<std::string()> NewGuid;
};

//! The running till's: the session's tenant, branch, shift and clock, the cached parameters and
//! the tenant lists; `branchInDepositList` as the shell reads it (null: the session's deposit
//! list).
TPseudoOrderTill TillPseudoOrderContext(std::function<int()> branchInDepositList = {});

inline constexpr int kCentreAccountBranch = 99;

std::unique_ptr<model::TPosOrder> BuildCardDepositPayOrder(const TPseudoOrderTill &till,
                                                           const model::TCardDeposit &deposit,
                                                           const std::string &payCode,
                                                           const std::string &oneCodeToken,
                                                           const std::string &orderNoPrefix);
//! Without `orderNo` the bill number followed by "H".
std::unique_ptr<model::TPosOrder> BuildOtherInoutPayOrder(const TPseudoOrderTill &till,
                                                          const model::TOtherInout &inout,
                                                          const std::string &payCode,
                                                          const std::string &oneCodeToken,
                                                          const std::string &orderNo);
std::unique_ptr<model::TPosOrder> BuildCardRenewalPayOrder(const TPseudoOrderTill &till,
                                                           const model::TRelatCard &renewal,
                                                           const std::string &payCode,
                                                           const std::string &oneCodeToken);
//! `centreAccountKind` 1 (a paid member) or 2 (an exchange card); without `orderNo` the log's
//! fid followed by "Y".
std::unique_ptr<model::TPosOrder> BuildVipMemberPayOrder(const TPseudoOrderTill &till,
                                                         const model::TVipCardUserLog &log,
                                                         const std::string &payCode,
                                                         const std::string &orderNo,
                                                         const std::string &oneCodeToken,
                                                         int centreAccountKind);
std::unique_ptr<model::TPosOrder> BuildReplaceCardPayOrder(const TPseudoOrderTill &till,
                                                           const model::TReplaceCard &replacement,
                                                           const std::string &payCode,
                                                           const std::string &oneCodeToken);
//! A pay type "银联一码付,<token>" pays as "银联一码付" with the token.
std::unique_ptr<model::TPosOrder> BuildShiftIncomePayOrder(const TPseudoOrderTill &till,
                                                           const model::TShiftTable &shift,
                                                           const std::string &payTypeName,
                                                           const std::string &payCode);

//! The pseudo order's one payment.
model::TPayment &PseudoOrderPayment(model::TPosOrder &order);

} // namespace params
