/*
 * Computes printed card numbers and magnetic number ranges, and runs the timed loop that
 * initialises IC cards one after another. In the loop, a one-shot timer fires a tick, which checks
 * the input, reads the card, has the card user created, writes the card, makes a deposit if one is
 * due, moves to the next number and arms the timer again. The running flag and the last written
 * serial live in a run state held by reference, so it must outlive the loop. Stopping clears both
 * and cancels the timer; a failure after the read stops the run instead of retrying.
 */
#include "cards/init/CardInitRuns.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "model/ERemoteException.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

namespace cards {
namespace {

// NextPrintedNum counts within this many trailing characters and copies what stands before them
// unchanged.
constexpr std::size_t kInitTailLength = 7;
//! Longer digit runs than this cannot be counted in a range.
constexpr std::size_t kInitMaxRangeDigits = 18;

// Empty text is refused as well, so text that passes can go to std::stoll once its length is
// bounded.
bool InitAllDigits(const std::string &text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string InitTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

// Prefers the remote exception's own message when it has one, and otherwise falls back to what().
std::string CentreFailureText(const std::exception &e)
{
    if (const auto *remote = dynamic_cast<const model::ERemoteException *>(&e); remote && !remote->AddonMessage().empty())
        return remote->AddonMessage();
    return e.what();
}

std::string NextPrintedNum(const std::string &number)
{
    const std::size_t split = number.size() > kInitTailLength ? number.size() - kInitTailLength : 0;
    const std::string head = number.substr(0, split);
    const std::string tail = number.substr(split);
    // The longest all-digit suffix is counted up, and the characters in front of it fill the old
    // length, which keeps leading zeros. For "A0099" the suffix "0099" gives "100"; two characters
    // are kept, so the result is "A0100".
    for (std::size_t length = tail.size(); length >= 1; --length) {
        const std::string suffix = tail.substr(tail.size() - length);
        if (suffix[0] == 'X' || suffix[0] == 'x' || !InitAllDigits(suffix))
            continue;
        const std::string next = std::to_string(std::stoll(suffix) + 1);
        const long long keep = static_cast<long long>(tail.size()) - static_cast<long long>(next.size());
        return head + (keep > 0 ? tail.substr(0, static_cast<std::size_t>(keep)) : std::string()) + next;
    }
    return head;
}

// Empty pieces are dropped, so "4,,13," gives the entries "4" and "13". Blanks around an entry are
// not removed and count in the comparison.
SkipList ParseSkipList(const std::string &text, bool contains)
{
    SkipList list;
    list.Contains = contains;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!entry.empty())
            list.Entries.push_back(entry);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return list;
}

// With Contains set, an entry matches anywhere in the number; otherwise it must be the number's
// ending. The entry "4" thus matches "1402" in the first mode but not in the second.
bool MatchesSkipList(const SkipList &list, const std::string &number)
{
    for (const std::string &entry : list.Entries) {
        if (entry.empty())
            continue;
        if (list.Contains ? number.find(entry) != std::string::npos
                          : number.size() >= entry.size() && number.compare(number.size() - entry.size(), entry.size(), entry) == 0)
            return true;
    }
    return false;
}

// Returns the following number, moved on past those on the skip list. The result is empty when the
// number reached after kAdvanceLimit further steps still matches, and callers must treat that as
// the end of the run.
std::optional<std::string> AdvancePrintedNum(const std::string &current, const SkipList *skip)
{
    std::string next = NextPrintedNum(InitTrimmed(current));
    if (!skip || skip->Entries.empty())
        return next;
    // a list that matches every following number would otherwise search without end
    for (int tried = 0; MatchesSkipList(*skip, next); ++tried) {
        if (tried >= kAdvanceLimit)
            return std::nullopt;
        std::string candidate = NextPrintedNum(next);
        if (candidate == next)
            break;
        next = std::move(candidate);
    }
    return next;
}

// The result has exactly width characters: 7 at width 4 gives "0007", while longer digits keep
// their leftmost ones. A width of zero or less gives an empty string.
std::string PadNumberLeft(const std::string &digits, int width)
{
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (digits.size() >= w)
        return digits.substr(0, w);
    return std::string(w - digits.size(), '0') + digits;
}

MagneticRange CheckMagneticRange(const std::string &start, const std::string &end)
{
    MagneticRange range;
    if (start.size() != end.size()) {
        range.Error = inittexts::kLengthsDiffer;
        return range;
    }
    // The shared beginning becomes the prefix, so letters are allowed there but not after it.
    // "A00098" to "A00102" splits into the prefix "A00" and the digits "098" and "102", counted
    // from 98 to 102 at width 3.
    std::size_t common = 0;
    while (common < start.size() && start[common] == end[common])
        ++common;
    range.Prefix = start.substr(0, common);
    const std::string startDigits = start.substr(common);
    const std::string endDigits = end.substr(common);
    if (!InitAllDigits(startDigits) || startDigits.size() > kInitMaxRangeDigits) {
        range.Error = inittexts::kStartMalformed;
        return range;
    }
    if (!InitAllDigits(endDigits) || endDigits.size() > kInitMaxRangeDigits) {
        range.Error = inittexts::kEndMalformed;
        return range;
    }
    // At most 18 digits reach this point, so neither the conversions nor the subtraction below can
    // overflow a long long.
    range.Start = std::stoll(startDigits);
    range.End = std::stoll(endDigits);
    range.Width = static_cast<int>(endDigits.size());
    if (range.End - range.Start >= kMaxRangeSteps)
        range.Error = inittexts::kRangeTooLong;
    return range;
}

// Padding to the range's width restores the zeros lost in counting: 98 with prefix "A00" and width
// 3 becomes "A00098" again. A start above the end gives an empty list. Check the range's Error
// before calling this, because the range length is not limited here.
std::vector<std::string> MagneticRangeNumbers(const MagneticRange &range, const SkipList *skip)
{
    std::vector<std::string> numbers;
    for (long long n = range.Start; n <= range.End; ++n) {
        std::string number = range.Prefix + PadNumberLeft(std::to_string(n), range.Width);
        if (skip && MatchesSkipList(*skip, number))
            continue;
        numbers.push_back(std::move(number));
    }
    return numbers;
}

// --- the IC card loop ---------------------------------------------------------------------

IcInitLoop::IcInitLoop(IcInitLoopParts parts, InitRunState &state)
    : m_parts(std::move(parts))
    , m_state(state)
{}

IcInitLoop::~IcInitLoop()
{
    DisableTimer();
}

void IcInitLoop::EnableTimer()
{
    if (m_timer || !m_parts.Scheduler)
        return;
    // The weak pointer is tested before any member is touched, in case the callback still runs
    // after the loop is gone. The timer id is cleared before the tick, since a leftover id would
    // make EnableTimer do nothing.
    std::weak_ptr<int> alive = m_alive;
    m_timer = m_parts.Scheduler->After(std::chrono::milliseconds(1000), [this, alive] {
        if (alive.expired())
            return;
        m_timer = 0;
        Tick();
    });
}

void IcInitLoop::DisableTimer()
{
    if (m_timer && m_parts.Scheduler)
        m_parts.Scheduler->Cancel(m_timer);
    m_timer = 0;
}

void IcInitLoop::Stop()
{
    m_state.Running = false;
    // Forgetting the serial means a card still on the reader is examined afresh after a restart,
    // not passed over as just written.
    m_state.LastSerial.clear();
    m_caption = "开始(F2)";
    DisableTimer();
}

void IcInitLoop::StartPause()
{
    if (PrintedNum.size() > kMaxPrintedNumLength) {
        m_parts.Prompt->tip("表面卡号不能超过20位。");
        return;
    }
    m_ok = m_fail = false;
    if (m_state.Running) {
        Stop();
        return;
    }
    m_state.Running = true;
    m_caption = "暂停(F2)";
    EnableTimer();
}

void IcInitLoop::Jump()
{
    if (!Advance())
        return;
    m_tip = core::Format(inittexts::kPutCard, PrintedNum);
}

// On success PrintedNum holds the new number. When the skip list leaves none within the limit, the
// run is stopped and false returned, so the caller must not arm the timer.
bool IcInitLoop::Advance()
{
    const std::optional<std::string> next = AdvancePrintedNum(PrintedNum, Skip ? &*Skip : nullptr);
    if (!next) {
        m_tip = inittexts::kSkipExhausted;
        m_ok = false;
        m_fail = true;
        Stop();
        return false;
    }
    PrintedNum = *next;
    return true;
}

void IcInitLoop::Fail(const std::string &tip)
{
    m_fail = true;
    m_tip = tip;
    Stop();
}

// An empty result means this tick is over: either the timer is armed for another try, or the run
// was stopped because the card is not blank. A reader exception counts as no card present and
// leads to another try.
std::optional<std::string> IcInitLoop::ReadCard(const std::string &printed)
{
    try {
        const std::unique_ptr<platform::ISmartCardService> reader = m_parts.CardService();
        std::string serial = std::to_string(reader->GetSerialNo());
        if (serial == m_state.LastSerial) {
            // the card just written still lies on the reader
            EnableTimer();
            return std::nullopt;
        }
        m_ok = m_fail = false;
        if (!m_parts.EncryptInsteadOfCheck) {
            if (reader->ReadIssueData().State != platform::cardstate::Blank) {
                m_tip = inittexts::kCardUsed;
                Stop();
                return std::nullopt;
            }
        } else {
            // Caught here so that a failed encryption is logged and the serial still returned; the
            // outer handler would take it for a missing card and keep polling.
            try {
                reader->EncryptCard();
            } catch (const std::exception &e) {
                core::LogError(std::string("会员卡加密失败") + e.what());
            }
        }
        return serial;
    } catch (const std::exception &) {
        m_tip = core::Format(inittexts::kPutCard, printed);
        EnableTimer();
        return std::nullopt;
    }
}

void IcInitLoop::Tick()
{
    DisableTimer();
    if (!m_state.Running) {
        m_tip = "暂停卡初始化";
        return;
    }
    const std::string printed = InitTrimmed(PrintedNum);
    const char *refusal = printed.empty()                           ? "请输入消费卡表面号"
                          : printed.size() > kMaxPrintedNumLength ? "表面卡号不能超过20位"
                          : !CardTypeChosen                         ? "请选择消费卡类型"
                                                                    : nullptr;
    if (refusal) {
        m_tip = refusal;
        m_focus = CardTypeChosen || printed.empty() || printed.size() > kMaxPrintedNumLength ? "edtPrintedNum" : "CmbCardtype";
        Stop();
        return;
    }
    const std::optional<std::string> serial = ReadCard(printed);
    if (!serial)
        return;
    if (m_parts.IdEqualNeedTip && *serial == printed && !m_parts.Prompt->confirm(core::Format(inittexts::kSameNumbers, printed))) {
        PrintedNum.clear();
        m_focus = "edtPrintedNum";
        Stop();
        return;
    }
    m_tip = core::Format("正在初始化卡[%s]", printed);
    model::TCardUser *card = nullptr;
    try {
        std::unique_ptr<model::TCardUser> created = m_parts.Create(*serial);
        if (!created)
            throw std::runtime_error("会员中心未返回消费卡用户");
        // m_cards takes ownership, and the raw pointer stays valid for the write and the deposit
        // below. A card user created before a failed write therefore remains in the list.
        card = created.get();
        m_cards.push_back(std::move(created));
    } catch (const std::exception &e) {
        Fail("初始化失败: " + CentreFailureText(e));
        return;
    }
    // An empty result means the write failed; a contained false is still a success and is handed
    // on to the deposit.
    const std::optional<bool> switched = m_parts.Write(*card);
    if (!switched) {
        Fail(inittexts::kWriteFailed);
        return;
    }
    // Set once the card is written, so the next tick waits while this card still lies on the
    // reader.
    m_state.LastSerial = *serial;
    if (m_parts.DepositDue && m_parts.DepositDue()) {
        m_tip = core::Format("卡片[%s]初始化成功，开始卡存款", printed);
        const std::string failure = m_parts.Deposit(*card, *switched);
        if (!failure.empty()) {
            Fail(failure);
            return;
        }
        m_tip = core::Format("卡片[%s]初始化成功，卡存款成功", printed);
    } else {
        m_tip = core::Format("卡片[%s]初始化成功", printed);
    }
    m_ok = true;
    // Runs after the success flag is set, because an exhausted skip list must turn that flag off
    // again and replace the tip.
    if (Advance())
        EnableTimer();
}

} // namespace cards
