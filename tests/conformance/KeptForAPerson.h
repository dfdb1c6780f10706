// A road whose peer answers no read of what it booked and keeps no check of the number: an
// operation whose outcome the till did not learn is kept for a person. The checks every such row
// makes over the cases the table's run cannot settle (a reply lost in every form, after the booking
// or before it, a code in place of the answer, the till killed inside the call): never sent a
// second time (the peer would book it twice), open after every login and named there with its
// number and amount as one a person checks, until a manager closes it by hand with what he found;
// then nothing is open and no login names it (found not moved, a road that owes it sends it once
// under its number: the peer then holds it once).
#pragma once

#include "KillAfterWrite.h"
#include "MoneyRoadTable.h"
#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace conformance {

//! The cases whose outcome such a road cannot learn (a code in place of the answer among them
//! where the peer's answer is a record the code is not). A road that believes no refusal it
//! cannot read back takes the refusals too (RefusedOrNotLearnt).
inline bool OutcomeNotLearnt(const TFaultCase &c, bool codeProvesNothing = true)
{
    return c.Kind == ECaseKind::LostAfterBooking || c.Kind == ECaseKind::LostBeforeBooking
           || (c.Kind == ECaseKind::BookedBehindCode && codeProvesNothing) || c.Kind == ECaseKind::ReadBackCannotAnswer
           || (c.Kind == ECaseKind::Stopped && c.Stage == params::TMoneyStage::InFlight);
}

inline bool RefusedOrNotLearnt(const TFaultCase &c, bool codeProvesNothing = true)
{
    return OutcomeNotLearnt(c, codeProvesNothing) || c.Kind == ECaseKind::Refused
           || c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer;
}

//! One text names the operation by its bracketed number and its amount, as one a person checks.
inline bool NamedForAPerson(const std::vector<std::string> &shown, const IMoneyRoad &road)
{
    const std::string number = "[" + road.NumberText() + "]";
    return std::any_of(shown.begin(), shown.end(), [&](const std::string &text) {
        return text.find(number) != std::string::npos && text.find(road.AmountText()) != std::string::npos
               && text.find("（系统无法自动核实，请核实后处理）") != std::string::npos;
    });
}

//! Runs the case on the road (its money call faulted as the case says, or the till killed inside
//! the call) and checks that it is kept for a person and closed by one.
inline void ExpectKeptForAPerson(IMoneyRoad &road, const params::TMoneyJournal &journal, const std::string &kind,
                                 const TFaultCase &c)
{
    if (c.Kind == ECaseKind::Stopped) {
        road.LeaveStopped(c);
    } else {
        fakecenter::TenantFault fault{c.Transport};
        if (c.Kind == ECaseKind::BookedBehindCode)
            fault = {fakecenter::TenantFault::Kind::ResultCode, 1, "处理中"};
        // a refusal such a road cannot read back: one that booked nothing, and one behind which
        // the peer booked
        if (c.Kind == ECaseKind::Refused)
            fault = {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "拒绝"};
        if (c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer)
            fault = {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "Read Timeout"};
        fault.AfterEffect = c.Kind != ECaseKind::LostBeforeBooking && c.Kind != ECaseKind::Refused;
        road.Centre().PlanFault(road.MoneyMethod(), fault);
        road.Run();
    }
    road.Centre().ClearFaults();
    // what the peer holds (a reply cut in the middle comes after its booking)
    const bool booked = road.Facts().CentreBookings == 1;
    if (c.Kind == ECaseKind::LostAfterBooking || c.Kind == ECaseKind::BookedBehindCode
        || c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer || c.Booked)
        EXPECT_TRUE(booked) << "the peer did not book";
    for (int login = 0; login < 2; ++login) {
        const std::size_t told = road.Told().size();
        road.Login();
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 1) << "login " << login;
        EXPECT_EQ(facts.CentreBookings, booked ? 1 : 0) << "login " << login;
        const std::vector<std::string> shown = ShownSince(road.Told(), told);
        EXPECT_TRUE(NamedForAPerson(shown, road)) << "login " << login << ": " << ::testing::PrintToString(shown);
    }
    EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), 1u) << "never sent again by itself";

    std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
    open.erase(std::remove_if(open.begin(), open.end(), [&](const params::TOpenMoneyOp &op) { return op.Kind != kind; }),
               open.end());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile,
                                         booked ? params::EHandFinding::Moved : params::EHandFinding::NotMoved,
                                         "店长王"),
              params::EHandClosed::Closed);
    const std::size_t told = road.Told().size();
    road.Login();
    EXPECT_EQ(road.Facts().Open, 0);
    const std::vector<std::string> shown = ShownSince(road.Told(), told);
    const std::string number = "[" + road.NumberText() + "]";
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                             [&](const std::string &text) { return text.find(number) != std::string::npos; }))
        << ::testing::PrintToString(shown);
    // found moved, nothing is sent again; found not moved, what is owed may go once more under
    // its number (never dropped as it stood), and the peer then holds it once
    EXPECT_LE(road.Centre().JournalOf(road.MoneyMethod()).size(), booked ? 1u : 2u);
    EXPECT_LE(road.Facts().CentreBookings, 1);
}

} // namespace conformance
