// The opening of the card deposit screen: the card found and checked before the screen shows.
#include "cards/deposit/CardDepositModel.h"

#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/DepositGiftChoice.h"
#include "cards/deposit/IcTotalsRepair.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "cards/ports/ICardDrawer.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardRemote.h"
#include "params/members/CardScreens.h"
#include "params/members/DepositPresents.h"
#include "params/members/MemberReads.h"
#include "params/rights/CardUserLogs.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/SingleInstance.h"
#include "platform/Sleeper.h"
#include "platform/display/CustomerScreen.h"
#include "platform/cards/CardCodecs.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/posorder.h"

#include <cctype>

namespace cards {
namespace {

constexpr const char *kDepositOperation = "会员卡存款";
constexpr const char *kReadFailed = "读卡失败，请检查卡片是否放置正确！";

// Filled puts this in when the given parts name no drawer, so the Drawer pointer is set either way
// and a deposit leaves only a warning in the log.
class LoggingDrawer final : public ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { core::LogWarn("未配置钱箱，存款不打开钱箱"); }
};

// Clone returns its result as a base pointer, so ownership is released, cast back to the deposit
// type and taken up again at once. The cast holds because the clone has the same type as its
// source. The senders in Filled use it to hand on a changeable copy while the caller's deposit
// stays const.
std::unique_ptr<model::TCardDeposit> Copy(const model::TCardDeposit &deposit)
{
    return std::unique_ptr<model::TCardDeposit>(static_cast<model::TCardDeposit *>(deposit.Clone().release()));
}

//! One opening: the screen shown, or the card to open it for instead.
struct Opening
{
    // Compared with the card read from the server, and only when CardUserNum is set.
    std::string PrintedNum;
    // 0 means no card is known yet, and the magnetic path then asks the operator for one.
    int CardUserNum = 0;
    // Empty takes DefaultMedium; the electronic medium is handled on the magnetic path.
    std::string Medium;
};

// Runs one turn of the opening. Each step gives either a final result or nullopt with `next`
// filled, and ShowCardDepositForm loops on the latter. `next` means something only when nullopt
// comes back.
class Opener
{
public:
    explicit Opener(const CardDepositParts &parts)
        : p(parts)
        , prompt(*parts.Prompt)
    {}

    //! The screen's result, or nothing with `next` set to the card to open instead.
    std::optional<int> Open(const Opening &call, Opening &next);

private:
    std::optional<int> OpenMagnetic(const Opening &call, Opening &next);
    std::optional<int> OpenIc(Opening &next);
    int Screen(std::string medium, std::optional<platform::TCardData> card, std::unique_ptr<model::TCardUser> user,
               int cardUserNum);
    // A refusal gives the same 2 as a cancelled input, so the caller cannot tell them apart by the
    // result; the reason is only in the message shown.
    int Refuse(const std::string &text)
    {
        prompt.message(text);
        return 2;
    }

