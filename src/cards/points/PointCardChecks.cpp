/*
 * Turns either a typed card user or an IC card into one set of facts, then decides whether points
 * may move on that card. An IC card first goes through ReadPointIcCard, which settles a write left
 * for it and may send the screen to an electronic card instead. CheckPointCard then stops at the
 * first refusal, so the cashier sees one reason at a time.
 */
#include "cards/points/PointCardChecks.h"

#include "cards/deposit/DepositChecks.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"

namespace cards {

PointCardFacts PointCardFactsOf(const model::TCardUser &card)
{
    PointCardFacts facts;
    facts.CardUserNum = card.CardUserNum;
    facts.PrintedNum = card.CardUserPrintedNum;
    facts.PhysicalNum = card.CardUserPhysicalNum;
    facts.CustName = card.CardUserCustName;
    facts.CardType = card.CardUserCardType;
    facts.IssuingBranch = card.CardUserEnrollShop;
    facts.Deadline = card.CardUserDeadline;
    return facts;
}

PointCardFacts PointCardFactsOf(const platform::TCardData &card)
{
    PointCardFacts facts;
    facts.Ic = true;
    facts.CardUserNum = card.CenterData.CardUserNum;
    facts.PrintedNum = card.CenterData.PrintedNum;
    facts.PhysicalNum = std::to_string(card.SerialNo);
    facts.CustName = card.CustData.CustName;
    facts.CardType = card.CenterData.CardType;
    facts.IssuingBranch = card.IssueData.BranchNum;
    facts.Deadline = card.IssueData.Deadline;
    return facts;
}

PointIcRead ReadPointIcCard(const std::function<platform::TCardData()> &read,
                            const std::function<std::optional<IcReadResolution>(const platform::TCardData &)> &pending,
                            core::IPrompt &prompt)
{
    // The result starts as Stop, so a return that sets nothing else ends the opening.
    PointIcRead result;
    try {
        result.Card = read();
        // a write left for this card is made before the card is used again
        if (pending)
            if (const std::optional<IcReadResolution> written = pending(result.Card)) {
                if (written->What == IcReadResolution::Next::Stop)
                    return result;
                if (written->What == IcReadResolution::Next::ReopenElectronic) {
                    result.What = PointIcRead::Next::ReopenElectronic;
                    result.PrintedNum = written->PrintedNum;
                    result.CardUserNum = written->CardUserNum;
                    return result;
                }
                // The pending write has gone onto the card, so the first read no longer describes
                // it.
                result.Card = read();
            }
    } catch (const std::exception &) {
        // This covers a failure of either read and of the pending write alike.
        prompt.message("读卡失败，请检查卡片是否放置正确！");
        return result;
    }
    if (result.Card.IssueData.State == platform::cardstate::ECard) {
        result.What = PointIcRead::Next::ReopenElectronic;
        result.PrintedNum = result.Card.CenterData.PrintedNum;
        result.CardUserNum = result.Card.CenterData.CardUserNum;
        return result;
    }
    result.What = PointIcRead::Next::Proceed;
    return result;
}

bool CheckPointCard(const PointCardFacts &card, const model::TCardUser *typed, const PointCardCheckPorts &ports,
                    const PointCardCheckTexts &texts)
{
    core::IPrompt &prompt = *ports.Prompt;
    if (!CheckCardDeadline(card.CardType, card.Deadline, *ports.Clock, prompt))
        return false;
    std::unique_ptr<model::TCardUser> loaded;
    try {
        loaded = ports.LoadCardUser(card.CardUserNum, card.PrintedNum, card.PhysicalNum);
    } catch (const std::exception &e) {
        // A failed load is logged and then refused just like a card user that does not exist.
        core::LogError(std::string("读取消费卡用户失败：") + e.what());
    }
    if (!loaded) {
        prompt.message(texts.NoCardUser);
        return false;
    }
    const model::TCardUser *user = typed;
    // An IC card is judged by the loaded user with the card's own deadline, type and branch laid
    // over it. A typed card keeps the screen's user, and the loaded one has served its purpose by
    // existing. The pointer borrows from loaded, which lives until the return.
    if (card.Ic || !typed) {
        loaded->CardUserDeadline = card.Deadline;
        loaded->CardUserCardType = card.CardType;
        loaded->CardUserEnrollShop = card.IssuingBranch;
        user = loaded.get();
    }
    if (params::CardUserStateCode(*user) != 3) {
        prompt.message(core::Format("当前消费卡状态为[%s]，不能兑换积分！", params::CardUserStateName(*user)));
        return false;
    }
    if (user->CardUserLocked) {
        prompt.message(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", user->CardUserPrintedNum));
        return false;
    }
    // For an IC card this compares the chip's numbers with those the service holds, so a replaced
    // card is caught here.
    if (card.PrintedNum != user->CardUserPrintedNum || card.PhysicalNum != user->CardUserPhysicalNum) {
        prompt.message("该用户已换新卡，旧卡不允许使用！");
        return false;
    }
    // A no to the tip refuses the card without a further message; a yes still leaves the branch
    // check.
    if (texts.AskOperationTip && !user->CardUserTips.empty()
        && !prompt.confirm(core::Format("卡操作提示：[%s]，是否继续？", user->CardUserTips)))
        return false;
    if (!params::IsCardUsableInBranch(card.IssuingBranch, card.CardType)) {
        prompt.message("当前消费卡不允许在本店使用！");
        return false;
    }
    return true;
}

} // namespace cards
