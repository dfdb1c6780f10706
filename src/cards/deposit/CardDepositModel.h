// The card deposit screen ("消费卡存款") without its widgets: the card, member and balances
// shown, the payment amount and the amount credited with the deposit presents, the payment
// type, accounts, seller, sign-bill client and deposit branch, the keypad, the transfer of a
// former-system card, and the deposit itself (CardDepositExecutor).
//
// The opening (ShowCardDepositForm) finds and checks the card before the screen shows; a card
// that turns out to be electronic reopens it for that card, as a loop, never by recursion.
#pragma once

#include "cards/common/StoredValueCoupon.h"
#include "cards/deposit/CardDepositExecutor.h"
#include "cards/deposit/DepositChecks.h"
#include "cards/iccard/IcCardRoutines.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/settings.h"
#include "platform/cards/ISmartCardService.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IDispatcher;
class IScheduler;
class IPrompt;
} // namespace core
namespace platform {
class ISleeper;
}
namespace params {
class TMoneyJournal;
}
namespace platform::display {
class ICustomerScreenOperations;
}

namespace cards {

class ICardDrawer;
class ICardOnlinePayments;
class ICardPaymentChannels;
class IPosClientPicker;
class IPlatformCouponEntry;
class CardDepositModel;
class DepositGiftModel;

//! What the deposit screen works with; empty members take the till's own.
struct CardDepositParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The waits between the central read-backs.
    platform::ISleeper *Sleeper = nullptr;
    //! Null: no journal.
    const params::TMoneyJournal *Journal = nullptr;
    //! The reader's card service; empty: the till reads no IC cards.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    ICardDrawer *Drawer = nullptr;
    //! Null: the terminals are not there (bank-card deposits are refused).
    ICardPaymentChannels *Channels = nullptr;
    //! Null: online payments are not there ("线上结算" is refused).
    ICardOnlinePayments *OnlinePayments = nullptr;
    //! The online payment's one-second ticks.
    core::IScheduler *Scheduler = nullptr;
    //! Hands the payment worker's answer to the screen's thread.
    core::IDispatcher *Dispatcher = nullptr;
    //! Lets the screen's events run until `done` holds, while an online payment is awaited.
    std::function<void(const std::function<bool()> &done)> RunUntil;
    //! The customer second screen, emptied once an online payment went through; null: none.
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    //! Null: no "签单".
    IPosClientPicker *ClientPicker = nullptr;
    //! The entry of coupons bought on outside platforms; null, or no redemption below: no
    //! "会员第三方券".
    IPlatformCouponEntry *CouponEntry = nullptr;
    //! Redeems the entered platform coupons for the numbered deposit (writes its memo and
    //! reference); false with `message` when a coupon was refused; may raise.
    std::function<bool(model::TTicketParamArray &coupons, model::TCardDeposit &deposit, std::string &message)>
        RedeemPlatformCoupons;
    //! PosConfig's bank integration ("MisAllinPay").
    bool MisAllinPayEnabled = false;
    std::string MisAllinPayType;
    //! The till's machine id on the deposits.
    std::string MachineId;
    //! Where the screen's per-card lock files lie (shared by the till's processes).
    std::filesystem::path LockDir;

    // --- finding the card ----------------------------------------------------------------------
    //! The medium of a call without one ("IC卡" or "磁条卡").
    std::string DefaultMedium;
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    std::function<int()> LastMemberInputMedium;
    //! The centre's card user (may raise).
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadMemcacheCardUser;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMember;
    //! The local card user of the card's numbers (null when none).
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
    std::function<bool(std::unique_ptr<model::TCardUser> card, const platform::TIcCardData &onCard)>
        CloudCheckCardUser;
    IcReadSteps IcSteps;
    IcCardParts IcParts;

    // --- the screen ------------------------------------------------------------------------------
    //! The keypad's money keys.
    std::array<int, 4> DepositValues{100, 200, 300, 500};
    std::function<std::optional<std::string>()> SelectSeller;
    //! The member query screen; empty: its key stays hidden.
    std::function<void(const std::string &medium)> ShowCustomerQueryForm;
    std::function<std::string(const std::string &key)> GetPosCache;
    std::function<void(const std::string &key, const std::string &value, int seconds)> SetPosCache;
    //! The former system's card user of a number (null: none; may raise).
    std::function<std::unique_ptr<model::TOriCardUser>(const std::string &number)> ReadOriCardUser;

