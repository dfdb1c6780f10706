// The card issue screen ("前台发卡") without its widgets: a member card issued at the till and,
// in the same step, its first deposit. The card is an IC card on the reader, a magnetic card
// known by its number, or an electronic card of a phone or a QR code.
//
// The opening (ShowCardDeliverForm) identifies the card before the screen shows; a card that
// turns out to be electronic reopens it for that card, as a loop, never by recursion. The
// confirm action issues the card at the member centre first (a lost reply is read back), then
// writes the IC card, then runs the deposit on the deposit executor. From the register record on
// the issue is kept in the card journal, so that a till stopped half-way never issues twice.
#pragma once

#include "cards/deposit/CardDepositModel.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/money/MoneyJournal.h"
#include "platform/cards/ISmartCardService.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/prompt/IScheduler.h"

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace params {
class TMoneyJournal;
}

namespace cards {

class CardDeliverModel;

namespace delivertexts {
inline constexpr const char *kAccountFailed = "获取顾客账户信息失败，请重新扫描，如再次失败，请联系管理员处理！";
inline constexpr const char *kRegisterFailed = "获取顾客注册信息失败，请重新扫描！";
inline constexpr const char *kBalanceAboveZero = "卡内余额[大于]0，请重新初始化";
inline constexpr const char *kNoMember = "无法识别会员信息！";
inline constexpr const char *kSwapped = "发卡过程中不允许更换卡片！";
inline constexpr const char *kWriteFailed = "数据库发卡成功，但卡片写入失败，点击确定后重新写卡";
inline constexpr const char *kWriteSwapped = "写卡过程中不允许更换卡片！";
inline constexpr const char *kOriRequired = "使用[老会员转卡]必须存在原会员卡信息！";
inline constexpr const char *kDepositUnfinished = "发卡成功，但卡存款操作未完成！";
inline constexpr const char *kBindAsk = "是否进行储值卡绑定?";
//! The journal's note on an IC card's issue that waits for the card on the reader.
inline constexpr const char *kIssueWaitsForCard = "发卡待补写卡片，请将该卡放上读卡器";
//! A manager found it not issued: it waits for the centre's own read of the card.
inline constexpr const char *kIssueFoundNotIssued = "已按[资金未发生]核实，待会员中心可查询确认未发卡后关闭";
//! An issue whose reply was lost and whose read-back cannot tell: the phone and the till's number.
inline constexpr const char *kIssueUnknown =
    "发卡结果未知：手机号[%s]的发卡单[%s]会员中心未确认是否已发卡，系统将自动核实，请勿重复发卡！";
//! The key pressed again for a phone whose earlier issue the centre holds.
inline constexpr const char *kEarlierIssueDone = "手机号[%s]的发卡单[%s]已在会员中心发卡成功，请勿重复发卡！";
//! A failed issue: what failed, in the till's words.
inline constexpr const char *kIssueFailed = "错误信息[%s], 发卡数据库保存失败，请重新发卡！";
inline constexpr const char *kIssueNoAnswer = "会员中心未返回发卡结果";
inline constexpr const char *kIssueNotReached = "会员中心连接失败";
} // namespace delivertexts

//! The journal kind of a card issue.
inline constexpr const char *kIssueJournalKind = "issue";

//! "磁条卡" when the reader setting `CardDeliver` of ICCardConfig.xml is on, else "IC卡".
std::string GetIssueCardMediumType(bool cardDeliver);

//! A member text of the electronic-card dialogs read into the card user to issue.
struct DeliverMemberText
{
    //! Empty when the text was read; else the message.
    std::string Error;
    std::unique_ptr<model::TCardUser> Card;
    //! The text carried a WeChat open id.
    bool QrIdentified = false;
};

//! "phone,name,yyyymmdd,open id[,kind]": field 4 (when given) must have at least 10 characters;
//! kind "ALIPAY" makes field 4 an Alipay number, "PHONE" a card known by its phone only.
DeliverMemberText ParseDeliverMemberText(const std::string &text, core::TDateTime now, const std::string &bookCode);

//! The read-back of an issue by what its request carried: the cards of its phone and a card's
//! issue records (each may raise; an empty one: that read is not made).
struct IssueReadBack
{
    std::function<std::unique_ptr<model::TCardUserArray>(const std::string &phone)> FindCardsByPhone;
    std::function<std::unique_ptr<model::TCardUserRegisterArray>(int cardUserNum)> FindCardUserRegisters;
};

//! The card the centre made for the issue request `sent` under the till's own number `issueNo`
//! (the number its issue record carried), looked for among the cards of the request's phone
//! (only the card of the request's card number, when it had one): held when one of them is issued
//! and its issue records hold that number (`found` the card), not held when the centre answered
//! and none does, cannot tell when a read failed or cannot be made (`why` says which).
services::EHeld IssuedCardOf(const model::TCardUser &sent, const std::string &issueNo, const IssueReadBack &reads,
                             std::unique_ptr<model::TCardUser> &found, std::string &why);

//! What follows an issue the centre made (and, for an IC card, the card written): the coupons
//! of the opening-card actions and, unless the card counts as issued only at its first deposit,
//! the till's issue log. Either may raise.
struct IssueFollowUps
{
    std::function<void(const model::TCardUser &card)> SendOpenCardMarketTickets;
    std::function<void(const model::TCardUser &card)> WriteCardUserLog;
    //! The issue sent to the centre again under its number (an issue the till recorded on a
    //! person's word that the centre answers it never made); empty: left for a person.
    std::function<std::unique_ptr<model::TCustomerDTO>(const model::TCardUser &card,
                                                       const model::TCardUserRegister &issue)>
        IssueAgain;
};

//! What the issue screen works with.
struct CardDeliverParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The automatic read of continuous issue and the keypad's re-enable.
    core::IScheduler *Scheduler = nullptr;
    //! Null: no journal.
    const params::TMoneyJournal *Journal = nullptr;
    //! The reader's card service; empty: no IC cards.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The medium of a call without one.
    std::string DefaultMedium;

