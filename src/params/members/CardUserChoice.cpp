/*
 * Narrows the cards of a phone, or the members of a phone suffix, down to at most one, and turns
 * to a registered chooser only when several candidates remain. The card routines drop recycled
 * cards before they count, so such a card neither forces a choice nor gets returned. The candidate
 * lists live only as long as the call, which is why a chosen card is copied and a chosen member
 * moved out before returning. The two choosers are process-wide pointers that are not owned here.
 */
#include "params/members/CardUserChoice.h"

#include "core/Exception.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardLookups.h"
#include "params/session/SessionState.h"
#include "model/state.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberReads.h"

#include <atomic>
#include <exception>

namespace params {

namespace {

std::atomic<ICardUserChooser *> g_chooser{nullptr};
std::atomic<ICustomerChooser *> g_customerChooser{nullptr};

// Clone hands back an owning pointer of a more general type, so ownership is released and wrapped
// again as TCardUser. The static_cast relies on Clone producing the same type as its source.
std::unique_ptr<model::TCardUser> CopyChoice(const model::TCardUser &card)
{
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card.Clone().release()));
}

//! Takes the recycled cards out, from the last to the first.
void RemoveRecycled(model::TCardUserArray &cards)
{
    // Runs backwards because a deletion shifts the later entries down. With cards 0, 1, 2 and card
    // 1 recycled, card 2 moves to index 1 only after it has been looked at.
    for (int i = cards.Count() - 1; i >= 0; --i) {
        const model::TCardUser *card = cards.GetItems(i);
        // Null entries go too, so the callers can dereference the first item once the count is
        // above zero.
        if (!card || IsCardUserRecycled(*card))
            cards.Delete(i);
    }
}

} // namespace

void RegisterCardUserChooser(ICardUserChooser *chooser)
{
    g_chooser = chooser;
}

ICardUserChooser *RegisteredCardUserChooser()
{
    return g_chooser.load();
}

// The result points into the given list, so it is valid only while that list lives; the callers
// here copy it at once.
const model::TCardUser *
SelectCardUserFromList(const model::TCardUserArray &cards, const std::string &operation, bool mustChoose)
{
    ICardUserChooser *chooser = g_chooser.load();
    if (!chooser)
        throw core::Exception("ICardUserChooser接口尚未实现！");
    return chooser->Choose(cards, operation, mustChoose);
}

std::unique_ptr<model::TCardUser> SelectCardUserByPhone(const std::string &phone)
{
    auto cards = RemoteFindCardUsersByPhone(phone);
    RemoveRecycled(*cards);
    if (cards->Count() == 0)
        return nullptr;
    if (cards->Count() == 1)
        return CopyChoice(*cards->GetItems(0));
    const model::TCardUser *chosen = SelectCardUserFromList(*cards, "", false);
    return chosen ? CopyChoice(*chosen) : nullptr;
}

bool SelectMemberCardUser(const std::string &phone,
                          std::unique_ptr<model::TCardUser> &card,
                          const std::string &operation,
                          core::IPrompt &prompt)
{
    std::unique_ptr<TCustomerDTO> member;
    try {
        member = ReadMemberByPhone(phone);
    } catch (const std::exception &) {
        // A member centre that cannot answer finds no member: the cashier is told so.
        member = nullptr;
    }
    if (!member) {
        prompt.message("未查询到有效会员！");
        return false;
    }
    model::TCardUserArray cards;
    // The member's card list takes precedence; the single card is used only when that list is null
    // or empty. Copies are gathered so that recycled cards can be removed without changing the
    // member.
    if (const model::TCardUserArray *all = member->PeekCardUsers(); all && all->Count() > 0) {
        for (int i = 0; i < all->Count(); ++i)
            if (const model::TCardUser *c = all->GetItems(i))
                cards.Add(CopyChoice(*c));
    } else if (const model::TCardUser *one = member->PeekCardUser()) {
        cards.Add(CopyChoice(*one));
    }
    // True with no card written means the member exists but has nothing to pick. Callers tell this
    // from a found card by looking at the card, not at the result.
    if (cards.Count() == 0)
        return true;
    RemoveRecycled(cards);
    if (cards.Count() == 0)
        return true;
    // The first card is the first one left after the recycled ones are gone: of A (recycled), B
    // and C, these two operations get B without a question.
    if (cards.Count() == 1 || operation == "修改卡信息" || operation == "会员卡读券") {
        card = CopyChoice(*cards.GetItems(0));
        return true;
    }
    const model::TCardUser *chosen = SelectCardUserFromList(cards, "", false);
    if (!chosen)
        return false;
    card = CopyChoice(*chosen);
    return true;
}

std::unique_ptr<model::TCardUser> FindCardUserByPhone(const std::string &phone, const std::string &operation)
{
    // The parameter may be null, in which case the card service is asked even for the discount
    // operation.
    const auto parameter = GetCardParameter();
    std::unique_ptr<model::TCardUserArray> cards;
    if (operation == "会员卡折扣" && parameter && parameter->DownlaodCardUser)
        cards = localdb::CreateCardUserQueryService(false)->FindByPhone(Session().BookCode(), phone);
    else
        cards = RemoteFindCardUsersByPhone(phone);
    if (!cards)
        return nullptr;
    // Filtering comes before the count, so one live card beside two recycled ones is returned and
    // does not raise the duplicate error.
    RemoveRecycled(*cards);
    if (cards->Count() == 0)
        return nullptr;
    if (cards->Count() > 1 && !operation.empty())
        throw core::Exception("相同手机号码存在多张会员卡，请先核实！");
    return CopyChoice(*cards->GetItems(0));
}

void RegisterCustomerChooser(ICustomerChooser *chooser)
{
    g_customerChooser = chooser;
}

bool SelectCustomerFromList(const std::string &phoneSuffix, std::unique_ptr<model::TCustomerDTO> &member)
{
    // Cleared first, so a member left from an earlier call cannot be taken for the result when
    // nobody is found or the choice is cancelled.
    member.reset();
    TCustomerList members;
    try {
        members = ReadMembersByPhoneSuffix(phoneSuffix);
    } catch (const std::exception &) {
        // a member centre that cannot answer finds nobody: the cashier is told so
        return true;
    }
    // Null entries are dropped before counting, so a size of one means one real member and the
    // chooser gets no empty records.
    std::erase_if(members, [](const auto &m) { return !m; });
    if (members.empty())
        return true;
    if (members.size() == 1) {
        member = std::move(members.front());
        return true;
    }
    ICustomerChooser *chooser = g_customerChooser.load();
    if (!chooser)
        throw core::Exception("ICustomerChooser接口尚未实现！");
    const model::TCustomerDTO *chosen = chooser->Choose(members);
    if (!chosen)
        return false;
    // The vector owns the records, so the chosen one is found again by address and moved out
    // instead of copied. It stays alive because the caller's pointer now owns it.
    for (auto &m : members)
        if (m.get() == chosen)
            member = std::move(m);
    return true;
}

} // namespace params