    // Held by reference: the parts must outlive the opener.
    const CardDepositParts &p;
    // Bound in the constructor from parts.Prompt, which Filled does not supply, so the caller must
    // set it.
    core::IPrompt &prompt;
};

// Takes the card data and card user over and moves them into the model. The number comes as its
// own argument because `user` may be null on the IC path, and the lock and the member read still
// need it.
int Opener::Screen(std::string medium, std::optional<platform::TCardData> card, std::unique_ptr<model::TCardUser> user,
                   int cardUserNum)
{
    // one deposit screen per card across the till's processes and windows: two deposits on
    // one card at once would both start from the same balance
    const platform::SingleInstance lock(p.LockDir, DepositScreenLockName(params::Session().BookCode(), cardUserNum));
    // The lock object lives until this method returns, which covers the whole run of the screen.
    // Moving it into a narrower scope would let a second window in while the first is still open.
    if (!lock.IsFirst())
        return Refuse("当前会员卡正在其他窗口存款，请稍候再试！");
    std::unique_ptr<model::TCustomerDTO> member;
    try {
        member = p.ReadMember(cardUserNum);
    } catch (const std::exception &e) {
        // The member is optional here: a failed read is logged and the screen opens with a null
        // member.
        core::LogError(std::string("读取会员失败：") + e.what());
    }
    CardDepositModel model(p, std::move(medium), std::move(card), std::move(user), std::move(member));
    model.Show();
    // With no RunScreen given, the model is still built and shown, but the result is 2.
    return p.RunScreen ? p.RunScreen(model) : 2;
}

// Finds the card user by number or by operator input, then checks state, branch, deposit support
// and card type in that order; the first failure ends the opening.
std::optional<int> Opener::OpenMagnetic(const Opening &call, Opening &next)
{
    std::unique_ptr<model::TCardUser> card;
    std::string message;
    // A known number skips the input. An electronic card found by OpenIc comes back this way, with
    // its number and printed number already in `call`.
    if (call.CardUserNum != 0) {
        try {
            card = p.ReadCardUser(call.CardUserNum);
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return 2;
        }
        // When the card is null the printed number check is not run, `message` stays empty and the
        // general text is shown. Otherwise the check's own message is preferred.
        if (!card || !params::CheckCardPrintedNum(card.get(), call.PrintedNum, message, prompt))
            return Refuse(message.empty() ? "当前消费卡用户不存在，请确认是否为合法消费卡用户！" : message);
    } else if (!p.InputCardUser(card, kDepositOperation) || !card) {
        // Input cancelled, or ended without a card: no message is added here.
        return 2;
    }
    if (!params::CheckCardUserState(card.get(), "存款", message))
        return Refuse(message);
    if (!params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType))
        return Refuse("当前消费卡不允许在本店使用！");
    if (!params::IsCardTypeSupportDeposit(card->CardUserCardType))
        return Refuse("当前会员卡不支持储值！");
    if (!params::IsCardTypeEnabled(card->CardUserCardType))
        return Refuse("当前会员卡类型未启用！");
    // A card stored as IC cannot go on with server data alone. If the last input medium was 3, the
    // screen is reopened for the IC medium with number 0, and OpenIc then reads the card itself.
    // For other values the operator has to read the card again.
    if (card->CardUserStorage == kMediumIc) {
        if (p.LastMemberInputMedium() == 3) {
            next = Opening{"", 0, kMediumIc};
            return std::nullopt;
        }
        return Refuse("当前会员卡为IC卡， 请重新读取卡消费处理！");
    }
    // Taken before the call: the order in which arguments are evaluated is not fixed, so reading
    // the number beside std::move(card) could go through an emptied pointer.
    const int num = card->CardUserNum;
    return Screen(kMediumMagnetic, std::nullopt, std::move(card), num);
}