    // --- finding the card --------------------------------------------------------------------
    //! The electronic-card dialogs: true with the member text and its kind (0 QR, 1 phone, 2 number).
    std::function<bool(std::string &text, int &kind)> InputOnlineCard;
    std::function<bool(std::string &text, int &kind)> InputCrmOnlineCard;
    //! The card of a printed number (may raise with the reason).
    std::function<std::unique_ptr<model::TCardUser>(const std::string &printedNum, const std::string &physicalNum)>
        ReadCardUserByPrintedNum;
    //! The typed card number of "读卡": printed and physical number; false when cancelled.
    std::function<bool(std::string &printedNum, std::string &physicalNum)> InputCardNo;
    //! The till's IC deposits not yet uploaded.
    std::function<double()> SumUnSynchDeposit;
    //! The member of a phone (null: none; may raise).
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &phone)> ReadMemberByPhone;

    // --- the member centre ---------------------------------------------------------------------
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    std::function<std::unique_ptr<model::TCustomerDTO>(const model::TCardUser &card,
                                                       const model::TCardUserRegister &issue)>
        DeliverCard;
    std::function<std::unique_ptr<model::TCustomerDTO>(const model::TCardUser &card)> RegisterMember;
    //! The read-back of a lost issue reply (null: none).
    std::function<std::unique_ptr<model::TCardUser>(const std::string &printedNum, const std::string &physicalNum)>
        FindCardUser;
    //! The read-back of an issue by its phone and the till's number, after a lost reply and at
    //! the login.
    IssueReadBack IssueReads;
    //! The till's own number of an issue, sent as its issue record's number; empty: made of the
    //! branch, the machine and the clock.
    std::function<std::string()> NextIssueNo;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMemberByCardUserNum;
    //! True when the centre switched the card's storage.
    std::function<bool(int cardUserNum, const std::string &storage, const std::string &operatorName)>
        ChangeCardStorage;
    std::function<void(const std::string &customerId, bool enable)> SetCoinWallet;
    //! The activation message of an electronic card with an open id (may raise; only logged).
    std::function<void(const model::TCardUser &card)> ActivateCard;
    //! What follows the issue (opening-card coupons, the issue log).
    std::function<void(const model::TCardUser &card)> SendOpenCardMarketTickets;
    std::function<void(const model::TCardUser &card)> WriteCardUserLog;
    IssueFollowUps FollowUps() const { return {SendOpenCardMarketTickets, WriteCardUserLog, DeliverCard}; }
    //! The SMS check of a phone (a fresh code per call).
    std::function<bool(const std::string &phone)> SmsCheck;
    //! The card passwords after the issue.
    std::function<void(const model::TCardUser &card)> SetCardUserPassword;
    std::function<void()> SetIcCardPassword;
    //! "是否进行储值卡绑定?" answered yes.
    std::function<void(const model::TCustomerDTO &member, const model::TCardUser &card)> BindCustomerCard;
    std::function<std::optional<std::string>()> SelectSeller;
    //! The former system's card of a printed number (null: none; may raise).
    std::function<std::unique_ptr<model::TOriCardUser>(const std::string &printedNum)> ReadOriCardUser;
    std::function<void(const std::string &name, const std::string &phone, const std::string &sex,
                       core::TDateTime birth)>
        ShowMemberOnCustomerScreen;
    std::function<void()> ClearMemberOnCustomerScreen;
    std::function<void(const std::string &printedNum, const std::string &phone, int cardUserNum, double present,
                       double balance)>
        ShowCardOnCustomerScreen;
    //! The sent SMS codes and the card parameter's switches are the member centre's; these are the
    //! deposit's parts (the same channels, journal and receipt as the deposit screen).
    CardDepositParts Deposit;

    //! Shows the prepared screen and answers its modal result (1 OK, 2 cancel).
    std::function<int(CardDeliverModel &model)> RunScreen;
};

