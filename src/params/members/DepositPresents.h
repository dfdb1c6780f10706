// What a deposit to a member card earns besides its money: the till's own deposit presents
// (a fixed sum or a rate of the deposit, the first present of the list that applies) and the
// member centre's optional deposits (the offer for this member and amount, whether the member
// must choose among its gifts, and the offer as applied, reported back after the deposit).
// User-interface thread; the once-per-member set is also read beside it and is kept under a
// mutex.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"

#include <cstddef>
#include <memory>
#include <string>

namespace params {

//! Whether a payment type name of a present or offer stands for the tender of a deposit: the
//! same name, or one of them the online group "第三方在线支付" / "线上结算" and the other one
//! of the online payment names.
bool IsPaymentNameMatch(const std::string &paymentTypeName, const std::string &tenderName);

// --- deposit presents --------------------------------------------------------------------------

//! The amount to credit for a deposit (the amount and its present, with the amount's sign);
//! `presentCode` names the present applied (empty: none). `memberKey` identifies the member for
//! once-per-member presents (empty: unknown member).
double GetDepositPresentMoney(int cardTypeCode,
                              const std::string &paymentName,
                              int earlierDeposits,
                              std::string &presentCode,
                              const std::string &memberKey,
                              double amount);

//! "KIVDEPOSIT-<book>-<present>-<member>" of the till's book.
std::string OnceDepositKey(const std::string &presentCode, const std::string &memberKey);
//! How long the member centre keeps a once-per-member present's key: the seconds from `now` to
//! the end of the present's last day, rounded up; 0 when the present has no end or is over.
int OnceDepositKeySeconds(const model::TDepositPresent &present, core::TDateTime now);
//! The deposit screen's fills of the once-per-member set: a key the member centre answered
//! "YES" for, or the key of a deposit that just received such a present.
void AddOnceDepositKey(const std::string &key);
bool HasOnceDepositKey(const std::string &key);
std::size_t OnceDepositKeyCount();
void ClearOnceDepositKeys();

// --- optional deposits -------------------------------------------------------------------------

//! The member centre's offers for the member and amount (none or one).
std::unique_ptr<model::TOptionalDepositDTOArray> RemoteGetOptionalDeposits(const std::string &bookCode,
                                                                            int branchNum,
                                                                            int cardUserNum,
                                                                            double amount,
                                                                            int cardType,
                                                                            const std::string &customerId);

//! Picks the offer for the amount and tender; `chosen` points into `offers` and may be changed
//! (a coupon gift withdrawn when none is left, the gift money of a proportion). `mustChoose`:
//! the member picks among the gifts (or coupons). False when no offer fits.
bool MatchOptionalDeposit(model::TOptionalDepositDTOArray &offers,
                          const std::string &paymentName,
                          model::TOptionalDepositDTO *&chosen,
                          bool &mustChoose,
                          double amount);

//! The offer as the till applies it: the gifts switched on.
std::unique_ptr<model::TOptionalDepositApply> BuildOptionalDepositApply(const model::TOptionalDepositDTO &offer);

//! Fills in the till's branch and the deposit's card, member, bill and money and reports the
//! applied offer. A failure is logged; the deposit itself stands.
void RemoteApplyOptionalDeposit(model::TOptionalDepositApply &apply, const model::TCardDeposit &deposit);

} // namespace params
