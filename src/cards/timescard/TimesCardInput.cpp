/*
 * Turns a barcode, phone number or payment code into one times card that passes the usability
 * checks. InputExchangeCard first tries a given barcode without the dialog, then runs the same
 * barcode through the dialog model, and finally lets the caller show the dialog. The model's Ok
 * trims the input, has Find fetch a card from the member service into m_card, and checks it before
 * accepting. When a phone or payment code finds several candidates, Find lets the cashier pick
 * through the choice model.
 */
#include "cards/timescard/TimesCardInput.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "services/json/JsonValueForms.h"
#include "services/rpc/MemberRpcService.h"

#include <cctype>

namespace cards {

namespace {

// An ExpireTime of 0 means the card has no expiry. The comparison is strict, so a card is still
// good at the exact moment of its ExpireTime.
bool Expired(const TExchangeCardDTO &card, core::TDateTime now)
{
    return card.ExpireTime.Value() != 0 && now > card.ExpireTime;
}

} // namespace

// The order of the checks decides which reason the cashier sees, since only the first failure is
// reported. On success `message` is left as it was.
bool CheckExchangeCardUsable(const TExchangeCardDTO &card, core::TDateTime now, std::string &message)
{
    // A negative DayExchangeTimeLimit passes both daily checks and so means no daily limit. With a
    // limit of 3, a card with 2 exchanges today passes and one with 3 is refused.
    if (card.StateCode != 1)
        message = core::Format("当前次卡状态 %s，不可使用!", card.StateName);
    else if (Expired(card, now))
        message = "当前次卡已过期，不可使用!";
    else if (card.BalanceTime == 0)
        message = "当前次卡次卡剩余次数等于0!";
    else if (card.DayExchangeTimeLimit == 0)
        message = "当前次卡每日使用次数限制[0]，不可使用!";
    else if (card.DayExchangeTimeLimit > 0 && card.DayExchangeTimeLimit <= card.ExchangeDayTime)
        message = "当前次卡今日剩余兑换次数0次，不可使用!";
    else if (!card.HasItemExchangeable && !card.HasItemGradeExchangeable)
        message = "当前次卡没有可兑换的商品!";
    else if (card.ItemExchangeable.empty() && card.ItemGradeExchangeable.empty())
        message = "当前次卡没有可兑换的商品明细!";
    else
        return true;
    return false;
}

// --- the choice ------------------------------------------------------------------------------

TimesCardChoiceModel::TimesCardChoiceModel(std::vector<TExchangeCardDTO> cards)
    : m_cards(std::move(cards))
{}

std::vector<std::string> TimesCardChoiceModel::RowCells(std::size_t row) const
{
    // `at` throws for a row outside the list, whereas Select ignores such a row.
    const TExchangeCardDTO &card = m_cards.at(row);
    return {card.CardTypeName, std::to_string(card.InitTime), std::to_string(card.BalanceTime),
            core::FormatDateTime("yyyy-mm-dd hh:nn:ss", card.ExpireTime)};
}

void TimesCardChoiceModel::Select(std::size_t row)
{
    if (row < m_cards.size())
        m_selected = row;
}

void TimesCardChoiceModel::Down()
{
    // Adding 1 to the selection, rather than subtracting 1 from the size, keeps the test right for
    // an empty list, where the unsigned size would wrap.
    if (m_selected + 1 < m_cards.size())
        ++m_selected;
}

void TimesCardChoiceModel::Up()
{
    if (m_selected > 0)
        --m_selected;
}

std::optional<TExchangeCardDTO> TimesCardChoiceModel::Ok() const
{
    if (m_selected >= m_cards.size())
        return std::nullopt;
    return m_cards[m_selected];
}

// --- the input dialog --------------------------------------------------------------------------

TimesCardInputModel::TimesCardInputModel(TimesCardInputParts parts)
    : m_parts(std::move(parts))
{}

void TimesCardInputModel::ChooseMedium(Medium medium)
{
    // The box is emptied so that text typed for one medium is not looked up as another.
    m_medium = medium;
    m_input.clear();
}

std::string TimesCardInputModel::Tips() const
{
    switch (m_medium) {
    case Phone:
        return "请输入手机号码";
    case Paycode:
        return "请输入付款码";
    case Code:
        break;
    }
    return "请扫描次卡条码";
}

void TimesCardInputModel::SetInput(const std::string &text)
{
    m_input.clear();
    // Other characters are dropped rather than refused: "AB-12 3" becomes "AB123". The cast is
    // needed because isalnum is undefined for negative char values.
    for (const char ch : text)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            m_input += ch;
}

bool TimesCardInputModel::Ok()
{
    const std::string text = services::json::TrimText(m_input);
    if (text.empty())
        return false;
    bool found = false;
    try {
        found = Find(text);
    } catch (const std::exception &e) {
        m_parts.Prompt->message(std::string("读取次卡失败：") + e.what());
        return false;
    }
    if (!found)
        return false;
    std::string why;
    if (!CheckExchangeCardUsable(*m_card, m_parts.Clock->Now(), why)) {
        // A refused card is dropped so that Card() cannot hand it out.
        m_card.reset();
        m_parts.Prompt->message(why);
        return false;
    }
    if (m_medium == Paycode)
        m_card->Paycode = text;
    return true;
}

bool TimesCardInputModel::Find(const std::string &text)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    services::rpc::IMemberRpcService &member = *m_parts.Member;
    m_card.reset();
    if (m_medium == Code) {
        auto card = member.ReadExchangeCard(m_parts.BookCode, text, "", "");
        if (!card) {
            prompt.message(core::Format("未找到付款码为%s的次卡，请核对您的输入是否正确！", text));
            return false;
        }
        m_card = std::move(*card);
        return true;
    }
    const std::string notFound = core::Format("未找到手机号码为%s的次卡，请核对您的输入是否正确！", text);
    std::vector<TExchangeCardDTO> listed = m_medium == Phone ? member.FindEnableCard(m_parts.BookCode, text, "")
                                                             : member.FindEnableCard(m_parts.BookCode, "", text);
    if (listed.empty()) {
        prompt.message(notFound);
        return false;
    }
    const core::TDateTime now = m_parts.Clock->Now();
    std::vector<TExchangeCardDTO> usable;
    // This filter is looser than CheckExchangeCardUsable: daily limits and exchangeable goods are
    // not looked at, so Ok can still refuse the card found here.
    for (TExchangeCardDTO &card : listed)
        if (card.StateCode == 1 && !Expired(card, now) && card.BalanceTime != 0)
            usable.push_back(std::move(card));
    if (usable.empty()) {
        prompt.message(core::Format("手机号码为%s的无有效次卡！", text));
        return false;
    }
    std::optional<TExchangeCardDTO> chosen;
    if (usable.size() == 1) {
        chosen = std::move(usable.front());
    } else {
        TimesCardChoiceModel choice(std::move(usable));
        // Without a selection callback the choice counts as cancelled, and Find fails without a
        // message.
        chosen = m_parts.SelectExchangeCard ? m_parts.SelectExchangeCard(choice) : std::nullopt;
        if (!chosen)
            return false;
    }
    // The listed entry only supplies the ids; the card kept is the one read again by them.
    auto card = member.ReadExchangeCard(m_parts.BookCode, "", chosen->CustomerId, chosen->CardId);
    if (!card) {
        prompt.message(notFound);
        return false;
    }
    m_card = std::move(*card);
    return true;
}

std::optional<TExchangeCardDTO> InputExchangeCard(const TimesCardInputParts &parts,
                                                  const std::string &barcode,
                                                  const std::function<bool(TimesCardInputModel &dialog)> &runDialog)
{
    const std::string code = services::json::TrimText(barcode);
    if (!code.empty()) {
        try {
            if (auto card = parts.Member->ReadExchangeCard(parts.BookCode, code, "", "")) {
                std::string why;
                if (CheckExchangeCardUsable(*card, parts.Clock->Now(), why))
                    return std::move(*card);
            }
        } catch (const std::exception &) {
            // The dialog reads it again and shows why.
        }
    }
    TimesCardInputModel dialog(parts);
    dialog.ChooseMedium(TimesCardInputModel::Code);
    if (!code.empty()) {
        dialog.SetInput(code);
        // This second read can succeed where the first failed, in which case the dialog is never
        // shown.
        if (dialog.Ok())
            return dialog.Card();
    }
    if (!runDialog || !runDialog(dialog))
        return std::nullopt;
    return dialog.Card();
}

} // namespace cards
