// The paid membership screen ("付费会员") without its widgets: the member and the expiry of
// their level, the paid levels with their periods and prices, the tender and the seller, and the
// purchase (F2): checked at the member centre before any money is taken, paid (in cash, by card
// or online), booked at the member centre, kept as a local log, printed, with the drawer opened.
//
// Money taken is never taken twice: the purchase keeps its log number and, once paid, its pay
// number in the card journal; a booking that fails after the payment is retried with the
// centre's read-back and then left pending, and a further F2 books that same purchase again
// without a new payment. The journal's resolver books what a closed screen left behind.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"
#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/sales.h"
#include "params/members/CardOpResolvers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace platform {
class ISleeper;
class ISmartCardService;
} // namespace platform
namespace platform::display {
class ICustomerScreenOperations;
} // namespace platform::display
namespace params {
class TMoneyJournal;
struct TMoneyEntry;
enum class TMoneyResolution;
} // namespace params
namespace services::rpc {
class IMemberRpcService;
}

namespace cards {

class ICardDrawer;
class ICardOnlinePayments;

//! The journal kind of a paid-membership purchase.
inline constexpr const char *kPaidMemberJournalKind = "paidMember";
inline constexpr const char *kPaidMemberOperation = "付费会员";

//! One period a paid level is sold for.
struct PaidPeriod
{
    std::int64_t CategoryId = 0;
    std::string Kind;
    int Days = 0;
    int RealPrice = 0; //!< fen
    int RenewalPrice = 0;
    int RepurchasePrice = 0;
    std::string PriceType;
    std::string State;
};

struct PaidLevel
{
    std::int64_t Id = 0;
    std::string Name;
    int Rank = 0;
    bool NeedPay = false;
    int PurchaseChannel = 0;
    std::vector<PaidPeriod> Periods;
};

//! A period of the member centre's level detail; a level with its periods.
PaidPeriod PaidPeriodOf(const model::TCustomerLevelDetail &detail);
PaidLevel PaidLevelOf(const model::TCustomerLevel &level);

//! The money of a period in yuan: the real price, or the renewal ("RENEWAL") or repurchase
//! ("REPURCHASE") price when that is above 0.
double PeriodMoney(const PaidPeriod &period);
//! The level's new expiry: the old one plus the days while it lies ahead, else today plus them.
core::TDateTime NewExpiry(core::TDateTime oldExpiry, int days, core::TDateTime now);

//! The till facts a purchase is written with.
struct PaidMemberTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string Bizday;
    int ShiftNum = 0;
    std::string UserName;
    std::string MachineId;
    //! The aggregated payment books online-paid member sales to the central account (99).
    bool CentreAccountForOnline = false;
    //! The tenant's rank-11 rule (IsTenantPaidMemberLevel).
    bool Rank11Rule = false;
};

//! The member of the IC card on the reader: true with the member (and its card's printed
//! number), false with `stop` when the card was refused, false alone when none could be read.
using IcMemberReader = std::function<bool(std::unique_ptr<model::TCustomerDTO> &member, std::string &printedNum,
                                          bool &stop)>;

struct PaidMembershipParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The 3-second pauses between the booking's tries.
    platform::ISleeper *Sleeper = nullptr;
    //! Null: no journal (a pending purchase then lives only as long as the screen).
    const params::TMoneyJournal *Journal = nullptr;
    ICardDrawer *Drawer = nullptr;
    //! Null: online tenders are refused.
    ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<void(const std::function<bool()> &done)> RunUntil;
    //! Null: no second screen. Its order display is emptied after an online payment's wait, its
    //! payment prompt hidden when the screen closes.
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    std::function<std::unique_ptr<services::rpc::IMemberRpcService>()> MemberCentre;
    PaidMemberTill Till;

    //! The tenant's member levels (every one; the screen keeps the paid ones).
    std::function<std::vector<PaidLevel>()> Levels;
    //! The member's current level by its id (the offline VIP level's customer level); none when
    //! unknown.
    std::function<std::optional<PaidLevel>(std::int64_t levelId)> CurrentLevel;
    //! The tenders, in their order, online ones shown as "线上结算"; the default selected.
    std::vector<std::string> Tenders;
    std::string DefaultTender;
    std::function<bool(const std::string &tender)> IsOnlineTender;
    std::function<int(const std::string &tender)> AccountBankNum;
    //! The next log number of the business day.
    std::function<std::string(const std::string &bizday)> NextLogKey;
    std::function<void(const model::TVipCardUserLog &log)> SaveLog;
    std::function<void(const model::TVipCardUserLog &log)> PrintReceipt;
    //! The pseudo order of the online payment (its number becomes the pay number).
    std::function<std::unique_ptr<model::TPosOrder>(const model::TVipCardUserLog &log, const std::string &payCode,
                                                    const std::string &bankReference)>
        BuildPayOrder;
    std::function<void(const std::string &memo, const std::string &orderNo, double money)> WritePayAdjustLog;
    std::function<std::optional<std::string>()> SelectSeller;
    //! The refund list of the member (F5): true when a purchase was refunded.
    std::function<bool(const model::TCustomerDTO &member)> ShowRefunds;
    //! Refuses while the till is offline (with its own message).
    std::function<bool()> CheckOnline;

    // --- the opening --------------------------------------------------------------------------
    IcMemberReader ReadIcMember;
    std::function<bool(std::unique_ptr<model::TCustomerDTO> &member, std::string &printedNum)> InputMember;
    //! Shows the prepared screen and answers its modal result (1 OK, 2 cancel).
    std::function<int(class PaidMembershipModel &model)> RunScreen;
};

