#include "params/money/CompletionShift.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/ShopDBPool.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "params/money/MoneyJournalParts.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/JsonUtils.h"

namespace params {

TShiftOfTill OpenShiftOfTill()
{
    TShiftOfTill open;
    if (!HasSession())
        return open;
    if (const auto shift = Session().ActiveShift(); shift && !shift->ShiftTableClosed) {
        open.Bizday = shift->ShiftTableBizday;
        open.Num = shift->ShiftTableNum;
    }
    return open;
}

std::string BookedIntoOpenShiftText(const TShiftOfTill &open)
{
    return core::Format("原班次已交班，已计入当前班次[%s-%d]", open.Bizday, open.Num);
}

namespace {

//! Whether the shift a record was made in is closed since, or not held on this till at all (a
//! record of a shift restored from elsewhere). Another cashier's shift still open on this till
//! keeps its own records: its close counts them, and nothing of it is handed over yet.
bool ClosedOrNotHeld(const std::string &bizday, int num)
{
    if (!localdb::ShopDBPool())
        return true;
    try {
        return localdb::ShiftClosedOrNotHeld(*localdb::ShopDBPool(), Session().BookCode(), Session().BranchNum(), bizday,
                                             num);
    } catch (const std::exception &e) {
        // the shift cannot be read: the record goes where the till works now, as it is told
        core::LogError(core::Format("读取班次[%s-%d]失败：%s", bizday, num, e.what()));
        return true;
    }
}

} // namespace

bool MoveIntoOpenShift(std::string &bizday, int &num, const TShiftOfTill &open)
{
    if (!open.Known() || num == 0 || bizday.empty() || (num == open.Num && bizday == open.Bizday))
        return false;
    if (!ClosedOrNotHeld(bizday, num))
        return false;
    bizday = open.Bizday;
    num = open.Num;
    return true;
}

bool BookIntoOpenShift(TMoneyEntry &entry, std::string &bizday, int &num, const TShiftOfTill &open,
                       const std::string &what)
{
    const std::string was = core::Format("%s-%d", bizday, num);
    if (!MoveIntoOpenShift(bizday, num, open))
        return false;
    core::LogInfo(core::Format("%s[%s]原班次[%s]已交班，计入当前班次[%s-%d]", what, entry.DocumentNum, was,
                               open.Bizday, open.Num));
    services::TJsonValue details = MoneyDetailsOf(entry);
    details[kBookedIntoShiftDetail] = BookedIntoOpenShiftText(open);
    KeepMoneyDetails(entry, details);
    return true;
}

void TellShiftOfCompletion(TMoneyEntry &entry)
{
    if (entry.Details.find(kBookedIntoShiftDetail) == std::string::npos)
        return;
    services::TJsonValue details = MoneyDetailsOf(entry);
    const auto booked = details.find(kBookedIntoShiftDetail);
    if (booked == details.end() || !booked->is_string())
        return;
    const std::string text = booked->get<std::string>();
    details.erase(kBookedIntoShiftDetail);
    KeepMoneyDetails(entry, details);
    if (!text.empty())
        AddCompletedNote(entry, text);
}

namespace {

//! Every completion names the shift it was booked into, when its own was closed.
const bool kShiftOfCompletionRegistered = [] {
    RegisterMoneyCompletionStep(TellShiftOfCompletion);
    return true;
}();

} // namespace

} // namespace params