// Reads the card in the reader, settles what is pending on it, then checks it against the local
// card user, the cached one and the cloud. Stops, reopenings and errors leave from inside the try;
// only a card that passed everything reaches Screen.
std::optional<int> Opener::OpenIc(Opening &next)
{
    // Declared outside the try because Screen needs both after it.
    platform::TCardData card;
    std::unique_ptr<model::TCardUser> cached;
    try {
        // An unset CardService and one that returns null end alike: the throw below lands in this
        // method's own catch and shows the read failure text.
        auto reader = p.CardService ? p.CardService() : nullptr;
        if (!reader)
            throw platform::ECardServiceError("读卡器未配置");
        std::int32_t state = 0;
        if (!reader->IsIssuedCard(state)) {
            // Of the cards not reported as issued, only those in the ECard state go on, to be
            // resolved into an electronic card; the others are refused with the name of their
            // state.
            if (state != platform::cardstate::ECard)
                return Refuse(core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(state)));
            const IcReadResolution switched = ResolveReadIcCard(reader->ReadCardData(false), p.IcSteps, p.IcParts);
            if (switched.What != IcReadResolution::Next::ReopenElectronic)
                return 2;
            // The resolved numbers go into the next turn, which opens the card by number without
            // the reader.
            next = Opening{switched.PrintedNum, switched.CardUserNum, kMediumElectronic};
            return std::nullopt;
        }
        card = reader->ReadCardData(false);
        // a deposit this card still lacks is written first, and the card read as it now is
        if (const std::optional<IcReadResolution> pending = WritePendingDeposits(card, p.IcParts)) {
            // An empty optional skips this block. Stop ends the opening, and any other outcome
            // means the data read before may be stale, hence the second read.
            if (pending->What == IcReadResolution::Next::Stop)
                return 2;
            card = reader->ReadCardData(false);
        }
        // Type, branch and book are judged from what the card itself holds, before the card user
        // is loaded.
        const int type = card.CenterData.CardType;
        if (!params::IsCardTypeSupportDeposit(type))
            return Refuse("当前会员卡不支持储值！");
        if (!params::IsCardTypeEnabled(type))
            return Refuse("当前会员卡类型未启用！");
        if (!params::IsCardUsableInBranch(card.IssueData.BranchNum, type))
            return Refuse("当前消费卡不允许在本店使用！");
        if (!core::IsSameSystemBook(std::to_string(card.CenterData.BookCode), params::Session().BookCode()))
            return Refuse(core::Format("会员卡号[%s]为非本帐套发售的卡号，不允许使用！", card.CenterData.PrintedNum));
        // The serial number is passed as decimal text, the same form the deposit checks use for
        // the physical number.
        std::unique_ptr<model::TCardUser> user = p.LoadCardUser(card.CenterData.CardUserNum, card.CenterData.PrintedNum,
                                                                std::to_string(card.SerialNo));
        if (!user)
            return Refuse("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        // 3 is the only state code that may take a deposit; the deposit checks test the same code
        // again.
        if (params::CardUserStateCode(*user) != 3)
            return Refuse(core::Format("当前消费卡状态为[%s]，不能存款！", params::CardUserStateName(*user)));
        if (user->CardUserLocked)
            return Refuse(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", user->CardUserPrintedNum));
        // Filled in before the cloud check, the resolving step and the screen, which all receive
        // this card data.
        if (card.CenterData.PrintedNum.empty()) {
            std::string printed;
            if (!GetCardPrintedNum(card.CenterData, printed, p.IcParts))
                return 2;
            card.CenterData.PrintedNum = printed;
        }
        try {
            cached = p.ReadMemcacheCardUser(card.CenterData.CardUserNum);
        } catch (const std::exception &e) {
            // A failed cache read is not final: `cached` stays null, and the EnableIcOnline test
            // below decides whether that matters.
            core::LogError(std::string("读取缓存会员卡失败：") + e.what());
        }
        // The check takes ownership of what it is given, while `cached` is still needed for the
        // screen, so it gets a clone, or null when nothing was cached.
        std::unique_ptr<model::TCardUser> checked = cached ? model::CloneOf(*cached) : nullptr;
        if (!p.CloudCheckCardUser(std::move(checked), platform::IcCardDataOf(card)))
            return 2;
        // Without online IC handling a missing cached user is accepted, and the screen then opens
        // with a null card user.
        if (p.IcSteps.EnableIcOnline && !cached)
            return Refuse("当前会员卡不存在！");
        const IcReadResolution resolved = ResolveReadIcCard(card, p.IcSteps, p.IcParts);
        if (resolved.What == IcReadResolution::Next::Stop)
            return 2;
        if (resolved.What == IcReadResolution::Next::ReopenElectronic) {
            next = Opening{resolved.PrintedNum, resolved.CardUserNum, kMediumElectronic};
            return std::nullopt;
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("存款读卡失败：") + e.what());
        // Covers reader errors and exceptions from the lookups alike. Screen is called after the
        // try, so an error there is not reported as a failed card read.
        return Refuse(kReadFailed);
    }
    const int num = card.CenterData.CardUserNum;
    // The user handed on is the cached one, not the locally loaded `user`, which served the checks
    // only.
    return Screen(kMediumIc, card, std::move(cached), num);
}

// Tests the connection rule first, then picks the path by medium.
std::optional<int> Opener::Open(const Opening &call, Opening &next)
{
    params::ISessionState &session = params::Session();
    // The online rule applies only if the cached lists and the branch parameter are both there;
    // when either is missing, the opening goes on.
    if (params::TCachedLists *lists = session.CachedLists())
        if (const auto branch = lists->GetBranchCardParam(); branch && branch->DepositNeedOnline && !session.IsOnline())
            return Refuse("当前网络不通畅，请在联机情况下存款！");
    // Electronic cards have no chip to read, so they take the magnetic path by card number.
    std::string medium = call.Medium == kMediumElectronic ? std::string(kMediumMagnetic) : call.Medium;
    if (medium.empty())
        medium = p.DefaultMedium;
    if (medium == kMediumMagnetic)
        return OpenMagnetic(call, next);
    if (medium == kMediumIc)
        return OpenIc(next);
    // Any other medium ends without a message.
    return 2;
}

} // namespace

// Builds the name that ties a lock to one card of one book. For example, book "A-01/b" and card
// user 45 give "CardDeposit-A01b-45".
std::string DepositScreenLockName(const std::string &bookCode, int cardUserNum)
{
    // the book code comes from the till's settings: only its letters and digits name a file
    std::string book;
    // The cast matters: isalnum is undefined for negative values, which bytes of non-ASCII text
    // can be where char is signed.
    for (const char c : bookCode)
        if (std::isalnum(static_cast<unsigned char>(c)))
            book += c;
    return "CardDeposit-" + book + "-" + std::to_string(cardUserNum);
}

