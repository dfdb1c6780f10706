/*
 * Supplies the card-deposit side of the stored-value save: the deposit's comparison, proof and log
 * texts for the shared retry, and the write of a deposit onto the card itself. The central save
 * and the card write are separate calls; nothing here links them.
 */
#include "params/members/StoredValueSave.h"

#include "core/Format.h"
#include "model/cards.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "platform/cards/ISmartCardService.h"

namespace params {

namespace detail {

void LogStoredValue(bool error, const std::string &line)
{
    if (error)
        Session().Log().LogError(line);
    else
        Session().Log().LogInfo(line);
}

std::string FormatAttempt(const std::string &pattern, int attempt)
{
    // The pattern needs exactly one integer placeholder: "第[%d]次" with attempt 2 gives "第[2]次".
    return core::Format(pattern.c_str(), attempt);
}

} // namespace detail

TStoredValueResult<model::TCardDeposit> SaveCardDepositWithReadBack(
    const model::TCardDeposit &sent,
    const std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> &post,
    const std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> &readBack,
    platform::ISleeper &sleeper,
    const TStoredValueTexts &texts)
{
    // The lambdas capture by reference, which holds because the save finishes before this call
    // returns.
    return SaveWithReadBack<model::TCardDeposit>(
        [&] { return post(sent); }, [&] { return readBack(sent.DepositFid); },
        [&](const model::TCardDeposit &held) { return SameCardDeposit(&held, &sent); }, sleeper, texts,
        [](const model::TCardDeposit &held) {
            return services::TPeerProof{held.DepositFid, held.DepositMoney, {}};
        });
}

TStoredValueTexts CardDepositSaveTexts()
{
    // Filled by position, so the order must follow the fields of TStoredValueTexts.
    return {"卡存款远程保存失败", "远程校验卡存款成功", "开始第[%d]次卡存款远程保存", "第[%d]次卡存款远程保存失败：",
            "第[%d]次远程校验卡存款失败："};
}

TStoredValueTexts CardConsumeSaveTexts()
{
    return {"卡消费远程保存失败", "远程校验卡消费成功", "开始第[%d]次卡消费远程保存", "第[%d]次卡消费远程保存失败：",
            "第[%d]次远程校验卡消费失败："};
}

void WriteDepositOnCard(platform::ISmartCardService &reader, const model::TCardDeposit &deposit,
                        std::int32_t issuingBranch)
{
    // One negative amount is enough for a reversal: money 100 with invoice -5 goes to DeDeposit,
    // signs unchanged. Zero in both counts as a deposit.
    if (deposit.DepositMoney >= 0 && deposit.DepositInvoice >= 0)
        reader.Deposit(deposit.DepositCash, deposit.DepositMoney, deposit.DepositInvoice, deposit.DepositPoint);
    else
        reader.DeDeposit(deposit.DepositCash, deposit.DepositMoney, deposit.DepositInvoice, deposit.DepositPoint);
    // Comes after the write, so a card that raises there keeps its issuing branch.
    if (deposit.DepositCount == 1 && issuingBranch != deposit.BranchNum)
        reader.SetIssueBranch(deposit.BranchNum);
}

} // namespace params
