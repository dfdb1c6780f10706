// How the card initialisation screens pick their cards: the printed numbers that follow one
// another (with the numbers the cashier wants skipped), the range of magnetic card numbers
// created in one go, and the IC card loop that initialises every blank card laid on the
// reader, one timer tick a second.
//
// What happens to each card (the member centre, the card write, the initial deposit) is the
// steps' business; the loop only calls them in order and stops at the first failure.
#pragma once

#include "cards/common/DepositPaymentTypes.h"
#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core

namespace cards {

namespace inittexts {
inline constexpr const char *kSkipExhausted = "自动过号规则跳过了全部号码，请检查！";
inline constexpr const char *kRangeTooLong = "一次只能连续初始化500张卡！";
inline constexpr const char *kLengthsDiffer = "[起始表面卡号]和[结束表面卡号]长度不一致！";
inline constexpr const char *kStartMalformed = "[起始表面卡号]格式不正确！";
inline constexpr const char *kEndMalformed = "[结束表面卡号]格式不正确！";
inline constexpr const char *kCardUsed = "当前卡片已初始化或发卡，请先回收。";
inline constexpr const char *kPutCard = "请将卡[%s]放置读卡器上";
inline constexpr const char *kWriteFailed = "写卡失败重新初始化";
inline constexpr const char *kSameNumbers = "卡号[%s]表面卡号和物理卡号一致，是否继续？";
} // namespace inittexts

//! The member centre's reason of a failure: its additional message when it sent one.
std::string CentreFailureText(const std::exception &e);

//! The longest printed number the runs take.
inline constexpr std::size_t kMaxPrintedNumLength = 20;
//! How many candidates the skip search tries before it gives up.
inline constexpr int kAdvanceLimit = 100000;
//! A magnetic range holds fewer than this many steps from start to end.
inline constexpr long long kMaxRangeSteps = 500;

//! The number that follows: the number at the end of the last seven characters, plus one; a
//! longer number eats the leading zeros before it. A tail without a number gives the head alone.
std::string NextPrintedNum(const std::string &number);

//! The numbers "自动过号" leaves out: the skip text split at commas (empty entries ignored), in
//! the mode "尾号" (the number ends with an entry) or "包含" (the number contains one).
struct SkipList
{
    std::vector<std::string> Entries;
    bool Contains = false;
};
SkipList ParseSkipList(const std::string &text, bool contains);
bool MatchesSkipList(const SkipList &list, const std::string &number);

//! The next number after `current` (trimmed) that the skip list does not match (no list: the
//! plain next number). Nothing when every one of `kAdvanceLimit` candidates was matched.
std::optional<std::string> AdvancePrintedNum(const std::string &current, const SkipList *skip);

//! Left-padded with "0" to the width, or cut to its first `width` characters when longer.
std::string PadNumberLeft(const std::string &digits, int width);

//! A magnetic range from its start and end number, or the refusal's text.
struct MagneticRange
{
    std::string Error;
    std::string Prefix;
    long long Start = 0;
    long long End = 0;
    //! The digits each number takes after the prefix.
    int Width = 0;
};
MagneticRange CheckMagneticRange(const std::string &start, const std::string &end);
//! The range's numbers from start to end (none when end < start), less those the list matches.
std::vector<std::string> MagneticRangeNumbers(const MagneticRange &range, const SkipList *skip);

//! The run state one initialisation screen keeps.
struct InitRunState
{
    explicit InitRunState(bool posClient)
        : Drawer(posClient)
    {}
    bool Running = false;
    //! The chip serial (decimal) of the card last written; empty when the run starts or stops.
    std::string LastSerial;
    //! The drawer of the run's deposits, started again by every OK action.
    DepositRunDrawer Drawer;
};

//! What the IC loop works with: the reader, the timer, and each card's steps.
struct IcInitLoopParts
{
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The card gets the programme's keys instead of its state being checked (the touch screen
    //! of a tenant reading IC cards by number, or of the "CUSTOMER" card data).
    bool EncryptInsteadOfCheck = false;
    //! The card parameter `IDEqualIONumNeedTip`.
    bool IdEqualNeedTip = false;
    //! Builds the card user of the chip serial and creates it at the member centre (raises
    //! with the centre's reason).
    std::function<std::unique_ptr<model::TCardUser>(const std::string &serial)> Create;
    //! Writes the card: whether it became a carrier of an electronic card; nothing when the write
    //! failed (the card user recycled centrally by then).
    std::function<std::optional<bool>(model::TCardUser &card)> Write;
    //! Whether the card takes an initial deposit (issuing, with money of at least 0.001).
    std::function<bool()> DepositDue;
    //! The initial deposit: empty when done, else the tip of its failure.
    std::function<std::string(model::TCardUser &card, bool switched)> Deposit;
};

//! The IC card loop: started and paused by the OK action, one tick a second on the scheduler,
//! the timer off while a tick runs.
class IcInitLoop
{
public:
    IcInitLoop(IcInitLoopParts parts, InitRunState &state);
    ~IcInitLoop();
    IcInitLoop(const IcInitLoop &) = delete;
    IcInitLoop &operator=(const IcInitLoop &) = delete;

    // --- what the screen gives ------------------------------------------------------------
    std::string PrintedNum;
    bool CardTypeChosen = false;
    //! The skip list ("自动过号" ticked with a text), or nothing.
    std::optional<SkipList> Skip;

    //! The IC part of the OK action: refuses a number over 20 characters, else starts or pauses.
    void StartPause();
    //! "过号(F3)": the next number, and the tip to lay its card.
    void Jump();
    //! Stops the run (`StopInitRun`): not running, no last serial, the caption "开始(F2)".
    void Stop();
    //! One tick (the scheduler calls it; tests may too).
    void Tick();

    // --- what the screen shows ----------------------------------------------------------------
    bool Running() const { return m_state.Running; }
    bool TimerOn() const { return m_timer != 0; }
    const std::string &Caption() const { return m_caption; }
    const std::string &Tip() const { return m_tip; }
    bool OkPicture() const { return m_ok; }
    bool FailPicture() const { return m_fail; }
    //! The field to focus ("edtPrintedNum", "CmbCardtype"), or empty.
    const std::string &Focus() const { return m_focus; }
    void ClearFocus() { m_focus.clear(); }
    //! The card users created, in order.
    const std::vector<std::unique_ptr<model::TCardUser>> &Cards() const { return m_cards; }
    std::vector<std::unique_ptr<model::TCardUser>> TakeCards() { return std::move(m_cards); }

private:
    void EnableTimer();
    void DisableTimer();
    void Fail(const std::string &tip);
    //! Moves to the next number; false (run stopped, tip shown) when the skip list took them all.
    bool Advance();
    //! Reads and checks the card on the reader: its serial, or nothing when the tick ends.
    std::optional<std::string> ReadCard(const std::string &printed);

    IcInitLoopParts m_parts;
    InitRunState &m_state;
    std::uint64_t m_timer = 0;
    std::string m_caption = "开始(F2)";
    std::string m_tip;
    bool m_ok = false;
    bool m_fail = false;
    std::string m_focus;
    std::vector<std::unique_ptr<model::TCardUser>> m_cards;
    //! Timers hold it weakly: a tick after the loop is gone does nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace cards
