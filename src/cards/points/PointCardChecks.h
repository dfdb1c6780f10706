// The checks a card passes before its points move (turned into stored value or booked for a later
// pick-up): the card type's deadline, the card user the centre holds, its state, its lock, its
// numbers and the branch. An IC card's own deadline, type and branch stand over the loaded user's.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IClock;
}

namespace cards {

//! Holds a screen's busy flag for one action: a second F2 while the first one's remote calls let
//! the message loop run finds the flag set.
class PointBusyScope
{
public:
    explicit PointBusyScope(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~PointBusyScope() { m_flag = false; }
    PointBusyScope(const PointBusyScope &) = delete;
    PointBusyScope &operator=(const PointBusyScope &) = delete;

private:
    bool &m_flag;
};

//! The card the points move on, as the screen knows it.
struct PointCardFacts
{
    bool Ic = false;
    int CardUserNum = 0;
    std::string PrintedNum;
    std::string PhysicalNum;
    std::string CustName;
    int CardType = 0;
    int IssuingBranch = 0;
    core::TDateTime Deadline;
};

struct PointCardCheckPorts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The card user the card-user service holds for the numbers; null when none.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
};

//! How the two point screens word their checks apart.
struct PointCardCheckTexts
{
    const char *NoCardUser = "当前消费卡用户不存在，请确认是否为合法消费卡用户！";
    //! The card user's operation tip is asked about ("卡操作提示：[%s]，是否继续？").
    bool AskOperationTip = false;
};

//! The facts of a typed card's card user.
PointCardFacts PointCardFactsOf(const model::TCardUser &card);
//! The facts of an IC card as it was read (its chip serial as the physical number).
PointCardFacts PointCardFactsOf(const platform::TCardData &card);

//! What a point screen's opening makes of the card on the reader.
struct PointIcRead
{
    enum class Next { Proceed, ReopenElectronic, Stop };
    Next What = Next::Stop;
    //! Proceed: the card, read again after any write left for it.
    platform::TCardData Card;
    //! ReopenElectronic: the electronic card it became.
    std::string PrintedNum;
    int CardUserNum = 0;
};

//! Reads the card, first making any write left for it (none: nothing waits); an unreadable card
//! is refused with "读卡失败，请检查卡片是否放置正确！", and a card switched to an electronic
//! card reopens as that card.
PointIcRead ReadPointIcCard(const std::function<platform::TCardData()> &read,
                            const std::function<std::optional<IcReadResolution>(const platform::TCardData &)> &pending,
                            core::IPrompt &prompt);

//! True when the card may go on; otherwise the refusal has been shown. `typed` is the screen's
//! own card user of a typed card (checked in place of the loaded one, which only proves the
//! card exists).
bool CheckPointCard(const PointCardFacts &card, const model::TCardUser *typed, const PointCardCheckPorts &ports,
                    const PointCardCheckTexts &texts = {});

} // namespace cards
