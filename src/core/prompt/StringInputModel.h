// The rules of the text, code and memo input and of the quick-memo pick list, without widgets:
// which keys a code box takes, the memo limit counted in GBK bytes (a Chinese character counts
// two), how chosen quick memos join and are appended, and the on-screen keyboard's keys.
#pragma once

#include "core/Gbk.h"
#include "core/prompt/PromptTexts.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {

enum class StringInputMode { Code, Text, Memo };

//! One key of the 43-key touch keyboard.
struct TouchKeyDef
{
    enum class Kind { Char, Space, Back, Shift, PageUp, PageDown, Comma, Ctrl };
    Kind kind = Kind::Char;
    //! The character typed (lower case for letters); 0 for the function keys.
    char ch = 0;
    const char *caption = "";
    int row = 0;
};

//! The keyboard in rows: digits, Q..P, A..L, Z..M, then Shift, Ctrl, comma, Space, Back and
//! the page keys.
inline std::vector<TouchKeyDef> TouchKeyboardKeys()
{
    std::vector<TouchKeyDef> keys;
    static const char *const kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const char *const kCaptions[] = {
        "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Q", "W", "E", "R", "T", "Y", "U", "I",
        "O", "P", "A", "S", "D", "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B", "N", "M"};
    int captionIndex = 0;
    for (int row = 0; row < 4; ++row) {
        for (const char *c = kRows[row]; *c != 0; ++c)
            keys.push_back({TouchKeyDef::Kind::Char, *c, kCaptions[captionIndex++], row});
    }
    keys.push_back({TouchKeyDef::Kind::Back, 0, "Back", 0});
    keys.push_back({TouchKeyDef::Kind::Comma, ',', ",", 3});
    keys.push_back({TouchKeyDef::Kind::PageUp, 0, "PgUp", 2});
    keys.push_back({TouchKeyDef::Kind::PageDown, 0, "PgDn", 2});
    keys.push_back({TouchKeyDef::Kind::Shift, 0, "Shift", 4});
    keys.push_back({TouchKeyDef::Kind::Ctrl, 0, "Ctrl", 4});
    keys.push_back({TouchKeyDef::Kind::Space, ' ', "Space", 4});
    return keys;
}

class StringInputModel
{
public:
    //! maxBytes counts only for Memo; 0 or less means no limit.
    StringInputModel(StringInputMode mode,
                     std::string title,
                     bool allowComma = false,
                     int maxBytes = 0)
        : m_mode(mode)
        , m_title(std::move(title))
        , m_allowComma(allowComma)
        , m_maxBytes(maxBytes)
    {}

    StringInputMode Mode() const noexcept { return m_mode; }
    //! The prompt: the caller's title, or "请输入：" when none was given.
    std::string Title() const { return m_title.empty() ? prompt_texts::kInputPrompt : m_title; }
    //! The input-method panel is hidden for codes.
    bool ShowsImePanel() const noexcept { return m_mode != StringInputMode::Code; }
    bool ShowsQuickMemo() const noexcept { return m_mode == StringInputMode::Memo; }
    //! The comma key shows on codes only when asked for; free text always has it.
    bool ShowsCommaKey() const noexcept { return m_mode != StringInputMode::Code || m_allowComma; }

    //! A code box keeps backspace, comma, 0-9, A-Z and a-z and drops every other key press.
    //! `ch` is the character a key press would type (8 for backspace).
    static bool AcceptsCodeChar(char32_t ch) noexcept
    {
        return ch == 8 || ch == ',' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')
               || (ch >= 'a' && ch <= 'z');
    }
    bool Accepts(char32_t ch) const noexcept
    {
        return m_mode != StringInputMode::Code || AcceptsCodeChar(ch);
    }

    //! The refusal text when OK must not close with `text`, nothing when it may.
    std::optional<std::string> CheckOk(const std::string &text) const
    {
        if (m_mode != StringInputMode::Memo || m_maxBytes <= 0)
            return std::nullopt;
        if (GbkWidth(text) > static_cast<std::size_t>(m_maxBytes))
            return std::string(prompt_texts::kMemoTooLong);
        return std::nullopt;
    }

    //! The box after a quick-memo pick: the memos alone, or appended after a ",".
    static std::string AppendQuickMemo(const std::string &boxText, const std::string &chosen)
    {
        return boxText.empty() ? chosen : boxText + "," + chosen;
    }

private:
    StringInputMode m_mode;
    std::string m_title;
    bool m_allowComma;
    int m_maxBytes;
};

//! A prepared memo of the quick-memo list.
struct QuickMemo
{
    std::string name;
    bool enabled = true;
};

//! The quick-memo pick list: the enabled memos in order, each with a check box.
class QuickMemoModel
{
public:
    explicit QuickMemoModel(const std::vector<QuickMemo> &memos)
    {
        for (const QuickMemo &memo : memos) {
            if (memo.enabled)
                m_rows.push_back({memo.name, false});
        }
    }

    std::size_t RowCount() const noexcept { return m_rows.size(); }
    const std::string &Name(std::size_t row) const { return m_rows.at(row).name; }
    bool Checked(std::size_t row) const { return m_rows.at(row).checked; }
    //! A tap anywhere on a row toggles its check box; a row past the end does nothing.
    void Toggle(std::size_t row)
    {
        if (row < m_rows.size())
            m_rows[row].checked = !m_rows[row].checked;
    }

    //! The checked memos from top to bottom joined by ","; nothing when none is checked.
    std::optional<std::string> Joined() const
    {
        std::string joined;
        bool any = false;
        for (const Row &row : m_rows) {
            if (!row.checked)
                continue;
            if (any)
                joined += ",";
            joined += row.name;
            any = true;
        }
        if (!any)
            return std::nullopt;
        return joined;
    }
    //! The refusal shown when OK is pressed with nothing checked.
    static const char *NothingChosenText() noexcept { return prompt_texts::kNoMemoChosen; }

private:
    struct Row
    {
        std::string name;
        bool checked = false;
    };
    std::vector<Row> m_rows;
};

} // namespace core
