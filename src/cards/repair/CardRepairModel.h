// The card repair dialog ("修复卡信息") without widgets: an IC card that lost its printed number
// gets it back when the cashier types the number printed on it and it matches the member
// centre's; the number is written into the card's centre data and the repair kept in the card
// user log. A card of another card user is refused before anything is written.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "platform/KeyboardSignal.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

namespace repairtexts {
inline constexpr const char *kCaption = "修复卡信息";
inline constexpr const char *kEnterNumber = "请输入表面卡号!";
inline constexpr const char *kAskNumber = "请输入表面卡号：";
inline constexpr const char *kCentralBlank = "此卡云端数据表面卡号为空，请换卡处理！";
inline constexpr const char *kMismatch = "此卡表面卡号与云端卡表面卡号不一致，请检查输入卡号是否正确或者此卡已换卡！";
inline constexpr const char *kReadFailed = "查询卡内数据失败，请正确放置卡片！";
inline constexpr const char *kOtherCard = "此卡跟修复卡信息不一致，请重新放卡！";
inline constexpr const char *kWriteFailed = "写卡失败，请正确放置卡片！";
inline constexpr const char *kReadBackFailed = "查询卡片失败！";
inline constexpr const char *kLogType = "修复表面卡号";
} // namespace repairtexts

struct CardRepairParts
{
    core::IPrompt *Prompt = nullptr;
    //! Caps Lock is switched off when the dialog is created; null: nothing to switch.
    platform::IKeyboardSignal *Keyboard = nullptr;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! Keeps the repair in the card user log. Null: the card service's.
    std::function<void(const model::TCardUserLog &log)> SaveLog;
};

class CardRepairModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };

    CardRepairModel(const model::TCardUser &card, CardRepairParts parts);

    const std::string &HolderName() const { return m_card.CardUserCustName; }
    const std::string &Phone() const { return m_card.CardUserPhone; }
    const std::string &CardTypeName() const { return m_typeName; }
    const std::string &PrintedNum() const { return m_printed; }
    //! The field's own text as typed there (the field replaced its selection itself).
    void SetPrintedNum(std::string text)
    {
        m_printed = std::move(text);
        m_printedSelected = false;
    }
    //! The number is to be selected for retyping (after a refusal): the next swipe replaces it.
    bool PrintedSelected() const { return m_printedSelected; }
    //! A touch key: "0".."9", "00", "Backspace", "确定", "取消".
    void TouchKey(const std::string &key);
    //! The "..." button: the code input with the edit's text.
    void AskNumber();
    void Confirm();
    void Cancel();
    Outcome State() const { return m_outcome; }

private:
    void Refuse(const char *text);

    const model::TCardUser &m_card;
    CardRepairParts m_parts;
    std::string m_typeName;
    std::string m_printed;
    bool m_printedSelected = false;
    Outcome m_outcome = Outcome::Open;
};

//! Runs the dialog for the card user over `run` (the modal view, or a test's script); true
//! when the card was repaired.
bool ShowCardRepairForm(const model::TCardUser &card,
                        const CardRepairParts &parts,
                        const std::function<void(CardRepairModel &)> &run);

} // namespace cards