//! The issue screen's entry: 1 when a card was issued and the screen closed with OK, else 2.
int ShowCardDeliverForm(const std::string &medium,
                        const std::string &cardText,
                        bool registerOnly,
                        bool memberLookUp,
                        const CardDeliverParts &parts);

//! The follow-ups of the issue `entry` keeps, for the card issued: each sent once, marked in the
//! entry's details as it goes (written when a journal is given); a failure is logged and
//! answered (one text per failure, "" when all went), and the issue stands.
std::string RunIssueFollowUps(params::TMoneyEntry &entry, const params::TMoneyJournal *journal,
                              const model::TCardUser &card, const IssueFollowUps &steps);

//! Keeps the issue's seller with its entry (the issue sent again under its number carries it).
void KeepIssueSeller(params::TMoneyEntry &entry, const std::string &seller);

//! The login's resolve of an issue a stopped till left. An IC card's waits for the card's next
//! read, which writes it (the card must be on the reader) and then sends what follows the
//! issue. A card without a chip has nothing left at the till but what follows the issue: when
//! the centre holds the card issued, the follow-ups not yet sent go now (a failure is named with
//! the issue, which stands) and the issue is completed; when it never issued it, the entry is
//! done. No money moved with it (the first deposit is an entry of its own). Kept open while the
//! centre cannot be read.
//! A card the centre numbers at its issue (an electronic card: the request had no card number) is
//! read back by its phone and the till's number (`reads`), the entry's number.
params::TMoneyResolution ResolveIssueEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                           const std::function<std::unique_ptr<model::TCardUser>(int)> &readCardUser,
                                           const IssueFollowUps &followUps = {}, const IssueReadBack &reads = {});

//! The amount keyboard: eleven keys; key 10 ("CE") clears the paid amount.
namespace deliverkey {
inline constexpr int Clear = 10;
inline constexpr int Count = 11;
} // namespace deliverkey

class CardDeliverModel
{
public:
    //! The screen of an identified card: the IC card read, or the card user of a magnetic or
    //! electronic card.
    CardDeliverModel(const CardDeliverParts &parts,
                     std::string medium,
                     std::optional<platform::TCardData> cardData,
                     std::unique_ptr<model::TCardUser> cardUser);
    ~CardDeliverModel();

    void SetMemberFound(bool found) { m_memberFound = found; }
    void SetQrIdentified(bool qr) { m_qrIdentified = qr; }
    void SetRegisterOnly(bool on) { m_registerOnly = on; }
    void SetCardNumberEntered(bool on) { m_cardNumberEntered = on; }
    //! The opening of the shown screen.
    void Show();