    //! The member's unused coupons at the centre (may raise); with the choice below it fills
    //! the reference of a "会员卡储值券" deposit.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(int cardUserNum, const std::string &customerId)>
        FindUsableTickets;
    //! The cashier's pick among `coupons` (narrowed to the picked ones); false when cancelled.
    std::function<bool(model::TTicketSendDetailArray &coupons)> SelectSendTickets;
    //! The stored-value coupon paying a "会员卡储值券" deposit: its reads and its write-off (the
    //! prompt, clock and sleeper are the screen's).
    StoredValueCouponParts StoredValueCoupons;

    // --- the deposit -----------------------------------------------------------------------------
    //! The per-business-day key of the deposits.
    std::function<std::string(const std::string &bizday)> NextDepositKey;
    std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> RemoteDeposit;
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> RemoteReadDeposit;
    //! The local store of one deposit, in one transaction.
    std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit &deposit)> SaveLocal;
    std::function<void(const model::TCardDeposit &deposit)> SaveTmpDeposit;
    std::function<void(const model::TCardDeposit &deposit)> StartIcUpload;
    std::function<void(const model::TCardDeposit &deposit)> PrintReceipt;
    std::function<void(const model::TOriCardUser &card)> TransferOriCardUser;
    //! The member centre's gift of a deposit (null: none, or the cashier cancelled).
    std::function<std::unique_ptr<model::TOptionalDepositApply>(int cardType, int cardUserNum,
                                                                const std::string &paymentType, double money,
                                                                const std::string &customerId)>
        GetOptionalDepositApply;
    //! The choice among a promotion's gifts; empty: no gift where the member must choose.
    std::function<bool(DepositGiftModel &choice)> RunGiftChoice;
    std::function<void(model::TOptionalDepositApply &gift, const model::TCardDeposit &deposit)> ApplyOptionalDeposit;
    //! The market actions' coupons of a stored deposit (its PresendTicketSendDetails get them).
    std::function<void(model::TCardDeposit &deposit)> SendDepositMarketTickets;
    std::function<void(const model::TCardDeposit &deposit)> WriteIssueUserLog;
    std::function<void(const std::string &printedNum, const std::string &fid, double credited, double computed)>
        WriteDepositChangeLog;
    //! The operation log of a payment the cashier confirmed after the appeal ("支付结果调整").
    std::function<void(const std::string &memo, const std::string &orderNo, double money)> WritePayAdjustLog;

    // --- the exchange of balance for a coupon -------------------------------------------------------
    //! The amount to exchange, up to `maximum`; nullopt when cancelled.
    std::function<std::optional<double>(const std::string &caption, double maximum)> InputAmount;
    //! The coupon send of an exchange deposit worth `salePrice`, and its print number (may raise).
    std::function<std::unique_ptr<model::TTicketSend>(const model::TCardDeposit &deposit,
                                                      const model::TTicketParam &type, const std::string &customerId,
                                                      const std::string &phone, double salePrice,
                                                      std::string &couponNumber)>
        BuildBalanceCouponSend;
    //! The coupon send stored at the till, in one transaction (may raise).
    std::function<void(const model::TTicketSend &send)> SaveCouponSend;
    //! Its upload to the centre (may raise; the till's copy is uploaded later).
    std::function<void(const model::TTicketSend &send)> UploadCouponSend;
    DepositCheckParts Checks;

    //! Shows the prepared screen and answers its modal result (1 OK, 2 cancel).
    std::function<int(CardDepositModel &model)> RunScreen;

    CardDepositParts Filled() const;
    std::shared_ptr<void> OwnedServices;
};

//! The name of the lock a deposit screen holds for the card user while it is open.
std::string DepositScreenLockName(const std::string &bookCode, int cardUserNum);

//! "IC卡" with the IC cards on, except "磁条卡" when the reader's card type is "0000";
//! "磁条卡" without.
std::string GetCardMediumType(bool icCardEnabled, const std::string &readerCardType);

//! The deposit screen's entry: 1 when a deposit was made and the screen closed with it, else 2.
int ShowCardDepositForm(const std::string &printedNum,
                        const std::string &physicalNum,
                        int cardUserNum,
                        const std::string &medium,
                        const CardDepositParts &parts);

