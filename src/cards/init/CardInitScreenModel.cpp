/*
 * Turns what the cashier enters on a card initialisation screen into created cards, and holds what
 * the view shows. Ok() is the main path: it checks the controls, copies them into the card steps
 * and the IC loop, then either toggles the loop or runs the magnetic cards in one blocking call.
 * The steps and the loop are built on the same run state, and the start number itself lives in the
 * loop, so both media work on one value. Cards from the loop and from the magnetic runs are kept
 * in separate lists until TakeCards() joins them.
 */
#include "cards/init/CardInitScreenModel.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/ports/IPosClientPicker.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardLookups.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/Sleeper.h"
#include "platform/cards/IMagneticCardReader.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace cards {
namespace {

// Keys further apart than this belong to different swipes; a gap of exactly 150 ms still continues
// the same one.
constexpr std::int64_t kSwipeGapMs = 150;
// Bounds the magnitude of both the money paid and the money deposited; exactly 1000000 is still
// accepted.
constexpr double kMaxInitAmount = 1000000;
constexpr int kHeadOffice = 99;

std::string ScreenTrim(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

bool SwipeChar(char c)
{
    // The semicolon is let in because NumberEnter splits the swipe there.
    return (c >= '0' && c <= '9') || c == ';' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool NumberBoxChar(char c)
{
    // Backspace must pass, or a typed number could not be corrected.
    return c == '\b' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

//! The amount of a box ("#,###.##" shown), or nothing when it does not read.
std::optional<double> Amount(const std::string &text)
{
    std::string plain;
    // Thousands separators are dropped before parsing, so "1,234.5" is read as 1234.5.
    for (const char c : ScreenTrim(text))
        if (c != ',')
            plain.push_back(c);
    // An empty box counts as zero, not as an input error.
    if (plain.empty())
        return 0.0;
    char *end = nullptr;
    const double value = std::strtod(plain.c_str(), &end);
    // The whole text has to be consumed: "12a" stops at "a" and gives nothing, and so do
    // infinities and NaN.
    if (!end || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

bool CardInitDepositAllowed(bool depositRight, int branchNum, bool tenantSwitch, bool rdcTenant, bool rdcBranch)
{
    // The right is needed in every case. With it, branch 5 of a tenant without the switch still
    // passes when both RDC flags are true, but not with only one of them.
    if (!depositRight)
        return false;
    return branchNum == kHeadOffice || tenantSwitch || (rdcTenant && rdcBranch);
}

CardInitScreenParts CardInitScreenParts::Filled() const
{
    // Works on a copy, so the caller's parts stay as they were and values already set win over the
    // till's.
    CardInitScreenParts p = *this;
    params::ISessionState &session = params::Session();
    params::TCachedLists *lists = session.CachedLists();
    const std::string book = session.BookCode();
    if (p.PaymentTypes.empty())
        p.PaymentTypes = BuildCardInitPaymentTypes();
    // Only the dialog shows accounts, so the touch screen's list is left empty.
    if (p.Accounts.empty() && p.Variant == CardInitVariant::Dialog && lists) {
        params::TRecordView<model::TAccountBank> view = lists->GetBranchAccountBanks();
        for (const model::TAccountBank *a : view)
            p.Accounts.push_back({a->AccountBankName, a->AccountBankNum, a->AccountBankCashFlag});
    }
    if (p.CardTypes.empty())
        if (const auto types = params::GetCardTypes())
            for (int i = 0; i < types->Count(); ++i) {
                // A type is offered only when it is enabled, may be issued at the till and applies
                // to this branch.
                const model::TCardType *type = types->GetItems(i);
                if (type && type->CardTypeEnabled && type->EnablePosDeliverCard
                    && params::IsCardTypeAppliedToBranch(type->CardTypeCode))
                    p.CardTypes.push_back({type->CardTypeCode, type->CardTypeName});
            }
    // The optional tells "not given" from an explicit false, which is kept as it is.
    if (!p.DepositOffered) {
        const std::shared_ptr<model::TBranch> branch = lists ? lists->GetCurrentBranch() : nullptr;
        p.DepositOffered = CardInitDepositAllowed(
            session.HasPrivilege("消费卡存款", "查询"), session.BranchNum(),
            session.TenantLists().Contains(config::tenantlist::CardInitDeposit, book),
            session.TenantLists().Contains(config::tenantlist::CardInitRdcDeposit, book), branch && branch->BranchRDC);
    }
    if (!p.DepositMoneyEditable)
        p.DepositMoneyEditable = session.HasPrivilege("修改存款金额", "查询");
    if (!p.SelectPosClient)
        p.SelectPosClient = [] {
            // The picker is looked up at each call, not when the parts are filled; without one the
            // result is null, which ChooseClient treats as no choice.
            IPosClientPicker *picker = PosClientPicker();
            return picker ? picker->SelectPosClient() : nullptr;
        };
    const auto parameter = params::GetCardParameter();
    if (parameter) {
        // The card parameter can switch these two flags on but never off: a true given by the
        // caller stays true.
        p.IdEqualNeedTip = p.IdEqualNeedTip || parameter->IDEqualIONumNeedTip;
        p.Steps.DeliverTimeNeedDeposit = p.Steps.DeliverTimeNeedDeposit || parameter->DeliverTimeNeedDeposit;
    }
    // The prompt is handed down before the steps fill their own gaps, so they see the screen's
    // prompt.
    if (!p.Steps.Prompt)
        p.Steps.Prompt = p.Prompt;
    p.Steps = p.Steps.Filled();
    return p;
}

// The initialisers depend on the member order in the class: the medium, the run state, the steps
// and LoopParts() all read m_parts, and the steps and the loop both take m_state. Moving a member
// in the header changes the order in which they are built.
CardInitScreenModel::CardInitScreenModel(CardInitScreenParts parts, bool icMedium)
    : m_parts(std::move(parts))
    , m_ic(m_parts.Variant == CardInitVariant::Touch ? icMedium : m_parts.IcCardEnabled)
    , m_state(m_parts.Steps.PosClient)
    , m_steps(m_parts.Steps, m_state)
    , m_loop(LoopParts(), m_state)
{
    m_depositOffered = m_parts.DepositOffered.value_or(false);
    m_depositMoneyEditable = m_parts.DepositMoneyEditable.value_or(false);
    if (!m_parts.PaymentTypes.empty())
        m_paymentType = 0;
    if (!m_parts.CardTypes.empty())
        m_cardType = 0;
    // The first cash account is preselected; without one the index stays at -1 and no account
    // number is passed on.
    for (std::size_t i = 0; i < m_parts.Accounts.size(); ++i)
        if (m_parts.Accounts[i].Cash) {
            m_account = static_cast<int>(i);
            break;
        }
    if (platform::IMagneticCardReader *reader = m_parts.Reader) {
        // Every data or error event ends by emptying the reader's input and enabling data events
        // again, so the next swipe starts clean.
        const auto rearm = [reader] {
            reader->ClearInput();
            reader->SetDataEventEnabled(true);
        };
        reader->SetEvents(
            [this, reader, rearm] {
                ReaderData(reader->Track1Data(), reader->Track2Data(), m_endFocused);
                rearm();
            },
            [this, rearm] {
                ReaderError();
                rearm();
            });
        reader->SetDataEventEnabled(true);
    }
}

CardInitScreenModel::~CardInitScreenModel()
{
    // The reader is shared and its handlers capture this object, so they must be removed before
    // the model goes away.
    if (m_parts.Reader) {
        m_parts.Reader->SetEvents({}, {});
        m_parts.Reader->SetDataEventEnabled(false);
    }
}

IcInitLoopParts CardInitScreenModel::LoopParts()
{
    // the lambdas run on the loop's ticks, when the whole model is built
    IcInitLoopParts loop;
    loop.Prompt = m_parts.Prompt;
    loop.Scheduler = m_parts.Scheduler;
    loop.CardService = m_parts.Steps.CardService;
    loop.EncryptInsteadOfCheck = m_parts.Variant == CardInitVariant::Touch && m_parts.IcCardsByNumber;
    loop.IdEqualNeedTip = m_parts.IdEqualNeedTip;
    loop.Create = [this](const std::string &serial) {
        // A touch screen on a till without the IC switch stores the card as magnetic, with the
        // printed number as its physical number. For printed "1001" and serial "98765" that gives
        // "1001", while the dialog gives "98765".
        const bool icStorage = m_parts.Variant == CardInitVariant::Dialog || m_parts.IcCardEnabled;
        const std::string printed = ScreenTrim(m_loop.PrintedNum);
        auto card = m_steps.NewCardUser(printed, icStorage ? serial : printed, icStorage ? "IC卡" : "磁条卡");
        return m_steps.Create(*card, InitMedium::IcCard);
    };
    loop.Write = [this](model::TCardUser &card) { return m_steps.WriteIcCard(card); };
    loop.DepositDue = [this] { return m_steps.DepositDue(); };
    loop.Deposit = [this](model::TCardUser &card, bool switched) {
        return m_steps.Deposit(card, InitMedium::IcCard, switched).Failure;
    };
    return loop;
}


void CardInitScreenModel::SetIcMedium(bool ic)
{
    if (m_parts.Variant != CardInitVariant::Touch || ic == m_ic)
        return;
    // The running loop is stopped before the medium changes, because once it is magnetic OK no
    // longer reaches StartPause and could not pause it.
    if (m_loop.Running())
        m_loop.Stop();
    m_ic = ic;
}

std::string CardInitScreenModel::OkCaption() const
{
    return m_ic ? m_loop.Caption() : "确定(F2)";
}

std::size_t CardInitScreenModel::PrintedNumMaxLength() const
{
    return m_parts.Variant == CardInitVariant::Dialog && m_parts.IcCardEnabled ? 16 : kMaxPrintedNumLength;
}

void CardInitScreenModel::ChooseCardType()
{
    std::vector<std::string> names;
    for (const InitCardType &type : m_parts.CardTypes)
        names.push_back(type.Name);
    // The names are in the same order as CardTypes, so the chosen position is the index; a
    // cancelled list keeps the earlier choice.
    if (const std::optional<std::size_t> chosen = m_parts.Prompt->selectCombo(names))
        m_cardType = static_cast<int>(*chosen);
}

std::string CardInitScreenModel::CardTypeName() const
{
    // An index out of range, such as the initial -1, gives an empty name, which CommonChecks and
    // the loop take as no type chosen.
    return m_cardType >= 0 && m_cardType < static_cast<int>(m_parts.CardTypes.size())
               ? m_parts.CardTypes[static_cast<std::size_t>(m_cardType)].Name
               : std::string();
}

void CardInitScreenModel::EnterPrintedNum()
{
    if (SwipeOnly())
        return;
    if (const auto typed = m_parts.Prompt->inputCode("请输入表面卡号：", PrintedNum(), false)) {
        SetPrintedNum(*typed);
        // The end number follows the start number, so typing only the start leaves both equal and
        // Ok() initialises a single card.
        if (EndShown())
            EndPrintedNum = *typed;
    }
}

void CardInitScreenModel::EnterEndPrintedNum()
{
    if (SwipeOnly())
        return;
    if (const auto typed = m_parts.Prompt->inputCode("请输入结束表面卡号：", EndPrintedNum, false))
        EndPrintedNum = *typed;
}

void CardInitScreenModel::EnterSkipText()
{
    if (!SkipOn)
        return;
    if (const auto typed = m_parts.Prompt->inputCode("请输入需跳过的号码(多个号码逗号隔开)", SkipText, true))
        SkipText = *typed;
}

void CardInitScreenModel::SetDeliver(bool on)
{
    // The switch cannot be turned on while the deposit is not offered.
    m_deliver = on && m_depositOffered;
    // Forgotten on every change, on or off, so a sign-bill deposit needs its client chosen again.
    m_client.reset();
}

void CardInitScreenModel::SetDepositCashText(const std::string &text)
{
    m_depositCash = text;
    if (m_parts.Variant == CardInitVariant::Dialog) {
        // Takes the first account whose cash flag agrees with the payment type: "现金" picks the
        // first cash account, any other type the first non-cash one. When none agrees the
        // selection stays.
        const bool cash = PaymentType() == "现金";
        for (std::size_t i = 0; i < m_parts.Accounts.size(); ++i)
            if (m_parts.Accounts[i].Cash == cash) {
                m_account = static_cast<int>(i);
                break;
            }
    }
    // Without the right to edit it, the deposit money always mirrors the money paid.
    if (!m_depositMoneyEditable)
        m_depositMoney = text;
}

std::string CardInitScreenModel::PaymentType() const
{
    return m_paymentType >= 0 && m_paymentType < static_cast<int>(m_parts.PaymentTypes.size())
               ? m_parts.PaymentTypes[static_cast<std::size_t>(m_paymentType)]
               : std::string();
}

void CardInitScreenModel::SelectPaymentType(const std::string &name)
{
    for (std::size_t i = 0; i < m_parts.PaymentTypes.size(); ++i)
        if (m_parts.PaymentTypes[i] == name)
            m_paymentType = static_cast<int>(i);
}

void CardInitScreenModel::ChooseClient()
{
    // A null result keeps the client chosen before.
    if (auto client = m_parts.SelectPosClient())
        m_client = std::move(client);
}

bool CardInitScreenModel::NumberKey(bool endBox, char key, std::int64_t ms)
{
    (void)endBox;
    if (!SwipeOnly())
        return NumberBoxChar(key);
    // In swipe-only mode no key reaches the box; the characters gather in m_swipe. With keys at
    // 1000, 1010 and 1300 ms the third comes 290 ms after the second, so the first two are dropped
    // and a new swipe begins. Other characters are ignored and do not move the time of the last
    // key.
    if (SwipeChar(key)) {
        if (ms - m_swipeAt > kSwipeGapMs)
            m_swipe.clear();
        m_swipe.push_back(key);
        m_swipeAt = ms;
    }
    return false;
}

void CardInitScreenModel::NumberEnter(bool endBox)
{
    if (SwipeOnly()) {
        // Three characters or fewer are taken as stray keys and thrown away.
        if (m_swipe.size() > 3) {
            // A swipe "A77;1001" sets the hidden number to "A77" and the printed number to "1001".
            // Without a semicolon the whole text is the number and the hidden one is left alone;
            // the end box never changes the hidden number.
            const std::size_t split = m_swipe.find(';');
            std::string number = split == std::string::npos ? m_swipe : m_swipe.substr(split + 1);
            if (split != std::string::npos && !endBox)
                m_hidden = m_swipe.substr(0, split);
            number = ScreenTrim(number);
            if (endBox)
                EndPrintedNum = number;
            else
                SetPrintedNum(number);
        }
        m_swipe.clear();
    }
    // From the start box the focus goes to the end box when there is one, otherwise straight to
    // the card type.
    m_focus = endBox || !EndShown() ? "CmbCardtype" : "edtEndPrintNum";
}

void CardInitScreenModel::ReaderData(const std::string &track1, const std::string &track2, bool endBoxFocused)
{
    // The end of a range needs only its printed number from track 2; track 1, the physical number,
    // is kept for the start card alone.
    if (endBoxFocused) {
        EndPrintedNum = ScreenTrim(track2);
        return;
    }
    SetPrintedNum(ScreenTrim(track2));
    m_hidden = ScreenTrim(track1);
}

void CardInitScreenModel::ReaderError()
{
    m_parts.Prompt->systemBox("提示", "读取失败，请重新刷卡！", core::SystemIcon::Information);
}

void CardInitScreenModel::ClearFocus()
{
    // Both are cleared because Focus() falls back to the loop's field when the screen's own is
    // empty.
    m_focus.clear();
    m_loop.ClearFocus();
}

bool CardInitScreenModel::CommonChecks()
{
    if (CardTypeName().empty()) {
        m_parts.Prompt->tip("请选择消费卡类型。");
        m_focus = "CmbCardtype";
        return false;
    }
    // Without issuing, the client and the amounts are not looked at, so unreadable text there does
    // not block the run.
    if (!m_deliver)
        return true;
    if (PaymentType() == "签单" && !m_client) {
        m_parts.Prompt->tip("签单请先选择客户！");
        return false;
    }
    const std::optional<double> cash = Amount(m_depositCash);
    if (!cash || std::fabs(*cash) > kMaxInitAmount) {
        m_parts.Prompt->tip("付款金额输入不合法，请重新输入！");
        m_focus = "edtDepositCash";
        return false;
    }
    const std::optional<double> money = Amount(m_depositMoney);
    if (!money || std::fabs(*money) > kMaxInitAmount) {
        m_parts.Prompt->tip("存款金额输入不合法，请重新输入！");
        m_focus = "edtDepositMoney";
        return false;
    }
    return true;
}

std::optional<SkipList> CardInitScreenModel::ActiveSkip() const
{
    // A ticked switch with blank text counts as no skip list.
    if (!SkipOn || ScreenTrim(SkipText).empty())
        return std::nullopt;
    return ParseSkipList(SkipText, SkipContains);
}

void CardInitScreenModel::SyncInput()
{
    // Built afresh and assigned as a whole, so nothing from an earlier run lingers. The steps work
    // from this snapshot; later edits to the controls count only after the next Ok() or Jump().
    CardInitInput input;
    if (m_cardType >= 0 && m_cardType < static_cast<int>(m_parts.CardTypes.size())) {
        input.CardType = m_parts.CardTypes[static_cast<std::size_t>(m_cardType)].Code;
        input.CardTypeName = m_parts.CardTypes[static_cast<std::size_t>(m_cardType)].Name;
    }
    input.Tips = Memo;
    input.Issue = m_deliver;
    // An unreadable amount becomes 0 here; this can happen when issuing is off or on the way from
    // Jump(), where CommonChecks has not vetted the amounts.
    input.DepositMoney = Amount(m_depositMoney).value_or(0);
    input.DepositCash = Amount(m_depositCash).value_or(0);
    input.PaymentType = PaymentType();
    if (m_client)
        input.ClientFid = m_client->ClientFid;
    if (m_parts.Variant == CardInitVariant::Dialog) {
        if (m_account >= 0 && m_account < static_cast<int>(m_parts.Accounts.size()))
            input.AccountBankNum = m_parts.Accounts[static_cast<std::size_t>(m_account)].Num;
        if (m_ic) {
            input.HolderName = HolderName;
            input.HolderPhone = HolderPhone;
        }
        input.UploadIcDeposit = true;
    }
    m_steps.Input = input;
    m_loop.CardTypeChosen = !input.CardTypeName.empty();
    // the touch screen's skip controls belong to the IC loop only
    m_loop.Skip = m_parts.Variant == CardInitVariant::Dialog || m_ic ? ActiveSkip() : std::nullopt;
}

void CardInitScreenModel::Ok()
{
    m_focus.clear();
    // Pausing a running IC loop goes through the same checks, as both start and pause come this
    // way.
    if (!CommonChecks())
        return;
    SyncInput();
    m_state.Drawer.Start();
    if (m_ic) {
        m_loop.StartPause();
        return;
    }
    const std::string printed = ScreenTrim(PrintedNum());
    if (printed.empty()) {
        m_parts.Prompt->tip("请输入消费卡表面号。");
        m_focus = "edtPrintedNum";
        return;
    }
    if (PrintedNum().size() > kMaxPrintedNumLength) {
        m_parts.Prompt->tip("表面卡号不能超过20位。");
        return;
    }
    const std::string end = ScreenTrim(EndPrintedNum);
    // A range is run only when the end number is given and differs from the start.
    if (!end.empty() && end != printed)
        RunRange();
    else
        RunSingle();
}

void CardInitScreenModel::RunRange()
{
    const std::string start = ScreenTrim(PrintedNum());
    const MagneticRange range = CheckMagneticRange(start, ScreenTrim(EndPrintedNum));
    if (!range.Error.empty()) {
        m_parts.Prompt->systemBox("提示", range.Error, core::SystemIcon::Information);
        return;
    }
    const std::optional<SkipList> skip = m_parts.Variant == CardInitVariant::Dialog ? ActiveSkip() : std::nullopt;
    const std::vector<std::string> numbers = MagneticRangeNumbers(range, skip ? &*skip : nullptr);
    std::unique_ptr<core::IProgress> progress = m_parts.Prompt->progress("开始初始化", 100);
    // With start 1 and end 11 there are 10 steps, so the bar shows 0 at the first card and 100 at
    // the eleventh. Only created cards move it; failed and skipped numbers do not.
    const long long steps = range.End - range.Start;
    int created = 0;
    for (const std::string &number : numbers) {
        if (progress)
            progress->set(steps > 0 ? static_cast<int>(created * 100LL / steps) : 0, "正在初始化卡号：" + number);
        std::unique_ptr<model::TCardUser> card;
        try {
            card = m_steps.Create(*m_steps.NewCardUser(number, number, "磁条卡"), InitMedium::MagneticRange);
        } catch (const std::exception &e) {
            // One refused number does not end the range: the cashier sees the reason and the next
            // number is tried.
            m_parts.Prompt->tip("卡号：" + number + " 初始化消费卡失败！\r\n" + CentreFailureText(e));
            continue;
        }
        ++created;
        if (m_parts.Sleeper)
            m_parts.Sleeper->Sleep(std::chrono::seconds(1));
        // The reference stays valid after the move, since only the owning pointer goes into the
        // list, not the card.
        const model::TCardUser &kept = *card;
        m_cards.push_back(std::move(card));
        // When the deposit asks to end the run, the screen stays open with the remaining numbers
        // untouched; the cards created so far are kept.
        if (m_steps.DepositDue() && m_steps.Deposit(kept, InitMedium::MagneticRange, false).EndRun) {
            if (progress)
                progress->close();
            return;
        }
    }
    if (progress)
        progress->close();
    Close(1);
}

void CardInitScreenModel::RunSingle()
{
    const std::string printed = ScreenTrim(PrintedNum());
    // The physical number is the hidden one from the swipe; a card without one uses its printed
    // number for both.
    const std::string physical = m_hidden.empty() ? printed : m_hidden;
    if (m_parts.IdEqualNeedTip && physical == printed
        && !m_parts.Prompt->confirm(core::Format("卡号[%s]表面卡号和物理卡号一致，是否继续？", printed))) {
        // On refusal both numbers are emptied, so the next card starts without the hidden number
        // of this one.
        SetPrintedNum("");
        m_hidden.clear();
        m_focus = "edtPrintedNum";
        return;
    }
    std::unique_ptr<model::TCardUser> card;
    try {
        card = m_steps.Create(*m_steps.NewCardUser(printed, physical, "磁条卡"), InitMedium::SingleMagnetic);
    } catch (const std::exception &e) {
        m_parts.Prompt->tip("初始化消费卡失败！\r\n" + CentreFailureText(e));
        return;
    }
    const model::TCardUser &kept = *card;
    m_cards.push_back(std::move(card));
    if (m_steps.DepositDue()) {
        const InitDepositResult deposit = m_steps.Deposit(kept, InitMedium::SingleMagnetic, false);
        // The card already exists at this point and stays in the list; only the success message is
        // left out, and the deposit's result decides whether the screen closes.
        if (!deposit.Saved) {
            if (deposit.CloseDialog)
                Close(1);
            return;
        }
    }
    m_parts.Prompt->message(core::Format("表面卡号为[%s]的[%s]初始化成功", printed, CardTypeName()));
    Close(1);
}

void CardInitScreenModel::Jump()
{
    if (!m_ic)
        return;
    // The loop needs the current skip list before it looks for the next number; the deposit checks
    // are not needed for this.
    SyncInput();
    m_loop.Jump();
}

void CardInitScreenModel::Decrypt()
{
    if (m_parts.Variant != CardInitVariant::Touch || !m_parts.IcCardsByNumber)
        return;
    try {
        std::unique_ptr<platform::ISmartCardService> reader = m_parts.Steps.CardService();
        // The card is read first so that the question can name its printed number; declining
        // leaves the card as it is.
        const platform::TCenterData centre = reader->ReadCenterData();
        if (!m_parts.Prompt->confirm(core::Format("确定要解密会员卡[%s]", centre.PrintedNum)))
            return;
        reader->DecryptCard();
        m_parts.Prompt->message("解密成功");
    } catch (const std::exception &e) {
        const std::string text = e.what();
        core::LogWarn("会员卡解密失败：" + text);
        // The kind of failure is recognised only by this phrase in the exception text, so the
        // advice depends on the wording matching exactly.
        m_parts.Prompt->message(text.find("当前放置的卡片无效") != std::string::npos
                                    ? "解密失败，可能会员卡未加密"
                                    : "卡片读取失败，请检查卡片是否放置正确。");
    }
}

void CardInitScreenModel::Cancel()
{
    Close(2);
}

void CardInitScreenModel::Close(int result)
{
    // A loop left running would go on initialising cards on its timer after the screen has its
    // result.
    if (m_loop.Running())
        m_loop.Stop();
    m_result = result;
}

std::vector<std::unique_ptr<model::TCardUser>> CardInitScreenModel::TakeCards()
{
    // The loop's cards come first, then those of the magnetic runs, whichever were made earlier.
    std::vector<std::unique_ptr<model::TCardUser>> cards = m_loop.TakeCards();
    for (auto &card : m_cards)
        cards.push_back(std::move(card));
    // Moving leaves null pointers behind; without the clear, CardCount() would still count them
    // and a second call would hand them out.
    m_cards.clear();
    return cards;
}

} // namespace cards