    // --- what the screen shows ---------------------------------------------------------------
    const std::string &Medium() const { return m_medium; }
    const std::string &PrintedNum() const { return m_printedNum; }
    const std::string &CardTypeName() const { return m_cardTypeName; }
    const std::string &InitTime() const { return m_initTime; }
    int CardType() const { return m_cardType; }
    bool QrIdentified() const { return m_qrIdentified; }
    bool RegisterOnly() const { return m_registerOnly; }
    bool MemberFound() const { return m_memberFound; }
    bool DepositShown() const { return m_depositEnabled; }
    const std::vector<std::string> &PaymentTypes() const { return m_paymentTypes; }
    std::string PaymentType() const;
    void SelectPaymentType(const std::string &name);
    const std::vector<std::string> &Accounts() const { return m_accountNames; }
    int SelectedAccount() const { return m_account; }
    const std::vector<std::string> &Branches() const { return m_branchNames; }
    bool BranchShown() const { return m_branchShown; }
    bool BranchEditable() const { return m_branchEditable; }
    void SelectBranch(int index);
    //! "存款门店" at the head office: another branch chosen from the list.
    void ChooseBranch();
    int SelectedBranch() const { return m_branch; }
    bool KeypadEnabled() const { return m_keypadEnabled; }
    //! The amount keys ("tchKeyCash"): hidden for the tenants that hide them, and while an old
    //! card's balance holds the deposit amount.
    bool KeypadShown() const { return m_keypadShown; }
    //! "edtDepositMoney" takes input and follows the presents' computation.
    bool CreditedEnabled() const { return m_creditedEnabled; }
    //! "btnDepositMoney": with the right to change the credited amount, unless an old card's
    //! balance holds it.
    bool DepositMoneyButtonShown() const { return m_depositMoneyButtonShown; }
    bool AmountsEnabled() const { return m_amountsEnabled; }
    bool CreditedEditable() const { return m_creditedEditable; }
    bool DeliverEnabled() const { return m_deliverEnabled; }
    bool ContinueShown() const { return m_continueShown; }
    bool Continuous() const { return m_continuous; }
    bool SetPassword() const { return m_setPassword; }
    bool SetPasswordShown() const { return m_setPasswordShown; }
    bool ChangeShown() const { return m_changeShown; }
    bool ChangeChecked() const { return m_change; }
    void SetChangeChecked(bool on) { m_change = on; }
    void SetSetPassword(bool on) { m_setPassword = on; }
    //! "chkCard": the birth date, sex and ID of the last card stay for the next card of a
    //! continuous issue (shown with IC cards, enabled once continuous issue is on).
    bool KeepCardInfo() const { return m_keepCardInfo; }
    bool KeepCardInfoShown() const { return m_keepCardInfoShown; }
    bool KeepCardInfoEnabled() const { return m_keepCardInfoEnabled; }
    void SetKeepCardInfo(bool on) { m_keepCardInfo = on && m_keepCardInfoEnabled; }
    bool SellerShown() const { return m_sellerShown; }
    bool ClientShown() const { return PaymentType() == "签单"; }
    bool PhoneEnabled() const { return m_phoneEnabled; }
    bool MemberFieldsEnabled() const { return m_memberFieldsEnabled; }
    bool DeadlineEnabled() const { return m_deadlineEnabled; }
    bool AutoReading() const { return m_autoReading; }
    //! An electronic card may take another card type ("btnCardType").
    bool CardTypeShown() const { return m_cardTypeShown; }
    //! The enabled card types deliverable at this branch, offered for an electronic card.
    void ChooseCardType();
    bool ReadTimerRunning() const { return m_readTimer; }
    const std::string &PresentCode() const { return m_presentCode; }
    std::string KeyLabel(int index) const;

    // --- the member fields -----------------------------------------------------------------------
    std::string UserName;
    std::string Phone;
    core::TDateTime Birth;
    std::string IdType = "身份证";
    std::string IdNum;
    core::TDateTime Deadline;
    std::string Address;
    std::string Firm;
    std::string Info;
    std::string Coupon;
    bool Male() const { return m_male; }
    void ChooseSex(bool male);
    //! The name, phone or birth changed: echoed on the customer screen.
    void MemberChanged();

