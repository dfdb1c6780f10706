#include "cards/common/OpenCardOps.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/money/MoneyJournal.h"

namespace cards {

bool SettleOpenCardOps(const params::TMoneyJournal *journal, const std::string &kind, int cardUserNum,
                       core::IPrompt &prompt, const std::string &what)
{
    if (!journal || cardUserNum == 0)
        return true;
    for (const std::filesystem::path &file : journal->Files()) {
        params::TMoneyEntry earlier;
        try {
            earlier = params::TMoneyJournal::Read(file);
        } catch (const params::EMoneyJournalUnreadable &) {
            continue; // the login's resolve moves and names it
        }
        if (earlier.Kind != kind || earlier.CardUserNum != cardUserNum || !params::MayHaveMoved(earlier.Stage))
            continue;
        core::LogInfo(core::Format("%s前核实此卡未完成的%s[%s]", what, what, earlier.DocumentNum));
        if (params::ResolveMoneyOp(earlier, *journal) == params::TMoneyResolution::Done)
            continue;
        prompt.systemBox("提示",
                         core::Format("此卡上一笔%s[%s]金额[%.2f]支付结果仍未确认，核实前不能再次%s！", what,
                                      earlier.DocumentNum, earlier.Amount.value_or(0), what),
                         core::SystemIcon::Warning);
        return false;
    }
    return true;
}

} // namespace cards
