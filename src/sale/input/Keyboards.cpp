#include "sale/input/Keyboards.h"

#include "sale/SaleScreenModel.h"
#include "params/session/SessionState.h"

namespace sale {

namespace {

constexpr const char kLetters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";

std::vector<TTouchKey> BuildKeys(ETouchKeyboard keyboard)
{
    const bool letter = keyboard == ETouchKeyboard::Letter;
    std::vector<TTouchKey> keys;
    keys.push_back({"大小写", ETouchKeyClick::CapsLock, 0});
    keys.push_back(letter ? TTouchKey{"输入法", ETouchKeyClick::InputMethod, 0}
                          : TTouchKey{"中/英", ETouchKeyClick::ChangeEnglish, 0});
    for (const char *c = kLetters; *c; ++c)
        keys.push_back({std::string(1, *c), letter ? ETouchKeyClick::PostLetter : ETouchKeyClick::Type, *c});
    keys.push_back({"退格", letter ? ETouchKeyClick::PostBackspace : ETouchKeyClick::TypeBackspace, 0});
    keys.push_back({"清除", ETouchKeyClick::Clear, 0});
    if (keyboard == ETouchKeyboard::Full)
        for (char d = '0'; d <= '9'; ++d)
            keys.push_back({std::string(1, d), ETouchKeyClick::Type, d});
    return keys;
}

} // namespace

const std::vector<TTouchKey> &TouchKeyboardKeys(ETouchKeyboard keyboard)
{
    static const std::vector<TTouchKey> letter = BuildKeys(ETouchKeyboard::Letter);
    static const std::vector<TTouchKey> full = BuildKeys(ETouchKeyboard::Full);
    static const std::vector<TTouchKey> other = BuildKeys(ETouchKeyboard::Other);
    switch (keyboard) {
    case ETouchKeyboard::Letter:
        return letter;
    case ETouchKeyboard::Full:
        return full;
    case ETouchKeyboard::Other:
        break;
    }
    return other;
}

const char *TouchKeyboardPanelName(ETouchKeyboard keyboard)
{
    switch (keyboard) {
    case ETouchKeyboard::Letter:
        return "pnlKeyBoardCN";
    case ETouchKeyboard::Full:
        return "pnlKeyBoard";
    case ETouchKeyboard::Other:
        break;
    }
    return "pnlKeyOther";
}

void TSaleScreenModel::ActChangeEnglish()
{
    // The box takes plain letters, as the chooser's English cell gives it; with no input method
    // on the box there is nothing to switch.
    if (!EnglishInputPort || !EnglishInputPort())
        m_env.Session->Log().LogInfo("中/英切换：输入框未使用输入法，无需切换");
    FocusInput();
}

} // namespace sale
