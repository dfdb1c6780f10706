#include "cards/common/OpenCardOps.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/money/OwedByTheCustomer.h"

namespace cards {

namespace {

//! The stages at which an earlier operation may still become money at the centre: its payment
//! may have moved, or it was paid and its booking is not confirmed.
bool StillOpen(params::TMoneyStage stage)
{
    return params::MayHaveMoved(stage) || stage == params::TMoneyStage::Done || stage == params::TMoneyStage::Central;
}

//! The money of an open operation as the login names it ("金额[20.00]"), or its points for an
//! operation in points ("积分[100.00]").
std::string AmountOf(const params::TMoneyJournal &journal, const params::TMoneyEntry &entry)
{
    for (const params::TOpenMoneyOp &op : params::OpenMoneyOps(journal, entry.CardUserNum))
        if (op.Kind == entry.Kind && op.DocumentNum == entry.DocumentNum) {
            if (op.Money)
                return core::Format("金额[%.2f]", *op.Money);
            if (op.Points)
                return core::Format("积分[%.2f]", *op.Points);
        }
    return core::Format("金额[%.2f]", entry.Amount.value_or(0));
}

} // namespace

bool SettleOpenOps(const params::TMoneyJournal *journal, const std::string &kind,
                   const std::function<bool(const params::TMoneyEntry &)> &mine, core::IPrompt &prompt,
                   const std::string &whose, const std::string &what, TEarlierCompleted *completed)
{
    if (!journal)
        return true;
    for (const std::filesystem::path &file : journal->Files()) {
        params::TMoneyEntry earlier;
        try {
            earlier = params::TMoneyJournal::Read(file);
        } catch (const params::EMoneyJournalUnreadable &) {
            continue; // the login's resolve moves and names it
        }
        if (earlier.Kind != kind || !StillOpen(earlier.Stage) || !mine(earlier))
            continue;
        core::LogInfo(core::Format("%s前核实未完成的%s[%s]", what, what, earlier.DocumentNum));
        // in flight at a payment's channel, or at the member centre whose own booking is the
        // operation (points taken): the cashier is told which is not confirmed
        const bool paymentUnknown =
            params::MayHaveMoved(earlier.Stage) && earlier.Peer != params::cardpeer::kMemberCentre;
        const std::string earlierAmount = AmountOf(*journal, earlier);
        const params::TMoneyResolution resolved = params::ResolveMoneyOp(earlier, *journal);
        // read back as never paid: nothing moved, the key goes on
        if (resolved == params::TMoneyResolution::Done)
            continue;
        if (resolved == params::TMoneyResolution::Completed) {
            // completed by its read-back: this key would take the money a second time
            if (completed)
                completed->Done = true;
            const std::string told =
                completed && completed->Told
                    ? completed->Told(earlier, earlierAmount)
                    : whose + core::Format("上一笔%s[%s]%s已核实登记完成，请重新读卡确认后再操作！", what,
                                           earlier.DocumentNum, earlierAmount);
            prompt.systemBox("提示", told, core::SystemIcon::Information);
            return false;
        }
        // proved unpaid and kept owed by the customer: told as what it is, not as a result to learn
        if (params::OwedByTheCustomer(earlier)) {
            prompt.systemBox("提示", params::OwedByTheCustomerGateText(earlier, whose, what), core::SystemIcon::Warning);
            return false;
        }
        prompt.systemBox("提示",
                         whose + core::Format(paymentUnknown
                                                  ? "上一笔%s[%s]%s支付结果仍未确认，核实前不能再次%s！"
                                                  : "上一笔%s[%s]%s会员中心登记结果仍未确认，核实前不能再次%s！",
                                              what, earlier.DocumentNum, earlierAmount, what),
                         core::SystemIcon::Warning);
        return false;
    }
    return true;
}

bool SettleOpenCardOps(const params::TMoneyJournal *journal, const std::string &kind, int cardUserNum,
                       core::IPrompt &prompt, const std::string &what, TEarlierCompleted *completed)
{
    if (cardUserNum == 0)
        return true;
    return SettleOpenOps(
        journal, kind, [cardUserNum](const params::TMoneyEntry &entry) { return entry.CardUserNum == cardUserNum; },
        prompt, "此卡", what, completed);
}

} // namespace cards
