#include "cards/deposit/IcTotalsRepair.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

#include <cmath>

namespace cards {
namespace {

constexpr double kMoneyTolerance = 0.01;

bool SameMoney(double a, double b)
{
    return std::fabs(a - b) <= kMoneyTolerance;
}

void Tell(core::IPrompt &prompt, const std::string &text, core::SystemIcon icon = core::SystemIcon::Information)
{
    prompt.systemBox("提示", text, icon);
}

} // namespace

IcTotalsRepairParts IcTotalsRepairParts::Filled() const
{
    IcTotalsRepairParts p = *this;
    if (!p.IsOnline)
        p.IsOnline = [] { return params::Session().IsOnline(); };
    if (!p.IsLocalDataMode)
        p.IsLocalDataMode = [] { return params::Session().IsLocalDataMode(); };
    if (!p.ReadCardUser)
        p.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "修复卡内金额"); };
    if (!p.CardService)
        p.CardService = []() -> std::unique_ptr<platform::ISmartCardService> {
            if (!platform::HasCardServiceFactory())
                return nullptr;
            return platform::CardServiceFactory().CreateCardService();
        };
    return p;
}

std::optional<IcTotals> RepairedIcTotals(const platform::TPurseData &card, const model::TCardBalance &centre)
{
    IcTotals totals{card.TotalDeposit, card.TotalConsume};
    if (SameMoney(card.TotalDeposit, centre.CardBalanceTotalDeposit)) {
        totals.TotalConsume = card.TotalDeposit - card.Balance;
        return totals;
    }
    if (SameMoney(card.TotalConsume, centre.CardBalanceTotalConsume)) {
        totals.TotalDeposit = card.TotalConsume + card.Balance;
        return totals;
    }
    if (SameMoney(centre.CardBalanceTotalDeposit - centre.CardBalanceTotalConsume, centre.CardBalanceMoney)) {
        totals.TotalDeposit = centre.CardBalanceTotalDeposit;
        totals.TotalConsume = centre.CardBalanceTotalConsume;
        return totals;
    }
    return std::nullopt;
}

IcTotalsRepairOutcome RepairIcCardTotals(const platform::TCardData &card, const IcTotalsRepairParts &given)
{
    const IcTotalsRepairParts parts = given.Filled();
    core::IPrompt &prompt = *parts.Prompt;
    if (parts.IsLocalDataMode() && !parts.IsOnline()) {
        Tell(prompt, "当前系统【脱机】状态，请【联机】后再进行修复！");
        return IcTotalsRepairOutcome::Offline;
    }
    std::unique_ptr<model::TCardUser> central;
    try {
        central = parts.ReadCardUser(card.CenterData.CardUserNum);
        if (!central)
            throw core::Exception("会员卡不存在");
    } catch (const std::exception &e) {
        core::LogError(std::string("修复卡内金额读取会员卡失败：") + e.what());
        Tell(prompt, core::Format("远程读取会员卡失败[%s]。", e.what()), core::SystemIcon::Error);
        return IcTotalsRepairOutcome::ReadFailed;
    }
    const model::TCardBalance none;
    const model::TCardBalance *balance = central->PeekCardBalance();
    const model::TCardBalance &centre = balance ? *balance : none;
    if (!SameMoney(card.PurseData.Balance, centre.CardBalanceMoney)) {
        Tell(prompt, "修复失败，卡内余额和系统余额不一致，请先核对后做相应处理");
        return IcTotalsRepairOutcome::BalanceDiffers;
    }
    const std::optional<IcTotals> totals = RepairedIcTotals(card.PurseData, centre);
    if (!totals) {
        Tell(prompt, "修复失败，系统中存款金额和消费金额的差额和余额不一致！");
        return IcTotalsRepairOutcome::CentreInconsistent;
    }
    std::unique_ptr<platform::ISmartCardService> reader = parts.CardService ? parts.CardService() : nullptr;
    if (!reader)
        throw core::Exception("读卡器未配置");
    // The totals were worked out for the card that was read: another card laid on the reader
    // since must not get them.
    if (card.SerialNo != 0 && reader->GetSerialNo() != card.SerialNo) {
        Tell(prompt, "修复失败，读卡器上的卡不是当前读取的会员卡！");
        return IcTotalsRepairOutcome::OtherCard;
    }
    reader->SetPurseTotals(totals->TotalConsume, totals->TotalDeposit);
    core::LogInfo(core::Format("修复卡内金额：存款总额[%.2f] 消费总额[%.2f]", totals->TotalDeposit, totals->TotalConsume));
    Tell(prompt, "修复成功！");
    return IcTotalsRepairOutcome::Repaired;
}

} // namespace cards
