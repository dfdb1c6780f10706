// Reading a times card before it is used: the input dialog "次卡兑换" without its widgets (the
// card's barcode, the member's phone or a payment code of the member app), the choice "次卡选择"
// when a phone or code names several usable cards, and the five checks a card must pass.
// InputExchangeCard runs them for the consumption screen and skips the dialog when a barcode
// passed in already names a usable card.
#pragma once

#include "core/TDateTime.h"
#include "services/json/member/ExchangeCardJson.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services::rpc {
class IMemberRpcService;
}

namespace cards {

using services::json::TExchangeCardDTO;

//! Whether the card can be used now; `message` the first failing check's text.
bool CheckExchangeCardUsable(const TExchangeCardDTO &card, core::TDateTime now, std::string &message);

//! The choice among several cards ("次卡选择").
class TimesCardChoiceModel
{
public:
    static constexpr const char *kCaption = "次卡选择";

    explicit TimesCardChoiceModel(std::vector<TExchangeCardDTO> cards);

    std::size_t RowCount() const { return m_cards.size(); }
    //! "次卡名称", "总次数", "可用次数", "有效期" of a row.
    std::vector<std::string> RowCells(std::size_t row) const;
    std::size_t Selected() const { return m_selected; }
    void Select(std::size_t row);
    //! The arrow keys: not past the last row, not above the first.
    void Down();
    void Up();
    //! The card of the selected row; nothing without rows.
    std::optional<TExchangeCardDTO> Ok() const;

private:
    std::vector<TExchangeCardDTO> m_cards;
    std::size_t m_selected = 0;
};

struct TimesCardInputParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    services::rpc::IMemberRpcService *Member = nullptr;
    std::string BookCode;
    //! Shows the choice; the chosen card, nothing when cancelled.
    std::function<std::optional<TExchangeCardDTO>(TimesCardChoiceModel &choice)> SelectExchangeCard;
};

//! The input dialog "次卡兑换".
class TimesCardInputModel
{
public:
    static constexpr const char *kCaption = "次卡兑换";
    enum Medium { Code = 0, Phone = 1, Paycode = 2 };

    explicit TimesCardInputModel(TimesCardInputParts parts);

    Medium CurrentMedium() const { return m_medium; }
    //! Chooses a panel: its prompt, an empty box.
    void ChooseMedium(Medium medium);
    //! "请扫描次卡条码", "请输入手机号码" or "请输入付款码".
    std::string Tips() const;
    //! The box keeps letters and digits only.
    void SetInput(const std::string &text);
    const std::string &Input() const { return m_input; }
    //! OK: true with the card (the dialog closes); false after a message or a cancelled choice.
    bool Ok();
    const std::optional<TExchangeCardDTO> &Card() const { return m_card; }

private:
    bool Find(const std::string &text);

    TimesCardInputParts m_parts;
    Medium m_medium = Code;
    std::string m_input;
    std::optional<TExchangeCardDTO> m_card;
};

//! The card to use: read at once for a barcode that names a usable card, else through the
//! dialog (`runDialog` shows it and answers whether it closed with OK), which starts with the
//! barcode in its box and OK run, so the reason the card is not usable shows.
std::optional<TExchangeCardDTO> InputExchangeCard(const TimesCardInputParts &parts,
                                                  const std::string &barcode,
                                                  const std::function<bool(TimesCardInputModel &dialog)> &runDialog);

} // namespace cards
