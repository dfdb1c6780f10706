/*
 * Runs member card searches and turns the answer into display rows. The two entry methods or the
 * setters store a text and a search mode; Search picks the finder by that mode, stores the array
 * it returns, and Fill rebuilds the rows from it. The rows hold raw pointers into that array, so
 * rows and array have to be replaced together. Finder, branch and detail calls go through
 * replaceable functions.
 */
#include "cards/query/CardUserSearchModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "model/state.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <exception>

namespace cards {

namespace {

std::string SearchTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

const std::array<const char *, CardUserSearchModel::kColumns> CardUserSearchModel::kTitles = {
    "", "会员卡号", "姓名", "手机号码", "卡状态", "卡类型", "发卡分店", "余额"};

// Prompt has no default here and is dereferenced by the entry methods and by Search, so the caller
// has to supply it. ShowDetail may stay empty because Click tests for it.
CardUserSearchModel::CardUserSearchModel(CardUserSearchParts parts)
    : m_parts(std::move(parts))
{
    if (!m_parts.FindByPrintedPart)
        m_parts.FindByPrintedPart = [](const std::string &book, const std::string &part) {
            return params::RemoteFindCardUsersByBlurNum(book, part, false);
        };
    if (!m_parts.FindByPhone)
        m_parts.FindByPhone = [](const std::string &, const std::string &phone) {
            return params::RemoteFindCardUsersByPhone(phone);
        };
    if (!m_parts.BranchName)
        m_parts.BranchName = [](const std::string &book, int branch) {
            // The list is asked for on each call instead of being captured, so the function holds
            // no pointer between calls; without a list the branch cell is blank.
            params::TCachedLists *lists = params::Session().CachedLists();
            return lists ? lists->GetBranchName(book, branch) : std::string();
        };
    Fill();
}

void CardUserSearchModel::EnterPrintedNum()
{
    const auto text = m_parts.Prompt->inputCode(cardsearchtexts::kCardPrompt, m_printed, false);
    // A cancelled input leaves the text, the search mode and the phone as they were.
    if (!text)
        return;
    m_printed = *text;
    m_by = By::PrintedNum;
    m_phone.clear();
}

void CardUserSearchModel::EnterPhone()
{
    const auto text = m_parts.Prompt->inputNumberString(cardsearchtexts::kPhonePrompt, m_phone, false);
    if (!text)
        return;
    m_phone = *text;
    m_by = By::Phone;
    m_printed.clear();
}

void CardUserSearchModel::Search()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    std::unique_ptr<model::TCardUserArray> found;
    try {
        if (m_by == By::PrintedNum) {
            const std::string part = SearchTrimmed(m_printed);
            // The length is taken after trimming, in bytes: "1234" is searched, "123" is refused
            // before any remote call.
            if (part.size() < 4) {
                prompt.message(cardsearchtexts::kTooShort);
                return;
            }
            found = m_parts.FindByPrintedPart(m_parts.BookCode, part);
        } else {
            const std::string phone = SearchTrimmed(m_phone);
            if (phone.empty()) {
                prompt.message(cardsearchtexts::kNoPhone);
                return;
            }
            found = m_parts.FindByPhone(m_parts.BookCode, phone);
        }
    } catch (const std::exception &e) {
        // The old rows and the array they point into are still untouched here, so a failed search
        // leaves the previous result on screen.
        prompt.systemBox(cardsearchtexts::kFailedCaption, core::Format(cardsearchtexts::kFailed, e.what()),
                         core::SystemIcon::Information);
        return;
    }
    m_rows.clear(); // the rows point into the array they replace
    // A finder may also return null; Fill then treats it like an empty result.
    m_cards = std::move(found);
    Fill();
}

// The exact codes 1 and 7 are tested before bit 8, and both replace the fuchsia of a locked card.
// Code 9 is neither 1 nor 7 but has bit 8 set, so it gets the grey background and keeps the font
// chosen by the lock.
CardUserSearchModel::Style CardUserSearchModel::StyleOf(const model::TCardUser &card)
{
    const model::TState *state = card.PeekCardUserState();
    const int code = state ? state->Code : 0;
    Style look;
    look.Font = card.CardUserLocked ? kFuchsia : kBlack;
    if (code == 1) {
        look.Bold = true;
        look.Font = kBlack;
    } else if (code == 7) {
        look.Font = kRed;
        look.Background.reset();
    } else if (code & 8) {
        look.Background = kRecycledGrey;
    }
    return look;
}

void CardUserSearchModel::Fill()
{
    m_rows.clear();
    for (int i = 0; m_cards && i < m_cards->Count(); ++i) {
        const model::TCardUser *card = m_cards->GetItems(i);
        // Skipped entries make row numbers differ from array positions, so a row carries its own
        // card pointer for Click.
        if (!card)
            continue;
        Row row;
        row.Card = card;
        const model::TState *state = card->PeekCardUserState();
        const model::TCardBalance *balance = card->PeekCardBalance();
        // The order has to match kTitles, and the balance has to stay at index 7, which is
        // kBalanceColumn. Shop 0 gives a blank cell without a look-up, and a card without a
        // balance shows 0.00.
        row.Cells = {"",
                     card->CardUserPrintedNum,
                     card->CardUserCustName,
                     card->CardUserPhone,
                     state ? state->Name : std::string(),
                     params::GetCardTypeName(card->CardUserCardType),
                     card->CardUserEnrollShop == 0 ? std::string()
                                                   : m_parts.BranchName(m_parts.BookCode, card->CardUserEnrollShop),
                     core::Format("%.2f", balance ? balance->CardBalanceMoney : 0.0)};
        row.Look = StyleOf(*card);
        m_rows.push_back(std::move(row));
    }
    // the grid keeps one data row under its header even when nothing was found
    if (m_rows.empty())
        m_rows.emplace_back();
}

void CardUserSearchModel::Click(int row)
{
    // The placeholder row has a valid index but no card, so a click on it ends here too.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[static_cast<std::size_t>(row)].Card)
        return;
    const int num = m_rows[static_cast<std::size_t>(row)].Card->CardUserNum;
    if (!m_parts.ShowDetail) {
        m_parts.Prompt->message("ShowCardUserDetailForm接口尚未实现！");
        return;
    }
    m_parts.ShowDetail(num);
}

} // namespace cards
