// The card-table tests: a till of tenant 1001, branch 7 (RetailTest.h), with the shift rows,
// consumptions and deposits the card services post against.
#pragma once

#include "RetailTest.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/cards.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace retailtest {

// Stores shifts and builds consumptions and deposits for tests that post against a shift.
// StoreShift writes its row straight to the database, while Consume and Deposit merely return
// filled records that the caller must store. For a posting to belong to a stored shift, the
// branch, shift number and business day given to the builders must be the same as those given to
// StoreShift.
class CardTest : public RetailTest
{
protected:
    void StoreShift(int branch, int num, const std::string &bizday, bool closed = false)
    {
        model::TShiftTable shift;
        shift.BookCode = "1001";
        shift.BranchNum = branch;
        shift.ShiftTableNum = num;
        shift.ShiftTableBizday = bizday;
        // The day has to be given as yyyymmdd, since it is stored both as text and as the date
        // parsed from it. The start time below stays on 2024-03-01 whatever day is passed.
        shift.ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        shift.ShiftTableStart = At("2024-03-01 08:00:00");
        shift.ShiftTableUserNum = 1;
        shift.ShiftTableUserCode = "U1";
        shift.ShiftTableUserName = "收银员";
        shift.ShiftTableTerminalId = "T-1";
        shift.ShiftTableClosed = closed;
        Shifts().Save(shift);
    }

    // Ownership passes to the caller. With `fid` left out the record carries an empty number. The
    // amounts fit together: 12.5 spent leaves 87.5, so the card held 100 before.
    static std::unique_ptr<model::TCardConsume>
    Consume(int branch, int shift, const std::string &bizday, const std::string &fid = "")
    {
        auto made = std::make_unique<model::TCardConsume>();
        model::TCardConsume &c = *made;
        c.ConsumeFid = fid;
        c.SystemBookCode = "1001";
        c.BranchNum = branch;
        c.ShiftTableNum = shift;
        c.ShiftTableBizday = bizday;
        c.ConsumeCustNum = 11;
        c.ConsumeCardType = 2;
        c.ConsumePrintedNum = "P11";
        c.ConsumePhysicalNum = "PH11";
        c.ConsumeMoney = 12.5;
        c.ConsumeBalance = 87.5;
        c.ConsumeTotalMoney = 12.5;
        c.ConsumeOperator = "收银员";
        c.ConsumeBranchName = "七店";
        c.ConsumeCustName = "张三";
        c.ConsumeDate = At("2024-03-01 09:00:00");
        return made;
    }

    // Uses the same card as Consume and continues its balance: 87.5 plus the 100 deposited gives
    // 187.5, five minutes later.
    static std::unique_ptr<model::TCardDeposit>
    Deposit(int branch, int shift, const std::string &bizday, const std::string &fid = "")
    {
        auto made = std::make_unique<model::TCardDeposit>();
        model::TCardDeposit &d = *made;
        d.DepositFid = fid;
        d.SystemBookCode = "1001";
        d.BranchNum = branch;
        d.ShiftTableNum = shift;
        d.ShiftTableBizday = bizday;
        d.DepositCustNum = 11;
        d.DepositCardType = 2;
        d.DepositPrintedNum = "P11";
        d.DepositType = "存款";
        d.DepositMoney = 100;
        d.DepositCash = 100;
        d.DepositBalance = 187.5;
        d.DepositDate = At("2024-03-01 09:05:00");
        d.DepositOperator = "收银员";
        d.DepositPaymentType = 1;
        d.DepositPaymentTypeName = "现金";
        d.DepositPhysicalNum = "PH11";
        d.DepositCustName = "张三";
        d.DepositBranchName = "七店";
        return made;
    }

    localdb::TShiftTableFBDao Shifts() { return localdb::TShiftTableFBDao(Session(), "Firebird"); }
};

} // namespace retailtest
