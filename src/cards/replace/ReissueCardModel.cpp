#include "cards/replace/ReissueCardModel.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/payment/PaymentRules.h"
#include "platform/cards/CardCodecs.h"

#include <cmath>
#include <utility>

namespace cards {

ReissueCardParts ReissueCardParts::Filled() const
{
    ReissueCardParts p = *this;
    p.Run = Run.Filled();
    if (!p.FindCardUser)
        p.FindCardUser = [](const std::string &printed) { return params::FindCardUserByPrintedNum(printed, ""); };
    if (!p.OnlinePaymentEnabled)
        p.OnlinePaymentEnabled = [] { return params::IsOnlinePaymentEnabledFor("CARD"); };
    if (!p.ReplacementCount)
        p.ReplacementCount = [](int num) {
            const auto found = params::RemoteFindReplaceCards(num);
            return found ? found->Count() : 0;
        };
    return p;
}

ReissueCardModel::ReissueCardModel(ReissueCardParts parts)
    : m_parts(std::move(parts))
{}

bool ReissueCardModel::Open(const model::TCardUser &card)
{
    core::IPrompt &prompt = *m_parts.Run.Prompt;
    if (m_parts.Run.IcCardEnabled) {
        platform::TCardData data;
        try {
            data = m_parts.Run.CardService()->ReadCardData(true);
        } catch (const std::exception &) {
            prompt.message("读卡失败，请检查卡片是否放置正确！");
            return false;
        }
        if (data.IssueData.State != platform::cardstate::Initialised) {
            prompt.message(core::Format("消费卡处于[%s]状态，不能[发卡]", platform::CardStateName(data.IssueData.State)));
            return false;
        }
        if (std::fabs(data.PurseData.Balance) >= 0.00005) {
            prompt.message("卡内余额[大于]0，请重新初始化");
            return false;
        }
        m_newPrinted = data.CenterData.PrintedNum;
        m_newSerial = data.SerialNo;
        m_newCardUserNum = data.CenterData.CardUserNum;
    } else {
        std::string printed;
        std::string second;
        if (!m_parts.Run.InputCardNo(printed, second))
            return false;
        std::unique_ptr<model::TCardUser> fresh;
        try {
            fresh = m_parts.FindCardUser(printed);
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return false;
        }
        if (!fresh) {
            prompt.message("请先将卡片初始化！");
            return false;
        }
        std::string refusal;
        if (!params::CheckCardUserState(fresh.get(), "发卡", refusal)) {
            prompt.systemBox("错误", refusal, core::SystemIcon::Error);
            return false;
        }
        m_newPrinted = printed;
        m_newCardUserNum = fresh->CardUserNum;
    }
    m_card = model::CloneOf(card);

    m_paymentTypes = {"现金", "银联卡"};
    if (m_parts.OnlinePaymentEnabled())
        m_paymentTypes.push_back("线上结算");
    m_paymentType = m_paymentTypes.front();
    const auto parameter = params::GetCardParameter();
    m_feeEditable = parameter && parameter->IsReplaceMoneyModify;
    const auto type = params::FindCardType(card.CardUserCardType);
    m_fee = type ? type->DefaultReplaceMoney : 0;
    if (parameter && parameter->FirstDeliverCardNoPay && m_parts.ReplacementCount(card.CardUserNum) == 0)
        m_fee = 0;
    return true;
}

void ReissueCardModel::SetFee(double fee)
{
    if (m_feeEditable)
        m_fee = fee;
}

TReplaceOutcome ReissueCardModel::Confirm()
{
    if (!m_confirmEnabled || !m_card)
        return TReplaceOutcome::Refused;
    TReplaceRequest request;
    request.Card = m_card.get();
    request.Fee = m_fee;
    request.PaymentType = m_paymentType;
    request.NewDeadline = m_card->CardUserDeadline;
    request.Reissue = true;
    request.NewPrintedNum = m_newPrinted;
    request.NewSerial = m_newSerial;
    request.NewCardUserNum = m_newCardUserNum;
    m_confirmEnabled = false;
    const TReplaceOutcome outcome = RunCardReplace(request, m_parts.Run);
    if (outcome == TReplaceOutcome::Refused)
        m_confirmEnabled = true;
    return outcome;
}

} // namespace cards
