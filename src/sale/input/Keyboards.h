// The sale screen's three letter keyboards as data: their keys in index order and what a click
// on each does. The letter keyboard sends its letters and Backspace as key presses to the input
// box, so that an input method there composes them; the full and the other keyboard type their
// keys themselves and switch the box to plain letters with "中/英".
#pragma once

#include <string>
#include <vector>

namespace sale {

enum class ETouchKeyboard
{
    Letter, //!< pnlKeyBoardCN: "大小写", "输入法", Q to M, "退格", "清除"
    Full,   //!< pnlKeyBoard: "大小写", "中/英", Q to M, "退格", "清除", 0 to 9
    Other   //!< pnlKeyOther: "大小写", "中/英", Q to M, "退格", "清除"
};

enum class ETouchKeyClick
{
    Type,          //!< the keyboard types the key's character (a letter in the keyboard's case)
    TypeBackspace, //!< the keyboard types Backspace
    CapsLock,      //!< "大小写": the letters' case switches
    PostLetter,    //!< the key press of that letter is posted to the input box
    PostBackspace, //!< Backspace is posted to the input box
    InputMethod,   //!< "输入法": the input-method chooser for the input box
    ChangeEnglish, //!< "中/英": the screen's actChangeEnglish
    Clear          //!< "清除": the input box is emptied
};

struct TTouchKey
{
    std::string Caption;
    ETouchKeyClick Click = ETouchKeyClick::Type;
    //! The character typed or posted (the capital letter, the digit); 0 for the others.
    char Ch = 0;
};

//! The keyboard's keys, in the order of their index from 0.
const std::vector<TTouchKey> &TouchKeyboardKeys(ETouchKeyboard keyboard);
//! The object name of the keyboard's panel.
const char *TouchKeyboardPanelName(ETouchKeyboard keyboard);

} // namespace sale
