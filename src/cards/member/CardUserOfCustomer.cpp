#include "cards/member/CardUserOfCustomer.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/Codec.h"
#include "core/TextUtils.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardUserChoice.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "config/TenantLists.h"

#include <exception>
#include <vector>

namespace cards {

namespace {

constexpr int kChoiceLostBit = 4;
constexpr const char *kStateRefused = "当前储值卡状态为[%s]，不能使用！";
constexpr const char *kTypeEmpty = "当前储值卡类型为空，不能使用！";
constexpr const char *kLocked = "当前储值卡已锁定！";
constexpr const char *kNotHere = "当前储值卡不允许在本店使用！";
constexpr const char *kCentreLocked = "储值卡[%s]存在异常意外:[此卡已被中心锁定]";

std::unique_ptr<model::TCardUser> CopyChoiceCard(const model::TCardUser &card)
{
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card.Clone().release()));
}

bool IsChoiceCardLost(const model::TCardUser &card)
{
    return (params::CardUserStateCode(card) & kChoiceLostBit) != 0;
}

bool IsUsableHere(const model::TCardUser &card)
{
    return card.CardUserEnrollShop == 0 || params::IsCardUsableInBranch(card.CardUserEnrollShop, card.CardUserCardType);
}

int CardCount(const model::TCustomerDTO &member)
{
    const model::TCardUserArray *all = member.PeekCardUsers();
    return all ? all->Count() : 0;
}

void CopyCards(const model::TCustomerDTO &member, model::TCardUserArray &copy)
{
    if (const model::TCardUserArray *all = member.PeekCardUsers())
        for (int i = 0; i < all->Count(); ++i)
            if (const model::TCardUser *card = all->GetItems(i))
                copy.Add(CopyChoiceCard(*card));
}

std::unique_ptr<model::TCardUser> ChooseOfMember(const model::TCustomerDTO &member, const std::string &operation,
                                                 bool must)
{
    model::TCardUserArray copy;
    CopyCards(member, copy);
    const model::TCardUser *chosen = params::SelectCardUserFromList(copy, operation, must);
    return chosen ? CopyChoiceCard(*chosen) : nullptr;
}

std::unique_ptr<model::TCardUser> Choose(const model::TCardUserArray &cards, const std::string &operation, bool must)
{
    const model::TCardUser *chosen = params::SelectCardUserFromList(cards, operation, must);
    return chosen ? CopyChoiceCard(*chosen) : nullptr;
}

//! The day of `deadline` has ended by `now` (a zero deadline never ends).
bool DayEnded(core::TDateTime deadline, core::TDateTime now)
{
    return deadline.Value() != 0 && core::DateOf(now).Value() > core::DateOf(deadline).Value();
}

void Report(core::IPrompt &prompt, const std::string &text)
{
    params::Session().Log().LogWarn(text);
    prompt.message(text);
}

//! Why the card cannot be used, for the report of a card left unchosen.
std::string WhyUnusable(const model::TCardUser &card)
{
    if (params::IsCardUserRecycled(card) || IsChoiceCardLost(card))
        return core::Format(kStateRefused, params::CardUserStateName(card));
    if (card.CardUserLocked)
        return kLocked;
    if (!IsUsableHere(card))
        return kNotHere;
    return "";
}

} // namespace

bool PointUseNeedsPassword()
{
    try {
        const auto rule = params::GetPointDepositRule();
        return rule && rule->CheckPsw;
    } catch (const std::exception &) {
        return false;
    }
}

bool IsCardWithoutMember(const model::TCustomerDTO *member, const std::string &operation)
{
    if (!member || !core::TrimControl(member->Phone).empty())
        return false;
    if (operation == "会员卡折扣" || operation == "会员卡积分兑换")
        return member->Level != -1;
    return member->PeekCardUser() != nullptr;
}

bool BindCardToMember(std::unique_ptr<model::TCustomerDTO> &bound, const model::TCardUser *card,
                      const CardChoiceParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    if (!card)
        return true;
    if (params::CardUserStateCode(*card) != 3) {
        prompt.message(core::Format(kStateRefused, params::CardUserStateName(*card)));
        return false;
    }
    if (card->CardUserCardType == 0) {
        prompt.message(kTypeEmpty);
        return false;
    }
    if (!IsUsableHere(*card)) {
        prompt.message(kNotHere);
        return false;
    }
    if (card->CardUserLocked) {
        prompt.message(core::Format(kCentreLocked, card->CardUserPrintedNum));
        return false;
    }
    if (!prompt.confirm("当前卡号没有绑定会员将无法录入，是否立即进行绑定？"))
        return false;
    const std::string password(core::TrimControl(card->CardUserPassword));
    if (params::Session().Memos().Cards.LastMemberInputMedium() == 0 && !password.empty() && password != "0"
        && (!parts.VerifyPassword || !parts.VerifyPassword(card->CardUserPassword)))
        return false;
    return parts.BindCustomerCard && parts.BindCustomerCard(bound, *card);
}

