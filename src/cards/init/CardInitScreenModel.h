// The card initialisation screens ("初始化会员卡") without their widgets: the dialog
// TFrmCardInit and the touch screen TFrmTouchCardInit. Both fill the same controls (payment
// types, card types, the issue switch and the deposit group by the cashier's rights and the
// branch), lay themselves out for the medium, take swiped numbers in swipe-only mode, and run
// the IC card loop or the magnetic runs (a range, or one card) through the card's steps.
#pragma once

#include "cards/init/CardInitRuns.h"
#include "cards/init/CardInitSteps.h"
#include "model/cards.h"
#include "model/sales.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core
namespace platform {
class IMagneticCardReader;
class ISleeper;
} // namespace platform

namespace cards {

enum class CardInitVariant {
    Dialog, //!< TFrmCardInit
    Touch,  //!< TFrmTouchCardInit
};

//! A choice of the account combo.
struct InitAccount
{
    std::string Name;
    int Num = 0;
    bool Cash = false;
};

//! A card type the screens offer.
struct InitCardType
{
    int Code = 0;
    std::string Name;
};

//! What the screens work with; empty members take the till's own (Filled).
struct CardInitScreenParts
{
    CardInitVariant Variant = CardInitVariant::Dialog;
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    //! The pause between the cards of a magnetic range.
    platform::ISleeper *Sleeper = nullptr;
    //! The till's IC switch (the magnetic one is its opposite).
    bool IcCardEnabled = false;
    //! The card parameter `CanInputCardNoByHand`: magnetic numbers come from the reader only.
    bool CanInputCardNoByHand = false;
    bool IdEqualNeedTip = false;
    //! The tenant reads IC cards by number, or the till's card data version is "CUSTOMER".
    bool IcCardsByNumber = false;
    //! The issue switch and the deposit group are offered (the right and the branch rules).
    std::optional<bool> DepositOffered;
    //! The right "修改存款金额".
    std::optional<bool> DepositMoneyEditable;
    std::vector<std::string> PaymentTypes;
    std::vector<InitAccount> Accounts;
    std::vector<InitCardType> CardTypes;
    //! The sign-bill client choice (null: cancelled).
    std::function<std::unique_ptr<model::TPosClient>()> SelectPosClient;
    //! The shared magnetic stripe reader (null: none); the screen hooks its events while open.
    platform::IMagneticCardReader *Reader = nullptr;
    //! Each card's steps.
    CardInitStepParts Steps;

    CardInitScreenParts Filled() const;
};

//! Whether a user with the deposit right may issue with a deposit here: at the head office, for
//! a tenant with the initial-deposit switch, or for a tenant of the RDC list at an RDC branch.
bool CardInitDepositAllowed(bool depositRight, int branchNum, bool tenantSwitch, bool rdcTenant, bool rdcBranch);

class CardInitScreenModel
{
public:
    //! `icMedium`: the touch screen's preset medium (the dialog takes the till's switch).
    CardInitScreenModel(CardInitScreenParts parts, bool icMedium);
    ~CardInitScreenModel();
    CardInitScreenModel(const CardInitScreenModel &) = delete;
    CardInitScreenModel &operator=(const CardInitScreenModel &) = delete;

    // --- the medium and its layout --------------------------------------------------------------
    CardInitVariant Variant() const { return m_parts.Variant; }
    bool IcMedium() const { return m_ic; }
    //! The touch screen's "卡介质" ("IC卡" or "磁条卡").
    void SetIcMedium(bool ic);
    std::string StartLabel() const { return m_ic ? "表面卡号" : "起始表面卡号"; }
    bool EndShown() const { return !m_ic; }
    bool TipPanelShown() const { return m_ic; }
    bool JumpShown() const { return m_ic; }
    std::string OkCaption() const;
    bool HolderShown() const { return m_parts.Variant == CardInitVariant::Dialog && m_ic; }
    bool SkipShown() const { return m_parts.Variant == CardInitVariant::Dialog || m_ic; }
    bool AccountsShown() const { return m_parts.Variant == CardInitVariant::Dialog; }
    bool DecryptShown() const { return m_parts.Variant == CardInitVariant::Touch; }
    int ScreenWidth() const { return m_ic ? 598 : 349; }
    std::size_t PrintedNumMaxLength() const;
    //! Swipe-only: magnetic numbers come from the reader (the "..." buttons of the numbers hidden).
    bool SwipeOnly() const { return !m_ic && m_parts.CanInputCardNoByHand; }