//! The keypad's keys by index.
namespace depositkey {
inline constexpr int Money3 = 0;
inline constexpr int Zero = 10;
inline constexpr int Point = 11;
inline constexpr int Money1 = 12;
inline constexpr int Money2 = 13;
inline constexpr int Minus = 14;
inline constexpr int Money4 = 15;
inline constexpr int Back = 16;
inline constexpr int Clear = 17;
inline constexpr int ToCoupon = 18;
inline constexpr int Count = 19;
} // namespace depositkey

//! The issue screen's choices for the deposit of the card it issued.
struct IssueScreenInput
{
    std::string PaymentType;
    std::string PaymentText;
    std::string CreditedText;
    std::string Seller;
    std::shared_ptr<const void> Keep;
    const model::TAccountBank *Account = nullptr;
    const model::TBranch *Branch = nullptr;
    std::unique_ptr<model::TPosClient> Client;
    std::unique_ptr<model::TOriCardUser> OriCard;
    bool CreditedEditable = false;
    //! The stored-value coupon the issue screen read, checked and had confirmed before the card
    //! was issued, and its number: the deposit only writes it off.
    std::unique_ptr<model::TTicketSendDetail> StoredValueCoupon;
    std::string CouponCode;
};

class CardDepositModel
{
public:
    //! The screen of a checked card: the magnetic card's user, or the IC card with the centre's
    //! cached user (null when none).
    CardDepositModel(const CardDepositParts &parts,
                     std::string medium,
                     std::optional<platform::TCardData> cardData,
                     std::unique_ptr<model::TCardUser> cardUser,
                     std::unique_ptr<model::TCustomerDTO> member);
    ~CardDepositModel();

    //! The opening of the shown screen.
    void Show();

    // --- what the screen shows ---------------------------------------------------------------
    const std::string &Medium() const { return m_medium; }
    std::string PrintedNum() const;
    std::string HolderName() const;
    std::string Phone() const;
    std::string CardTypeName() const;
    std::string StateText() const;
    double ShownBalance() const { return m_shownBalance; }
    double PresentBalance() const { return m_presentBalance; }
    bool PrincipalShown() const { return m_principalShown; }
    double Principal() const { return m_shownBalance - m_presentBalance; }
    const std::string &CustomerId() const { return m_customerId; }
    const std::vector<std::string> &PaymentTypes() const { return m_paymentTypes; }
    std::string PaymentType() const;
    void SelectPaymentType(const std::string &name);
    const std::vector<std::string> &Accounts() const { return m_accountNames; }
    int SelectedAccount() const { return m_account; }
    const std::vector<std::string> &Branches() const { return m_branchNames; }
    int SelectedBranch() const { return m_branch; }
    bool BranchShown() const { return m_branchShown; }
    bool BranchEditable() const { return m_branchEditable; }
    void SelectBranch(int index);
    bool ClientShown() const { return PaymentType() == deposittype::SignBill; }
    std::string ClientName() const { return m_client ? m_client->ClientName : std::string(); }
    bool SellerShown() const { return m_sellerShown; }
    const std::string &Seller() const { return m_seller; }
    bool CreditedEditable() const { return m_creditedEditable; }
    bool AmountsEnabled() const { return m_amountsEnabled; }
    bool KeypadEnabled() const { return m_keypadEnabled; }
    bool DepositEnabled() const { return m_depositEnabled; }
    bool TransferShown() const { return m_transferShown; }
    bool TransferOpen() const { return m_transferOpen; }
    bool QueryShown() const { return static_cast<bool>(m_parts.ShowCustomerQueryForm); }
    std::string KeyLabel(int index) const;
    const std::string &PresentCode() const { return m_presentCode; }
    //! The focused field (a depositfield name).
    const std::string &Focus() const { return m_focus; }
    void SetFocus(std::string field) { m_focus = std::move(field); }

    // --- the amounts -------------------------------------------------------------------------
    const std::string &PaymentText() const { return m_paymentText; }
    const std::string &CreditedText() const { return m_creditedText; }
    const std::string &InvoiceText() const { return m_invoiceText; }
    double Payment() const;
    double Credited() const;
    double Invoice() const;
    void SetPaymentText(const std::string &text);
    void SetCreditedText(const std::string &text);
    void SetInvoiceText(const std::string &text);
    void SetBillRef(const std::string &text) { m_billRef = text; }
    const std::string &BillRef() const { return m_billRef; }