    // --- the amounts -------------------------------------------------------------------------
    const std::string &PaymentText() const { return m_paymentText; }
    const std::string &CreditedText() const { return m_creditedText; }
    double Payment() const;
    double Credited() const;
    //! A change of the paid amount: recomputed while the credited amount is enabled.
    void SetPaymentText(const std::string &text);
    //! The credited amount typed (no recomputation).
    void SetCreditedText(const std::string &text);
    void KeyClick(int index);
    const std::string &Seller() const { return m_seller; }
    void SetSeller(std::string seller) { m_seller = std::move(seller); }
    void ChooseSeller();
    //! The charge client of "签单" ("bedtClient").
    void ChooseClient();
    //! A "..." button's touch input for its field ("btnName", "btnPhone", "btnCard", "btnAddress",
    //! "btnCompany", "btnInfo", "btnString", "btn1", "btnBirthDate", "btnValidDate", "btnPay",
    //! "btnDepositMoney"); the field keeps its value on cancel.
    void EnterField(const std::string &button);
    //! The keypad's re-enable one second after the seller choice.
    bool EnableTimerRunning() const { return m_enableTimer; }

    // --- actions -----------------------------------------------------------------------------
    //! "读卡": another card for continuous issue.
    void ReadCard();
    //! The automatic read of continuous IC issue (every 3000 ms).
    void ReadCardTick();
    void SetContinuous();
    //! F2: issues the card and runs its deposit.
    void Deliver();
    void Cancel() { m_result = 2; }
    //! 0 while the screen stays open, 1 OK, 2 cancel.
    int Result() const { return m_result; }
    void Close();

    // --- the former system's card ----------------------------------------------------------------
    void ToggleTransfer();
    bool TransferOpen() const { return m_transferOpen; }
    void SetOriNumber(const std::string &number) { m_oriNumber = number; }
    const std::string &OriNumber() const { return m_oriNumber; }
    //! "正在查询" while the former system is asked; a card found holds the transfer on.
    void QueryOriCard();
    //! "actOri" (F1, "btnOri").
    bool OriToggleEnabled() const { return m_oriToggleEnabled; }
    //! "btnQuery": off while a query runs.
    bool QueryEnabled() const { return !m_querying; }
    //! "fsBalance" and "fsPoint": the old card's balance and points ("#,##0.00").
    const std::string &OriBalanceText() const { return m_oriBalanceText; }
    const std::string &OriPointText() const { return m_oriPointText; }
    void FillOriCardUser(const model::TOriCardUser *card);
    const model::TOriCardUser *OriCardUser() const { return m_oriCard.get(); }

    // --- what the checks and the issue keep ------------------------------------------------------
    const std::string &CustomerId() const { return m_customerId; }
    const std::string &CustomerLevel() const { return m_customerLevel; }
    double SystemAmount() const { return m_systemAmount; }
    const model::TCardUser *CardUser() const { return m_cardUser.get(); }
    const platform::TCardData *CardData() const { return m_cardData ? &*m_cardData : nullptr; }
    const model::TCustomerDTO *IssuedMember() const { return m_issuedMember.get(); }
    //! The focused field's name.
    const std::string &Focus() const { return m_focus; }
    //! The field whose text the last issue refused (empty: none): the screen selects its text, so
    //! that what the cashier types or swipes next replaces it.
    const std::string &RefusedField() const { return m_refusedField; }
    void SetClient(std::unique_ptr<model::TPosClient> client) { m_client = std::move(client); }
    const model::TPosClient *Client() const { return m_client.get(); }

    //! The checks before anything is written; false with the message shown.
    bool CheckDeliverInput();

private:
    void ShowCardInfo();
    void ShowMemberOnCustomerScreen();
    void FillPaymentTypes();
    void FillAccounts();
    void FillBranches();
    void PaymentTypeChanged();
    void Recompute(const char *before, const char *found, const char *none);
    int DepositCount() const;
    bool StoreReadCard(const platform::TCardData &card);
    bool CheckIssueCoupons();
    bool CheckStoredValueCoupon();
    bool RunDeliver();
    bool VerifyAtCentre(std::unique_ptr<model::TCardUser> &card);
    void CompleteCardUser(model::TCardUser &card);
    //! Done: issued (or found issued by the read-back); refused: nothing was issued, the cashier
    //! was told; unknown: the read-back cannot tell, the entry stays open and the cashier was told.
    services::EPeerOutcome Issue(model::TCardUser &card, const model::TCardUserRegister &issue);
    //! An open issue of the same phone whose card the centre numbers is settled first: false
    //! (the cashier told) while it cannot be settled or when its card was issued.
    bool SettleEarlierIssue(const model::TCardUser &card);
    std::string NextIssueNo() const;
    bool WriteIcCard(model::TCardUser &card);
    bool Register(model::TCardUser &card);
    int RunIssueDeposit(double &shownMoney);
    void AfterDeposit(int outcome, double depositMoney);
    void ShowResult(double depositMoney, bool deposited);
    bool DepositChecks(bool &stop);
    bool PhoneAndSmsChecks();
    bool LimitChecks();
    bool ClientChecks();
    //! A list's closing click must not land on the keypad: it takes clicks again a second later.
    void ReenableKeypad(bool wasEnabled);
    //! The amount keys unless the tenant hides them.
    bool KeypadShownByTenant() const;
    //! Holds the deposit amount to an old card's balance (its field, "..." and the amount keys),
    //! or gives it back to the cashier.
    void LockDeposit(bool locked);

