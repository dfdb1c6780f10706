// The card user choice dialog ("会员卡客户选择") without widgets: the rows of the cards that
// may be used at this branch, the current row, the keys, and the rules of taking a row and of
// cancelling. The view shows Rows() and forwards keys. The list belongs to the caller; a row
// keeps a pointer to its card and the result is that same record.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"

#include <array>
#include <string>
#include <vector>

namespace cards {

namespace choicetexts {
inline constexpr const char *kCaption = "会员卡客户选择";
inline constexpr const char *kOk = "确定（F2）";
inline constexpr const char *kCancel = "取消(F12)";
inline constexpr const char *kMustChoose = "请选择对应的储值卡！";
inline constexpr const char *kAskCancelDiscount = "是否取消录入储值卡，是否继续？";
inline constexpr const char *kHiddenBalance = "*.**";
} // namespace choicetexts

class CardUserChoiceModel
{
public:
    static constexpr int kColumns = 7;
    static const std::array<const char *, kColumns> kTitles;
    static const std::array<int, kColumns> kWidths;
    //! The balance column, right-aligned.
    static constexpr int kBalanceColumn = 6;

    struct Row
    {
        //! Null for the empty row the grid keeps when no card qualified.
        const model::TCardUser *Card = nullptr;
        std::array<std::string, kColumns> Cells{};
    };

    enum class Key { Up, Down, Enter, F2, F12, Esc };
    enum class Outcome { Open, Ok, Cancelled };

    CardUserChoiceModel(const model::TCardUserArray &cards,
                        std::string operation,
                        bool mustChoose,
                        core::IPrompt &prompt);

    //! Fills the rows again (the dialog does it when it is shown).
    void Fill();
    const std::vector<Row> &Rows() const { return m_rows; }
    //! The current data row (0 = the first data row).
    int Current() const { return m_current; }
    void SetCurrent(int row);

    //! Up/Down move (never above the first data row); Enter/F2 take the row; F12/Esc cancel.
    void Press(Key key);
    //! Takes the current row: a row with a card closes with OK; an empty row does nothing.
    void TakeRow();
    void Cancel();

    Outcome State() const { return m_outcome; }
    const model::TCardUser *Result() const { return m_result; }

private:
    const model::TCardUserArray &m_cards;
    std::string m_operation;
    bool m_mustChoose;
    core::IPrompt &m_prompt;
    std::vector<Row> m_rows;
    int m_current = 0;
    Outcome m_outcome = Outcome::Open;
    const model::TCardUser *m_result = nullptr;
};

} // namespace cards
