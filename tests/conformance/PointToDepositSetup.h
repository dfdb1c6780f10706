// What the rows of points turned into stored value share: the member and the conversion rule on
// the card the screen was given, and the till working on its own database.
#pragma once

#include "cards/points/PointsToDepositModel.h"

#include <memory>

namespace conformance {

//! Member 6000000101 (level 1, 250 points) and the rule turning 100 points into 5.00.
inline void GiveTheMemberAndItsRule(cards::PointToDepositCard &card)
{
    card.Member = std::make_unique<model::TCustomerDTO>();
    card.Member->CustomerId = 6000000101LL;
    card.Member->Level = 1;
    card.Member->Point = 250;
    card.Rule = std::make_unique<model::TPointDepositRule>();
    card.Rule->PointValue = 100;
    card.Rule->MoneyValue = 5;
}

//! The till of tenant 1001, branch 7, in local-data mode on shift `shiftNum` of 2024-03-01.
inline cards::PointToDepositTill LocalDataTill(int shiftNum)
{
    cards::PointToDepositTill till;
    till.BookCode = "1001";
    till.BranchNum = 7;
    till.Operator = "收银员";
    till.ShiftTableNum = shiftNum;
    till.ShiftTableBizday = "20240301";
    till.MachineId = "till-7";
    till.LocalDataMode = true;
    return till;
}

} // namespace conformance
