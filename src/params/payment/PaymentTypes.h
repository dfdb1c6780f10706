// The tender list of the till and the money roundings of the payment screens.
#pragma once

#include "model/settings.h"

#include <memory>
#include <string>

namespace params {

//! The first tender of the list with exactly this name; null when none.
const model::TPosPaymentTypeParam *
FindPaymentTypeParamInList(const std::string &name, const model::TPosPaymentTypeParamArray &list);

//! The stored tenders arranged for the till: as stored (by sequence) when any tender sorts by
//! sequence; else the seven built-in tenders first (made when missing), then the others in
//! code order, numbered from 1. The numbers are written into the loaded records.
std::unique_ptr<model::TPosPaymentTypeParamArray>
ArrangePaymentTypes(model::TPosPaymentTypeParamArray &loaded);

//! One of the seventeen tender names the till knows itself.
bool IsBuiltinPaymentTypeName(const std::string &name);

//! The first tender of the till's list with this name; null when none.
const model::TPosPaymentTypeParam *FindPaymentTypeParam(const std::string &name);
//! SupportPosTypes empty, or naming "POS" or "ALL".
bool PaymentTypeSupportsPos(const model::TPosPaymentTypeParam &tender);
//! Applied at the session's branch (an empty list applies everywhere) and not excluded there.
bool PaymentTypeAppliesToBranch(const model::TPosPaymentTypeParam &tender);
//! purpose 1 sale order, 2 card business, 3 needs checking, other any. A name in neither
//! list is usable only when the given list is empty.
bool IsPaymentTypeUsable(const model::TPosPaymentTypeParamArray &list,
                         const std::string &name,
                         int purpose);

//! By the sale parameters' rounding, or half-up to the fen; negative amounts by magnitude.
double RoundPaymentMoney(bool toFen, double amount);
double PaymentRoundingRemainder(bool toFen, double amount);
//! The first enabled cash account bank of the till's branch; null when none (or when the
//! session has no cached lists). The record stays valid while it is held.
std::shared_ptr<const model::TAccountBank> FindBranchCashAccount();
//! The number of the first enabled non-cash account bank of the till's branch; 0 when none.
int GetBranchBankAccountNum();
//! The account bank a payment of this tender is booked to: the cash account for "现金", none
//! (0) for the tenders booked to no bank, else the branch's bank account.
int GetPaymentAccountBankNum(const std::string &paymentTypeName);

//! Half-up to the fen, symmetric for negative amounts.
double RoundMoneyToFen(double amount);
//! Trunc(x + 0.5) after normalising x through its shortest decimal text.
double RoundToWhole(double amount);

} // namespace params