//! What the member read from the IC card on the reader needs.
struct PaidMemberIcParts
{
    core::IPrompt *Prompt = nullptr;
    //! The reader's card service; empty or raising: no card can be read.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadMemcacheCardUser;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The state check of the centre's card user (state 3, not locked, the tip confirmed).
    std::function<bool(std::unique_ptr<model::TCardUser> card)> CloudCheckCardUserState;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMember;
    //! The paid membership needs both; the times-card sale takes any member of the card.
    bool RequirePhoneAndLevel = true;
};

//! The ReadIcMember of the screen's parts: an issued card (state 2) through the centre's cached
//! card user and its state check, a card switched to an electronic card (state 8) through the
//! centre's card user, whose printed number must be the card's; any other state is refused.
bool ReadPaidMemberFromIcCard(const PaidMemberIcParts &parts, std::unique_ptr<model::TCustomerDTO> &member,
                              std::string &printedNum, bool &stop);

//! The screen's entry: 1 when a purchase was booked (or a refund made), 2 otherwise.
int ShowPaidMembershipForm(const std::string &medium, const PaidMembershipParts &parts);

class PaidMembershipModel
{
public:
    enum class Outcome { Stay, Ok, Cancel };

    PaidMembershipModel(const PaidMembershipParts &parts, std::unique_ptr<model::TCustomerDTO> member,
                        std::string printedNum);
    ~PaidMembershipModel();

    //! The opening of the shown screen: levels, tenders, member facts and the current level.
    void Show();

    // --- what the screen shows ----------------------------------------------------------------
    const model::TCustomerDTO &Member() const { return *m_member; }
    const std::string &PrintedNum() const { return m_printedNum; }
    //! "yyyy-mm-dd", or "永久有效" for a member whose level never expires.
    std::string OldExpiryText() const;
    core::TDateTime NewExpiryDate() const { return m_newExpiry; }
    const std::vector<PaidLevel> &Levels() const { return m_levels; }
    int SelectedLevel() const { return m_level; }
    //! The current level's name when it is not on sale (shown as the box's text only).
    const std::string &LevelText() const { return m_levelText; }
    const std::vector<PaidPeriod> &Periods() const { return m_periods; }
    int SelectedPeriod() const { return m_period; }
    const std::vector<std::string> &Tenders() const { return m_tenders; }
    int SelectedTender() const { return m_tender; }
    std::string Tender() const;
    double Money() const { return m_money; }
    const std::string &Seller() const { return m_seller; }
    bool Busy() const { return m_busy; }
    //! A paid purchase whose booking is still open: F2 books it, it is never paid again.
    bool PendingBooking() const { return m_pending != nullptr; }

    // --- the cashier's changes -------------------------------------------------------------------
    void SelectLevel(int index);
    void SelectPeriod(int index);
    void SelectTender(int index);
    void ChooseSeller();

    //! F2.
    Outcome Deliver();
    //! F5: the member's refunds; Ok when one was made.
    Outcome ShowRefunds();
    //! Closing the screen.
    void Close();

    struct Pending;

private:
    bool Check();
    bool Number(model::TVipCardUserLog &log);
    //! `calling` runs once the pay number is drawn, before the payment starts; `unknown` tells
    //! a payment whose outcome was never learnt.
    //! The fee paid online: done, refused (nothing taken, the cashier told) or unknown.
    services::TPeerOutcome PayOnline(Pending &pending, const std::function<void()> &calling);
    bool Book(Pending &pending);
    void Finish(Pending &pending);
    bool IsRenewal() const;

    PaidMembershipParts m_parts;
    std::unique_ptr<model::TCustomerDTO> m_member;
    std::string m_printedNum;
    core::TDateTime m_oldExpiry;
    core::TDateTime m_newExpiry;
    std::vector<PaidLevel> m_levels;
    int m_level = -1;
    std::string m_levelText;
    std::int64_t m_currentLevelId = 0;
    int m_currentRank = 0;
    bool m_memberRank11 = false;
    std::vector<PaidPeriod> m_periods;
    int m_period = -1;
    std::vector<std::string> m_tenders;
    int m_tender = -1;
    double m_money = 0;
    std::string m_seller;
    bool m_busy = false;
    std::unique_ptr<Pending> m_pending;
};

//! Books a journal entry of a paid purchase that a closed screen left: the centre's record read
//! back by its log number, else the purchase sent again, then the local log; Done once both
//! hold, Pending while the centre cannot be reached. An entry whose online fee was never learnt
//! is first read back through `readBackPayment` (none: it stays open).
params::TMoneyResolution ResolvePaidMemberEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                  services::rpc::IMemberRpcService &centre,
                                                  const std::function<void(const model::TVipCardUserLog &log)> &saveLog,
                                                  const params::TPaymentReadBack &readBackPayment = {});

} // namespace cards
