// The card-user search ("会员卡") without widgets: member cards found at the member centre by
// part of their printed number or by phone, one grid row each coloured by the card's state;
// a click on a row opens the member detail screen of that card user.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

namespace cardsearchtexts {
inline constexpr const char *kCaption = "会员卡";
inline constexpr const char *kByCard = "会员卡号";
inline constexpr const char *kByPhone = "手机号码";
inline constexpr const char *kSearch = "查询";
inline constexpr const char *kClose = "关闭";
inline constexpr const char *kHint = "单击可查看会员卡明细";
inline constexpr const char *kCardPrompt = "请输入会员卡号(至少4位)：";
inline constexpr const char *kPhonePrompt = "请输入手机号码：";
inline constexpr const char *kTooShort = "请输入至少4位会员卡号！";
inline constexpr const char *kNoPhone = "请输入手机号码！";
inline constexpr const char *kFailed = "会员卡查询失败[%s]。";
inline constexpr const char *kFailedCaption = "提示";
} // namespace cardsearchtexts

struct CardUserSearchParts
{
    core::IPrompt *Prompt = nullptr;
    //! The tenant whose cards are searched.
    std::string BookCode;
    //! The cards whose printed number contains the text. Null: the member centre's blur search.
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &bookCode, const std::string &part)>
        FindByPrintedPart;
    //! The cards of a phone. Null: the member centre's phone search.
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &bookCode, const std::string &phone)>
        FindByPhone;
    //! The branch as "<number>|<name>". Null: the cached branch list of the session.
    std::function<std::string(const std::string &bookCode, int branchNum)> BranchName;
    //! The member detail screen of a card user number. Null: the cashier is told it is not built.
    std::function<void(int cardUserNum)> ShowDetail;
};

class CardUserSearchModel
{
public:
    static constexpr int kColumns = 8;
    //! The balance column, right-aligned.
    static constexpr int kBalanceColumn = 7;
    static const std::array<const char *, kColumns> kTitles;

    //! Colours as 0xRRGGBB.
    static constexpr std::uint32_t kBlack = 0x000000;
    static constexpr std::uint32_t kRed = 0xFF0000;
    static constexpr std::uint32_t kFuchsia = 0xFF00FF;
    static constexpr std::uint32_t kWhite = 0xFFFFFF;
    static constexpr std::uint32_t kRecycledGrey = 0xE1E1E1; // RGB (225, 225, 225)

    struct Style
    {
        bool Bold = false;
        std::uint32_t Font = kBlack;
        //! None: the grid's own background.
        std::optional<std::uint32_t> Background = kWhite;
    };

    struct Row
    {
        //! Null for the empty row the grid keeps when nothing was found.
        const model::TCardUser *Card = nullptr;
        std::array<std::string, kColumns> Cells{};
        Style Look;
    };

    enum class By { PrintedNum, Phone };

    explicit CardUserSearchModel(CardUserSearchParts parts);

    By SearchBy() const { return m_by; }
    void SetSearchBy(By by) { m_by = by; }
    const std::string &Text(By by) const { return by == By::PrintedNum ? m_printed : m_phone; }
    void SetText(By by, std::string text) { (by == By::PrintedNum ? m_printed : m_phone) = std::move(text); }

    //! The "..." of the card number: the code input; on OK the number is taken, searching by
    //! card number, and the phone emptied.
    void EnterPrintedNum();
    //! The "..." of the phone: the numeric pad, the same way round.
    void EnterPhone();

    //! "查询": the look-up by the checked field; the found cards replace the rows.
    void Search();
    const std::vector<Row> &Rows() const { return m_rows; }
    //! A click on a data row (0 = the first): the member detail screen of its card user.
    void Click(int row);

    //! The look of a card by its state and lock (public for the view's legend and the tests).
    static Style StyleOf(const model::TCardUser &card);

private:
    void Fill();

    CardUserSearchParts m_parts;
    By m_by = By::PrintedNum;
    std::string m_printed;
    std::string m_phone;
    std::unique_ptr<model::TCardUserArray> m_cards;
    std::vector<Row> m_rows;
};

} // namespace cards
