// The card recycle screen ("消费卡回收") without its widgets: the card found on opening (a card
// user picked by number, or the IC card on the reader), the rules that guard money and coupons
// still on the card, the reason asked, the recycle itself ("回收(F2)"), the recycle that
// initialises the same card again as a new unissued card user ("回收并初始化(F3)"), and the
// batch station that recycles and re-initialises every IC card laid on the reader.
//
// The member centre is changed before the card: a card whose emptying fails stays recycled
// centrally; a re-initialisation whose card write fails is undone centrally by a second recycle.
#pragma once

#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
class IScheduler;
} // namespace core

namespace cards {

//! What the recycle screen works with; empty members take the till's own.
struct CardRevokeParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The batch's one-second ticks.
    core::IScheduler *Scheduler = nullptr;
    //! The till reads IC cards (else card users are picked by number).
    bool IcCardEnabled = false;
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The card-input dialog; false when cancelled.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! The reason dialog under the label; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string &label)> InputReason;
    //! Whether enabled card-return reasons exist.
    std::function<bool()> HasRevokeReasons;
    //! The number of the card's coupons not used yet (may raise).
    std::function<int(int cardUserNum)> CountCoupons;
    //! The centre's card user (null when unknown; may raise).
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The card-user service's card user of the card's numbers (null when none; may raise).
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
    //! The centre's recycle and initialisation (may raise).
    std::function<std::unique_ptr<model::TCardUser>(const model::TCardUser &card)> RevokeCard;
    std::function<std::unique_ptr<model::TCardUser>(const model::TCardUser &card)> InitCard;
    //! The card user log of the type ("回收").
    std::function<void(const model::TCardUser &card, const std::string &type)> WriteLog;
    //! Whether a former system's book marks its cards as electronic (they are re-initialised with
    //! card type 99 and the centre is not asked).
    std::function<bool(int book)> IsFormerElectronicBook;
    std::function<bool(const std::string &resource, const std::string &action)> HasPrivilege;
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilegeWithTip;
    //! The tip dialog.
    std::function<void(const std::string &text)> ShowTip;
    //! A new GUID as 32 hexadecimal digits.
    std::function<std::string()> NewGuid;

    std::string BookCode;
    int BranchNum = 0;
    std::string OperatorName;
    //! The active shift's; empty without one.
    std::string ShiftBizday;
    int ShiftNum = 0;

    CardRevokeParts Filled() const;
};

//! The balance rule of every recycle path: B the balance, C the card's unused coupons. `ask`
//! false (the batch) applies only the consume-limit rule and asks nothing. True when the card
//! may be recycled; the refusal or the question answered no is false.
bool RevokeBalanceAllowed(core::IPrompt &prompt, double balance, int cardType, int coupons, bool replacedCard,
                          bool ask = true);

class CardRevokeModel
{
public:
    explicit CardRevokeModel(CardRevokeParts parts);
    ~CardRevokeModel();
    CardRevokeModel(const CardRevokeModel &) = delete;
    CardRevokeModel &operator=(const CardRevokeModel &) = delete;

    //! Finds and checks the card; false (with its message shown) when the screen is not shown.
    bool Open();

    //! "磁条卡", "IC卡" or "电子卡".
    const std::string &Medium() const { return m_medium; }
    const model::TCardUser *CardUser() const { return m_cardUser.get(); }
    const std::optional<platform::TCardData> &CardData() const { return m_cardData; }
    double Balance() const { return m_balance; }
    //! The card is known under another physical number (a card replaced since).
    bool ReplacedCard() const { return m_replaced; }

    //! "回收(F2)": true when the screen closes with OK.
    bool Recycle();
    //! "回收并初始化(F3)": true when the screen closes with OK.
    bool RecycleAndInit();

    //! "连续回收并初始化": the batch page and its one-second ticks, or the single-card page again.
    void SetBatch(bool on);
    bool Batch() const { return m_batch; }
    //! One tick of the batch (the timer is off while it runs).
    void BatchTick();
    //! The batch's tip and pictures.
    const std::string &Tip() const { return m_tip; }
    bool SuccessPicture() const { return m_success; }
    bool FailurePicture() const { return m_failure; }

    //! The card users this screen initialised, handed to the caller when it closes.
    std::vector<std::unique_ptr<model::TCardUser>> TakeInitialised() { return std::move(m_initialised); }
    const std::vector<std::unique_ptr<model::TCardUser>> &Initialised() const { return m_initialised; }

private:
    std::optional<std::string> AskReason();
    std::unique_ptr<model::TCardUser> RecycleRecordOfCard(const platform::TCardData &card, double balance) const;
    std::unique_ptr<model::TCardUser> RecycleRecordOfUser(const model::TCardUser &card, double balance) const;
    std::unique_ptr<model::TCardUser> NewCardUser(const std::string &printedNum, const std::string &physicalNum,
                                                  int cardType) const;
    bool UsableHere() const;
    //! The right, the branch check and the cashier's yes before a recycle.
    bool ActionAllowed(const char *right, const char *question);
    platform::TCenterData CenterDataOf(const model::TCardUser &created) const;
    //! "回收(F2)"'s central recycle: the reason asked, then the centre; false when cancelled or
    //! refused (the tip shown).
    bool RevokeWithReason(model::TCardUser &record);
    //! Recycles again a new card user whose card could not be written.
    void UndoInitialisation(const model::TCardUser &created);
    int CouponsOfCard() const;
    bool CardBalanceAllowed(int coupons);
    //! Initialises the card user at the centre and, on the IC card, writes it; false (the new
    //! card user recycled again) when the write failed.
    bool InitialiseAgain(const std::string &printedNum, const std::string &physicalNum, int cardType);
    void StartTimer();
    void StopTimer();

    CardRevokeParts m_parts;
    std::string m_medium;
    std::unique_ptr<model::TCardUser> m_cardUser;
    std::optional<platform::TCardData> m_cardData;
    double m_balance = 0;
    bool m_replaced = false;
    std::vector<std::unique_ptr<model::TCardUser>> m_initialised;

    bool m_batch = false;
    std::uint64_t m_timer = 0;
    std::string m_lastDone;
    std::string m_tip;
    bool m_success = false;
    bool m_failure = false;
};

//! The screen's entry: the modal result (1 OK, 2 cancel or not shown) and the card users it
//! initialised. `run` shows the prepared screen and answers its modal result.
int ShowCardRevokeForm(std::vector<std::unique_ptr<model::TCardUser>> &initialised, const CardRevokeParts &parts,
                       const std::function<int(CardRevokeModel &model)> &run);

} // namespace cards