    // --- the controls ---------------------------------------------------------------------------
    const std::vector<InitCardType> &CardTypes() const { return m_parts.CardTypes; }
    void SelectCardType(int index) { m_cardType = index; }
    int SelectedCardType() const { return m_cardType; }
    //! "..." of the card type: the touch choice list.
    void ChooseCardType();
    std::string Memo;
    const std::string &PrintedNum() const { return m_loop.PrintedNum; }
    void SetPrintedNum(const std::string &text) { m_loop.PrintedNum = text; }
    std::string EndPrintedNum;
    //! The hidden number of the last swipe.
    const std::string &HiddenNum() const { return m_hidden; }
    //! "..." of the start number ("请输入表面卡号："; the end box takes it too when shown), of the
    //! end number and of the skip text.
    void EnterPrintedNum();
    void EnterEndPrintedNum();
    void EnterSkipText();

    bool DeliverShown() const { return m_depositOffered; }
    bool Deliver() const { return m_deliver; }
    //! "初始化过程直接发卡": the deposit group follows it; the client is forgotten.
    void SetDeliver(bool on);
    bool DepositEnabled() const { return m_deliver; }
    bool DepositMoneyReadOnly() const { return !m_depositMoneyEditable; }
    const std::string &DepositMoneyText() const { return m_depositMoney; }
    const std::string &DepositCashText() const { return m_depositCash; }
    void SetDepositMoneyText(const std::string &text) { m_depositMoney = text; }
    //! The money paid; copied into the deposit money while that is read-only (the dialog also
    //! picks the account of the payment type).
    void SetDepositCashText(const std::string &text);
    const std::vector<std::string> &PaymentTypes() const { return m_parts.PaymentTypes; }
    std::string PaymentType() const;
    void SelectPaymentType(const std::string &name);
    bool ClientShown() const { return PaymentType() == "签单"; }
    void ChooseClient();
    const model::TPosClient *Client() const { return m_client.get(); }
    const std::vector<InitAccount> &Accounts() const { return m_parts.Accounts; }
    int SelectedAccount() const { return m_account; }
    void SelectAccount(int index) { m_account = index; }
    std::string HolderName;
    std::string HolderPhone;
    //! "自动过号" with its text and mode ("尾号" default, "包含").
    bool SkipOn = false;
    std::string SkipText;
    bool SkipContains = false;

    // --- swipe-only mode ----------------------------------------------------------------------------
    //! A key typed into a number box at `ms` (milliseconds): whether it reaches the box.
    bool NumberKey(bool endBox, char key, std::int64_t ms);
    //! Enter in a number box: the swipe taken (swipe-only) and the focus moved.
    void NumberEnter(bool endBox);
    //! The magnetic stripe reader's data and error events.
    void ReaderData(const std::string &track1, const std::string &track2, bool endBoxFocused);
    void ReaderError();
    //! The end box has the focus (a swipe then fills it).
    void SetEndBoxFocused(bool focused) { m_endFocused = focused; }

    // --- actions ---------------------------------------------------------------------------------------
    //! F2: starts or pauses the IC loop, or runs the magnetic range or card.
    void Ok();
    //! F3 ("过号"): the next IC number.
    void Jump();
    //! "会员卡解密" (touch screen).
    void Decrypt();
    void Cancel();
    //! 0 while open, 1 OK, 2 cancel.
    int Result() const { return m_result; }

    // --- what the IC loop shows ---------------------------------------------------------------------
    const std::string &Tip() const { return m_loop.Tip(); }
    bool OkPicture() const { return m_loop.OkPicture(); }
    bool FailPicture() const { return m_loop.FailPicture(); }
    bool Running() const { return m_loop.Running(); }
    //! The field to focus, or empty.
    const std::string &Focus() const { return m_focus.empty() ? m_loop.Focus() : m_focus; }
    void ClearFocus();
    //! The loop's tick (the scheduler calls it; the view refreshes after).
    IcInitLoop &Loop() { return m_loop; }

    //! The card users created, in order (the IC loop's and the magnetic runs').
    std::vector<std::unique_ptr<model::TCardUser>> TakeCards();
    std::size_t CardCount() const { return m_cards.size() + m_loop.Cards().size(); }

private:
    IcInitLoopParts LoopParts();
    bool CommonChecks();
    void SyncInput();
    std::optional<SkipList> ActiveSkip() const;
    void RunRange();
    void RunSingle();
    std::string CardTypeName() const;
    void Close(int result);

    CardInitScreenParts m_parts;
    bool m_ic = false;
    InitRunState m_state;
    CardInitSteps m_steps;
    IcInitLoop m_loop;
    int m_cardType = -1;
    bool m_depositOffered = false;
    bool m_depositMoneyEditable = false;
    bool m_deliver = false;
    std::string m_depositMoney = "0";
    std::string m_depositCash = "0";
    int m_paymentType = -1;
    int m_account = -1;
    std::unique_ptr<model::TPosClient> m_client;
    std::string m_hidden;
    std::string m_swipe;
    std::int64_t m_swipeAt = 0;
    bool m_endFocused = false;
    std::string m_focus;
    std::vector<std::unique_ptr<model::TCardUser>> m_cards;
    int m_result = 0;
};

} // namespace cards
