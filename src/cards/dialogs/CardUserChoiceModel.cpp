/*
 * Turns a caller's card list into display rows and key presses into a chosen card or a cancel. The
 * constructor fills the rows, Press moves the current row or passes control to TakeRow or Cancel,
 * and those two set the outcome a view reads through State. Because the rows and the result point
 * at the caller's records, the card array must outlive the model.
 */
#include "cards/dialogs/CardUserChoiceModel.h"

#include "core/Format.h"
#include "params/members/CardLookups.h"

#include <algorithm>

namespace cards {

const std::array<const char *, CardUserChoiceModel::kColumns> CardUserChoiceModel::kTitles = {
    "", "会员卡号", "会员姓名", "性别", "联系电话", "卡类型", "余额"};
const std::array<int, CardUserChoiceModel::kColumns> CardUserChoiceModel::kWidths = {20, 158, 121, 68, 100, 132, 131};

CardUserChoiceModel::CardUserChoiceModel(const model::TCardUserArray &cards,
                                         std::string operation,
                                         bool mustChoose,
                                         core::IPrompt &prompt)
    : m_cards(cards)
    , m_operation(std::move(operation))
    , m_mustChoose(mustChoose)
    , m_prompt(prompt)
{
    Fill();
}

void CardUserChoiceModel::Fill()
{
    m_rows.clear();
    const auto parameter = params::GetCardParameter();
    const bool hideBalance = parameter && parameter->PosReadCardHideInfo;
    for (int i = 0; i < m_cards.Count(); ++i) {
        const model::TCardUser *card = m_cards.GetItems(i);
        // Skipped entries shift the numbering, so a row index is not an index into m_cards; the
        // row's own pointer links the two.
        if (!card || !params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType))
            continue;
        Row row;
        row.Card = card;
        row.Cells = {"",
                     card->CardUserPrintedNum,
                     card->CardUserCustName,
                     card->CardUserCustSex,
                     card->CardUserPhone,
                     params::GetCardTypeName(card->CardUserCardType),
                     ""};
        const model::TCardBalance *balance = card->PeekCardBalance();
        // Hiding wins over everything: a card without a balance record shows "*.**" when balances
        // are hidden and "0.00" otherwise.
        row.Cells[kBalanceColumn] = hideBalance ? choicetexts::kHiddenBalance
                                    : balance   ? core::Format("%.2f", balance->CardBalanceMoney)
                                                : "0.00";
        m_rows.push_back(std::move(row));
    }
    // The grid always has a data row under its title, even an empty one.
    if (m_rows.empty())
        m_rows.emplace_back();
    m_current = 0;
}

void CardUserChoiceModel::SetCurrent(int row)
{
    // Fill leaves at least one row, which keeps the upper bound at 0 or more, as clamp requires.
    // With three rows, 5 becomes 2 and -1 becomes 0.
    m_current = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
}

void CardUserChoiceModel::Press(Key key)
{
    switch (key) {
    case Key::Up:
        SetCurrent(m_current - 1);
        break;
    case Key::Down:
        SetCurrent(m_current + 1);
        break;
    case Key::Enter:
    case Key::F2:
        TakeRow();
        break;
    case Key::F12:
    case Key::Esc:
        Cancel();
        break;
    }
}

void CardUserChoiceModel::TakeRow()
{
    const Row &row = m_rows[static_cast<std::size_t>(m_current)];
    if (!row.Card)
        return;
    m_result = row.Card;
    m_outcome = Outcome::Ok;
}

void CardUserChoiceModel::Cancel()
{
    // Returning here leaves the outcome Open, so the dialog stays up until a card is taken.
    if (m_mustChoose) {
        m_prompt.message(choicetexts::kMustChoose);
        return;
    }
    // Only this operation asks first; a refusal also keeps the outcome Open.
    if (m_operation == "会员卡折扣" && !m_prompt.confirm(choicetexts::kAskCancelDiscount))
        return;
    m_outcome = Outcome::Cancelled;
}

} // namespace cards