// Magnetic when IC cards are off or the reader type is "0000"; every other reader type, an empty
// one included, gives IC.
std::string GetCardMediumType(bool icCardEnabled, const std::string &readerCardType)
{
    if (!icCardEnabled)
        return kMediumMagnetic;
    return readerCardType == "0000" ? kMediumMagnetic : kMediumIc;
}

// Returns a copy in which missing parts are replaced by the live ones, while parts already given
// are kept. The order matters further down, where later defaults capture or copy earlier ones.
CardDepositParts CardDepositParts::Filled() const
{
    CardDepositParts p = *this;
    // Static, because the returned parts hold plain pointers to these objects and outlive this
    // call.
    static core::SystemClock clock;
    static platform::RealSleeper sleeper;
    static LoggingDrawer noDrawer;
    static platform::display::TNoCustomerScreen noCustomerScreen;
    params::ISessionState &session = params::Session();
    if (!p.Clock)
        p.Clock = &clock;
    if (!p.Sleeper)
        p.Sleeper = &sleeper;
    if (!p.Drawer)
        p.Drawer = &noDrawer;
    if (!p.CustomerScreen)
        p.CustomerScreen = &noCustomerScreen;
    if (p.DefaultMedium.empty())
        p.DefaultMedium = kMediumMagnetic;
    if (p.MachineId.empty())
        p.MachineId = platform::MachineId();
    if (p.LockDir.empty())
        p.LockDir = platform::DefaultLockDir() / "till-card-deposit";
    if (!p.InputCardUser)
        p.InputCardUser = [](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            return params::CardScreens().InputCardUser(card, false, operation);
        };
    // Reads the session when called, not now, since the value is set by the card input that runs
    // later.
    if (!p.LastMemberInputMedium)
        p.LastMemberInputMedium = [] { return params::Session().Memos().Cards.LastMemberInputMedium(); };
    if (!p.ReadCardUser)
        p.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "卡存款"); };
    if (!p.ReadMemcacheCardUser)
        p.ReadMemcacheCardUser = [](int num) { return params::RemoteReadMemcacheCardUser(num); };
    if (!p.ReadMember)
        p.ReadMember = [](int num) { return params::ReadMemberByCardUserNum(num, "卡存款"); };
    if (!p.CloudCheckCardUser)
        p.CloudCheckCardUser = [prompt = p.Prompt](std::unique_ptr<model::TCardUser> card,
                                                   const platform::TIcCardData &onCard) {
            return params::CloudCheckCardUser(std::move(card), onCard, *prompt);
        };
    // The IC steps share the prompt, reader and journal of the screen unless they were given their
    // own.
    if (!p.IcParts.Prompt)
        p.IcParts.Prompt = p.Prompt;
    if (!p.IcParts.CardService)
        p.IcParts.CardService = p.CardService;
    if (!p.IcParts.Journal)
        p.IcParts.Journal = p.Journal;
    // The book code is captured by value here, so the function keeps the book of the moment the
    // parts were filled.
    if (!p.ReadOriCardUser)
        p.ReadOriCardUser = [book = session.BookCode()](const std::string &number) {
            return params::RemoteReadOriCardUser(book, number);
        };
    if (!p.TransferOriCardUser)
        p.TransferOriCardUser = [](const model::TOriCardUser &card) { params::RemoteTransferOriCardUser(card); };
    if (!p.NextDepositKey)
        p.NextDepositKey = [book = session.BookCode(), branch = session.BranchNum()](const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", book, branch,
                                                                         bizday);
        };
    if (!p.RemoteDeposit)
        p.RemoteDeposit = [](const model::TCardDeposit &deposit) {
            // The remote call gets a copy, so the deposit the caller holds is not altered by the
            // sending.
            auto sent = Copy(deposit);
            return params::RemoteCardDeposit(*sent);
        };
    if (!p.RemoteReadDeposit)
        p.RemoteReadDeposit = [book = session.BookCode()](const std::string &fid) {
            return params::RemoteReadCardDeposit(book, fid);
        };
    if (!p.SaveLocal)
        p.SaveLocal = [](const model::TCardDeposit &deposit) {
            auto stored = Copy(deposit);
            return localdb::CreateCardDepositService(false)->DepositCenter(stored.get());
        };
    if (!p.SaveTmpDeposit)
        p.SaveTmpDeposit = [](const model::TCardDeposit &deposit) {
            auto stored = Copy(deposit);
            (void)localdb::CreateCardDepositService(false)->SaveTmpDeposit(stored.get());
        };
    // The double argument is ignored: the prompt is called with 0.
    if (!p.InputAmount)
        p.InputAmount = [prompt = p.Prompt](const std::string &caption, double) {
            return prompt->inputDecimalNumber(0, caption);
        };
    if (!p.WritePayAdjustLog)
        p.WritePayAdjustLog = [](const std::string &memo, const std::string &orderNo, double money) {
            params::WriteRetailPosLog("支付结果调整", 0, "", money, memo, "", orderNo, 0, 0, 0);
        };
    if (!p.LoadCardUser)
        p.LoadCardUser = [](int num, const std::string &printed, const std::string &physical) {
            return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
        };
    // The prompt and the gift chooser are captured now, so a RunGiftChoice set on the parts
    // afterwards has no effect on this function.
    if (!p.GetOptionalDepositApply)
        p.GetOptionalDepositApply = [prompt = p.Prompt, run = p.RunGiftChoice](int cardType, int cardUserNum,
                                                                              const std::string &paymentType,
                                                                              double money,
                                                                              const std::string &customerId) {
            DepositGiftParts gifts;
            gifts.Prompt = prompt;
            gifts.RunChoice = run;
            return cards::GetOptionalDepositApply(cardType, cardUserNum, paymentType, money, customerId, gifts);
        };
    if (!p.ApplyOptionalDeposit)
        p.ApplyOptionalDeposit = [](model::TOptionalDepositApply &gift, const model::TCardDeposit &deposit) {
            params::RemoteApplyOptionalDeposit(gift, deposit);
        };
    if (!p.WriteIssueUserLog)
        p.WriteIssueUserLog = [](const model::TCardDeposit &deposit) { params::WriteCardDepositUserLog(deposit, "发卡"); };
    if (!p.WriteDepositChangeLog)
        p.WriteDepositChangeLog = [](const std::string &printed, const std::string &fid, double credited,
                                     double computed) {
            params::WriteDepositChangeLog("修改存款金额", printed, fid, credited, computed);
        };
    // Captures ReadCardUser, so this must stay below the line that fills it; moved above, the
    // repair could get an empty function.
    if (!p.Checks.RepairIcCardTotals)
        p.Checks.RepairIcCardTotals = [prompt = p.Prompt, reader = p.CardService,
                                       read = p.ReadCardUser](const platform::TCardData &card) {
            IcTotalsRepairParts repair;
            repair.Prompt = prompt;
            repair.CardService = reader;
            repair.ReadCardUser = read;
            (void)cards::RepairIcCardTotals(card, repair);
        };
    // The checks reuse the loader and clock filled above, so the screen and its checks work with
    // the same sources.
    if (!p.Checks.LoadCardUser)
        p.Checks.LoadCardUser = p.LoadCardUser;
    if (!p.Checks.Clock)
        p.Checks.Clock = p.Clock;
    return p;
}