bool SelectCardUserOfCustomer(std::unique_ptr<model::TCardUser> &card,
                              const model::TCustomerDTO &member,
                              const std::string &operation,
                              const CardChoiceParts &parts)
{
    params::ISessionState &session = params::Session();
    core::IPrompt &prompt = *parts.Prompt;
    const core::TDateTime now = parts.Clock ? parts.Clock() : session.Now();
    const model::TCardUser *usable = params::SelectUsableCardUser(member);
    card = usable ? CopyChoiceCard(*usable) : nullptr;
    if (operation == "会员卡折扣" && member.BlackFlag == 1) {
        prompt.message("该会员账号已被限制使用，无法录入！");
        return false;
    }
    auto parameter = params::GetCardParameter();
    if (!parameter)
        parameter = std::make_shared<model::TCardParameter>();
    const bool payDiscount = session.TenantLists().Contains(config::tenantlist::CardPayDiscount, session.BookCode());
    const bool mandatory = payDiscount && operation == "会员卡折扣";
    const bool byPhone = session.Memos().Cards.LastMemberInputMedium() == 1;
    const int count = CardCount(member);
    bool branchCheck = true;
    bool defaultUnusable = false;
    bool keepDefault = false;

    if (session.TenantLists().Contains(config::tenantlist::CardSaleCoupon, session.BookCode())) {
        if (count >= 2 && byPhone) {
            card = ChooseOfMember(member, "", mandatory);
            branchCheck = false;
        }
    } else if (parameter->EntryCardIsTheSettlementCard) {
        if (count > 1 && byPhone) {
            card = ChooseOfMember(member, operation, mandatory);
            if (!card)
                return false;
        }
    } else if (byPhone) {
        if (card) {
            const bool fine = IsUsableHere(*card) && !params::IsCardUserRecycled(*card) && !IsChoiceCardLost(*card)
                              && !card->CardUserLocked;
            if (!fine)
                defaultUnusable = true;
            else if (operation == "会员卡折扣" && parameter->CardConsumeDiscountType == "储值卡类型" && count >= 2)
                defaultUnusable = keepDefault = true;
        } else if (count >= 2)
            defaultUnusable = keepDefault = true;
    }

    const bool rebind = operation == "换邦";
    if (card) {
        session.Log().LogInfo(core::Format("input会员%d 储值卡%d 微信OpenId为[%s], 积分值为[%d] 倍数[%.2f]",
                                           member.CustomerId, card->CardUserNum,
                                           core::MaskPaymentCode(member.Openid), member.Point, member.PointMultiple));
        if (operation != "会员卡积分兑换" && operation != "付费会员") {
            if (card->CardUserCardType == 0) {
                prompt.message(kTypeEmpty);
                card.reset();
                return !rebind;
            }
            if ((card->CardUserEnrollShop != 0 && !IsUsableHere(*card) && branchCheck) || defaultUnusable) {
                if (count < 2) {
                    const std::string why = WhyUnusable(*card);
                    if (!why.empty())
                        Report(prompt, why);
                    card.reset();
                    return true;
                }
                model::TCardUserArray left;
                model::TCardUserArray all;
                CopyCards(member, all);
                std::vector<const model::TCardUser *> kept;
                for (int i = all.Count() - 1; i >= 0; --i) {
                    const model::TCardUser *other = all.GetItems(i);
                    if (!other || (!keepDefault && other->CardUserNum == card->CardUserNum)
                        || params::IsCardUserRecycled(*other) || IsChoiceCardLost(*other) || other->CardUserLocked
                        || !IsUsableHere(*other))
                        continue;
                    kept.insert(kept.begin(), other);
                }
                for (const model::TCardUser *other : kept)
                    left.Add(CopyChoiceCard(*other));
                if (left.Count() == 1)
                    card = CopyChoiceCard(*left.GetItems(0));
                else if (left.Count() == 0) {
                    const std::string why = WhyUnusable(*card);
                    if (!why.empty())
                        Report(prompt, why);
                    card.reset();
                    return true;
                } else {
                    card = Choose(left, operation, mandatory);
                    if (!card)
                        return true;
                }
            }
            if (params::CardUserStateCode(*card) != 3) {
                Report(prompt, core::Format(kStateRefused, params::CardUserStateName(*card)));
                card.reset();
                return !rebind;
            }
            if (params::IsCardTypeWithDeadline(card->CardUserCardType) && DayEnded(card->CardUserDeadline, now)) {
                card.reset();
                Report(prompt, "当前消费卡用户已过有效期，不能继续使用！");
                return true;
            }
            if (card->CardUserLocked) {
                Report(prompt, core::Format(kCentreLocked, card->CardUserPrintedNum));
                card.reset();
                return !rebind;
            }
            if (!card->CardUserTips.empty()
                && !prompt.confirm(core::Format("卡操作提示：[%s]，是否继续？", card->CardUserTips))) {
                session.Log().LogWarn("操作提示，并取消会员录入");
                return false;
            }
        }
    } else {
        session.Log().LogInfo(core::Format("会员%d 微信OpenId为[%s], 积分值为[%d] 倍数[%.2f]",
                                           member.CustomerId, core::MaskPaymentCode(member.Openid),
                                           member.Point, member.PointMultiple));
    }
    if (DayEnded(member.LevelDeadline, now)) {
        prompt.message("当前会员用户已过有效期，不能继续使用！");
        return false;
    }
    return true;
}

} // namespace cards
