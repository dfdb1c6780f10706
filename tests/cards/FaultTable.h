// The fault table of the money operations' tests: the forms in which the fake centre's booking
// call is carried out and its reply then lost, each a real transport failure (a connection
// closed, a cut or foreign body, an HTTP error) or a reply without the booking's record.
#pragma once

#include "fakecenter/tenant/TenantServer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace cardstest {

//! One row of the fault table: a booking call faulted in one of the transport's real forms.
struct FaultRow
{
    const char *Name;
    fakecenter::TenantFault::Kind Kind;
};

inline std::ostream &operator<<(std::ostream &out, const FaultRow &row)
{
    return out << row.Name;
}

//! The forms in which the centre's booking is done and its reply lost: the connection closed
//! before or half-way through the reply, a cut, HTML or empty body, a 500 or 502, an error
//! object of code 0 and the centre's result-code answer (neither carrying the record).
inline std::vector<FaultRow> LostReplies()
{
    using K = fakecenter::TenantFault::Kind;
    return {{"ClosedBeforeTheReply", K::DropBeforeReply}, {"ClosedMidReply", K::DropConnection},
            {"CutBody", K::CutBody},                       {"HtmlPage", K::Html},
            {"EmptyBody", K::EmptyBody},                   {"Http500", K::Http500},
            {"Http502", K::Http502},                       {"ErrorCodeZero", K::ErrorCodeZero},
            {"ResultCode", K::ResultCode}};
}

//! The next `times` calls of the method faulted by `kind`; `booked`: each is carried out first
//! (only its reply replaced).
inline void PlanFaults(fakecenter::TenantServer &server, const std::string &method, fakecenter::TenantFault::Kind kind,
                       bool booked, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        fakecenter::TenantFault fault;
        fault.What = kind;
        fault.Code = kind == fakecenter::TenantFault::Kind::ResultCode ? 1 : 3;
        fault.AfterEffect = booked;
        server.PlanFault(method, fault);
    }
}

//! The rows of the transport's own failures only, for a call whose reply carries no record on
//! success either (an error object of code 0 or a result code cannot be told from its answer).
inline std::vector<FaultRow> LostTransportReplies()
{
    std::vector<FaultRow> rows = LostReplies();
    rows.resize(7);
    return rows;
}

inline std::string FaultRowName(const ::testing::TestParamInfo<FaultRow> &info)
{
    return info.param.Name;
}

} // namespace cardstest
