// The till's operating context a card screen's parts take from the session when the caller
// left them empty: book, branch, operator and the open shift.
#pragma once

#include "params/session/SessionState.h"

namespace cards {

//! Fills what `parts` left empty of BookCode, BranchNum, BranchName (when it has one),
//! OperatorName and ShiftBizday with ShiftNum (when it has one) from the session; a shift field
//! stays empty without an open shift.
template <typename Parts> void FillTillOperator(Parts &parts, params::ISessionState &session)
{
    if (parts.BookCode.empty())
        parts.BookCode = session.BookCode();
    if (parts.BranchNum == 0)
        parts.BranchNum = session.BranchNum();
    if constexpr (requires { parts.BranchName; })
        if (parts.BranchName.empty())
            parts.BranchName = session.BranchName();
    if (parts.OperatorName.empty())
        if (const auto user = session.ActiveUser())
            parts.OperatorName = user->AppUserName;
    if (parts.ShiftBizday.empty())
        if (const auto shift = session.ActiveShift()) {
            parts.ShiftBizday = shift->ShiftTableBizday;
            if constexpr (requires { parts.ShiftNum; })
                parts.ShiftNum = shift->ShiftTableNum;
        }
}

} // namespace cards