// Shows the screen for one card, letting one opening at a time through in the session. The result
// is the screen's own, or 2 when it is refused, cancelled or already open.
int ShowCardDepositForm(const std::string &printedNum,
                        const std::string &physicalNum,
                        int cardUserNum,
                        const std::string &medium,
                        const CardDepositParts &given)
{
    (void)physicalNum;
    std::atomic<bool> &open = params::Session().Memos().Cards.DepositScreenOpen;
    bool closed = false;
    // The test and the setting are one atomic step, so of two simultaneous calls only one goes on.
    // This guards the session; the named lock in Screen guards the card across processes.
    if (!open.compare_exchange_strong(closed, true))
        return 2;
    // Created only after the flag was won, so a call turned away above does not clear the flag of
    // the one still running. The destructor clears it on every return and when an exception
    // unwinds.
    struct Close
    {
        std::atomic<bool> &flag;
        ~Close() { flag = false; }
    } close{open};
    // Must stay a local of this function, as the opener keeps a reference to it.
    const CardDepositParts parts = given.Filled();
    // deposits a stopped till left half done are settled before another is taken
    if (parts.Journal)
        (void)params::ResolvePendingMoneyOps(*parts.Journal);
    Opener opener(parts);
    Opening call{printedNum, cardUserNum, medium};
    // an electronic card reopens the screen for that card; a few turns at most
    for (int turn = 0; turn < 4; ++turn) {
        // A fresh value each turn, so nothing from an earlier card carries over.
        Opening next;
        if (const std::optional<int> result = opener.Open(call, next))
            return *result;
        // The longest usual way takes three turns: a magnetic opening finds an IC card, the IC
        // turn resolves it to an electronic card, and the third opens that card by number.
        call = next;
    }
    // Four turns without a result end like a cancelled opening.
    return 2;
}

} // namespace cards