    // --- actions -----------------------------------------------------------------------------
    void KeyClick(int index);
    void ChooseClient();
    void ChooseSeller();
    //! The timer tick after a list closed: the keypad takes clicks again.
    void EnableTimerTick();
    bool EnableTimerRunning() const { return m_enableTimer; }
    void Query();
    //! F2: one deposit; true when the screen closes with OK.
    bool Deposit();
    //! "兑换充值券": part of the balance exchanged for a stored-value coupon; true when the
    //! screen closes with OK.
    bool ExchangeToCoupon();
    void Cancel() { m_result = 2; }
    //! 0 while the screen stays open, 1 OK, 2 cancel.
    int Result() const { return m_result; }

    // --- the former system's card -------------------------------------------------------------
    void ToggleTransfer();
    void SetOriNumber(const std::string &number) { m_oriNumber = number; }
    void QueryOriCard();
    const model::TOriCardUser *OriCardUser() const { return m_oriCard.get(); }

    //! The deposit screen of a card just issued takes the issue screen's input instead of
    //! showing itself.
    void TakeIssueInput(IssueScreenInput input);
    //! Runs the deposit of the issue.
    IssueDepositOutcome RunIssueDeposit(const IssueDepositTerms &terms);

    // --- for the executor -----------------------------------------------------------------------
    const CardDepositParts &Parts() const { return m_parts; }
    const platform::TCardData *CardData() const { return m_cardData ? &*m_cardData : nullptr; }
    const model::TCardUser *CardUser() const { return m_cardUser.get(); }
    const model::TCustomerDTO *Member() const { return m_member.get(); }
    const model::TPosClient *Client() const { return m_client.get(); }
    //! The stored-value coupon checked before the card was issued (null: none).
    model::TTicketSendDetail *IssueCoupon() const { return m_issueCoupon.get(); }
    const model::TBranch *DepositBranch() const;
    const model::TAccountBank *Account() const;
    bool IsIc() const;
    int CardType() const;
    int CardUserNum() const;
    int DepositCount() const;
    //! The credited amount of the payment with the presents; the present code it applied.
    double ComputeCredited(std::string &presentCode) const;
    void SetDepositEnabled(bool enabled) { m_depositEnabled = enabled; }
    void SetCreditedFromComputed(double credited);
    void SetAmountsEnabled(bool enabled) { m_amountsEnabled = enabled; }
    void Finish() { m_result = 1; }
    //! An earlier deposit of this card was found booked on the key: the screen shows the card's
    //! balance as it is now and its amounts are cleared, so the key takes no second deposit for
    //! the money already credited.
    void ShowEarlierDepositBooked();
    DepositCheckInput CheckInput() const;

private:
    bool RunExecutor(DepositPolicy policy);
    void FillPaymentTypes();
    void FillAccounts();
    void FillBranches();
    void ReadOnceMarks();
    void Recompute();
    void PaymentTypeChanged();
    void PickDepositCoupon();
    void ApplyAccountRule();
    std::string &FocusedText();

    CardDepositParts m_parts;
    std::string m_medium;
    std::optional<platform::TCardData> m_cardData;
    std::unique_ptr<model::TCardUser> m_cardUser;
    std::unique_ptr<model::TCustomerDTO> m_member;
    std::string m_customerId;
    std::unique_ptr<model::TPosClient> m_client;
    std::unique_ptr<model::TTicketSendDetail> m_issueCoupon;
    std::unique_ptr<model::TOriCardUser> m_oriCard;
    std::string m_oriNumber;
    std::string m_presentCode;
    double m_shownBalance = 0;
    double m_presentBalance = 0;
    bool m_principalShown = false;
    bool m_presentComputed = true;
    bool m_running = false;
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
    bool m_branchShown = false;
    bool m_branchEditable = false;
    bool m_sellerShown = true;
    std::string m_seller;
    bool m_creditedEditable = false;
    bool m_amountsEnabled = true;
    bool m_keypadEnabled = true;
    bool m_enableTimer = false;
    bool m_depositEnabled = true;
    bool m_transferShown = false;
    bool m_transferOpen = false;
    std::string m_paymentText;
    std::string m_creditedText;
    std::string m_invoiceText;
    std::string m_billRef;
    std::string m_focus = depositfield::Payment;
    int m_result = 0;
};

} // namespace cards
