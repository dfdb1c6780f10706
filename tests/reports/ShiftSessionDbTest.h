// The shift screens' tests on the real local database with a till session: tenant 1001,
// branch 7 "七号店", a fixed clock (2026-12-15 09:00), the recording printer "打印机A", look-ups
// that read the real services, and a cashier logged in with the rights a test names.
#pragma once

#include "ReportTestSupport.h"
#include "ShiftDbTest.h"
#include "ShiftPrintTestSupport.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "model/runtime/CloneOf.h"
#include "params/session/Privileges.h"
#include "support/DeviceSettings.h"

#include <string>
#include <vector>

namespace retailtest {

//! The figure printed after the label on its line, without the padding.
inline std::string Figure(const std::string &text, const std::string &label)
{
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return "(no line " + label + ")";
    const std::size_t end = text.find('\n', at);
    const std::string rest = text.substr(at + label.size(), end - at - label.size());
    return rest.substr(rest.find_first_not_of(' '));
}

class ShiftSessionDbTest : public ShiftDbTest
{
protected:
    static constexpr const char *kPrinter = "打印机A";

    void SetUp() override
    {
        ShiftDbTest::SetUp();
        uitest::EnsureApp();
        session.Book = "1001";
        session.Branch = 7;
        session.BranchNameText = "7|七号店";
        session.Rights = &rights;
        session.Lists = &lists;
        session.Clock = [] { return core::EncodeDateTime(2026, 12, 15, 9, 0, 0, 0); };
        auto posConfig = std::make_shared<config::TRetailPosConfig>(
            testsupport::TempDeviceSettings());
        posConfig->Printer.WinName = kPrinter;
        session.PosSettings = posConfig;
        print.dispatch.brands = {kPrinter};
        lookups.useServices = true;
        lookups.AddItem(1, "A01", "苹果");
        lookups.branches[7] = "7|七号店";
    }

    void LogIn(const std::vector<std::string> &rightsHeld)
    {
        auto user = shifttest::UserWithRights("收银员甲", rightsHeld);
        user->AppUserNum = ++userNum;
        session.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        host.RemoveCache("ActiveAppUser");
        host.AddCache("ActiveAppUser", std::move(list), -1, -1);
    }

    //! Opens (stores, and makes the session's) shift `num` of the business day at branch 7,
    //! cashier 张三 on terminal T-1, from 08:05 that day, its cash to be carried over.
    void OpenCashierShift(model::TShiftTable &shift, int num, const std::string &bizday)
    {
        shift.ShiftTableClosed = false;
        shift.ShiftTableEnd = core::TDateTime();
        shift.BookCode = "1001";
        shift.BranchNum = 7;
        shift.ShiftTableNum = num;
        shift.ShiftTableBizday = bizday;
        shift.ShiftTableStart = core::StrToDateTimeFmt("yyyymmdd", bizday) + (8 * 60 + 5) / 1440.0;
        shift.ShiftTableUserName = "张三";
        shift.ShiftTableTerminalId = "T-1";
        shift.ShiftTableNeedCarry = true;
        Shifts().Save(shift);
        session.Shift = std::shared_ptr<model::TShiftTable>(model::CloneOf(shift));
    }

    //! The text of the one roll printed.
    std::string PrintedText()
    {
        EXPECT_EQ(print.dispatch.calls.size(), 1u);
        return print.dispatch.calls.empty() ? std::string()
                                            : shifttest::RollText(print.dispatch.calls.back().lines);
    }

    params::testing::LevelLog log;
    params::testing::TillSources sources;
    config::TTenantLists tenants;
    params::testing::FakeOrgFactory org;
    testsupport::ScriptedPrompt prompt;
    params::TCachedLists lists{host, org, prompt, "1001", 7};
    params::TSessionState session{host, log, sources, tenants};
    params::TScopedSession scoped{session};
    params::TPrivileges rights{lists, nullptr, false};
    reporttest::PrintingFixture print;
    shifttest::TableLookups lookups;
    int userNum = 0;
};

} // namespace retailtest