    CardDeliverParts m_parts;
    std::string m_medium;
    std::optional<platform::TCardData> m_cardData;
    std::unique_ptr<model::TCardUser> m_cardUser;
    std::unique_ptr<model::TCustomerDTO> m_issuedMember;
    std::unique_ptr<model::TCardUser> m_issuedCard;
    std::unique_ptr<model::TPosClient> m_client;
    std::unique_ptr<model::TOriCardUser> m_oriCard;
    //! The stored-value coupon checked before the issue, written off with its deposit.
    std::unique_ptr<model::TTicketSendDetail> m_issueCoupon;
    std::string m_couponCode;
    std::optional<params::TMoneyEntry> m_entry;
    std::string m_oriNumber;
    std::string m_printedNum;
    std::string m_cardTypeName;
    std::string m_initTime;
    int m_cardType = 0;
    bool m_male = true;
    bool m_memberFound = false;
    bool m_qrIdentified = false;
    bool m_registerOnly = false;
    bool m_cardNumberEntered = false;
    bool m_delivering = false;
    bool m_amountsReady = true;
    bool m_autoReading = false;
    bool m_readTimer = false;
    bool m_enableTimer = false;
    bool m_depositEnabled = true;
    bool m_keypadEnabled = true;
    bool m_keypadShown = true;
    bool m_amountsEnabled = true;
    bool m_creditedEditable = false;
    //! The credited amount takes the presents' computation (off with a pre-deposit or without
    //! the deposit right).
    bool m_creditedEnabled = true;
    bool m_deliverEnabled = true;
    bool m_continueShown = true;
    bool m_continuous = false;
    bool m_setPassword = false;
    bool m_setPasswordShown = false;
    bool m_change = true;
    bool m_changeShown = false;
    bool m_keepCardInfo = false;
    bool m_keepCardInfoShown = false;
    bool m_keepCardInfoEnabled = false;
    bool m_sellerShown = true;
    bool m_phoneEnabled = true;
    bool m_memberFieldsEnabled = true;
    bool m_deadlineEnabled = true;
    bool m_branchShown = false;
    bool m_cardTypeShown = false;
    bool m_branchEditable = false;
    bool m_transferOpen = false;
    bool m_oriToggleEnabled = true;
    bool m_querying = false;
    //! The deposit amount is the old card's balance (its tenant locks it).
    bool m_depositLocked = false;
    bool m_depositMoneyButtonShown = true;
    std::string m_oriBalanceText = "0.00";
    std::string m_oriPointText = "0.00";
    std::string m_presentCode;
    std::string m_customerId;
    std::string m_customerLevel;
    double m_systemAmount = 0;
    std::vector<std::string> m_paymentTypes;
    int m_paymentType = -1;
    std::shared_ptr<const void> m_keepAccounts;
    std::vector<const model::TAccountBank *> m_accounts;
    std::vector<std::string> m_accountNames;
    int m_account = -1;
    std::shared_ptr<const void> m_keepBranches;
    std::vector<const model::TBranch *> m_branches;
    std::vector<std::string> m_branchNames;
    int m_branch = -1;
    std::string m_seller;
    std::string m_paymentText = "0";
    std::string m_creditedText = "0";
    std::string m_focus;
    std::string m_refusedField;
    int m_result = 0;
    //! Timers hold it weakly: a tick after the screen closed does nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    core::IScheduler::TimerId m_readTimerId = 0;
};

} // namespace cards
