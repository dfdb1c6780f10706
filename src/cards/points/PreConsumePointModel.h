// Point pre-exchange and pick-up ("积分预兑换"): up to three goods lines of today's point
// exchange activities booked against the member's points at the member centre (one record a
// line, each followed by its voucher), and the card's open pre-exchanges marked picked up one by
// one ("预兑换核销"). Nothing is written to the till's database.
//
// The points available are the member record's: the card's own point balance reads 0 while the
// member centre serves the points, which would refuse every booking.
#pragma once

#include "cards/points/PointCardChecks.h"
#include "cards/points/PointGoods.h"
#include "cards/iccard/IcCardRoutines.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "platform/cards/ISmartCardService.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

//! The card the screen opened with.
struct PreConsumePointCard
{
    //! "IC卡" or "磁条卡".
    std::string Medium;
    std::unique_ptr<model::TCardUser> CardUser;
    std::optional<platform::TCardData> CardData;
    //! The member of the card (null when the card has none: no points to spend).
    std::unique_ptr<model::TCustomerDTO> Member;

    bool Ic() const { return CardData.has_value(); }
    int CardUserNum() const;
    std::string PrintedNum() const;
};

struct PreConsumePointOpenPorts
{
    core::IPrompt *Prompt = nullptr;
    std::string DefaultMedium;
    std::string BookCode;
    //! The card user of a number passed; raises what the centre raised.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! Whether the number may be used for the card user; `refusal` the text to show (empty when
    //! the cashier already declined the card's tip).
    std::function<bool(const model::TCardUser &card, const std::string &printedNum, std::string &refusal)>
        CheckPrintedNum;
    //! The card-user input ("会员卡积分兑换", checked); false on cancel.
    std::function<bool(std::unique_ptr<model::TCardUser> &card)> InputCardUser;
    //! The refusal of the card user's state for "积分兑换" ("" when it passes).
    std::function<std::string(const model::TCardUser &card)> CheckState;
    std::function<bool(int cardType)> SupportsPoints;
    std::function<platform::TCardData()> ReadIcCard;
    //! The writes left earlier for the card just read; none: nothing waits.
    std::function<std::optional<IcReadResolution>(const platform::TCardData &card)> WritePending;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMember;
};

//! The card, or null when the opening refused (its text shown) or was cancelled.
std::unique_ptr<PreConsumePointCard> OpenPreConsumePoint(std::string medium, const std::string &printedNum,
                                                         int cardUserNum, const PreConsumePointOpenPorts &ports);

struct PreConsumePointTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string Operator;
    int ShiftTableNum = 0;
    std::string ShiftTableBizday;
    int StorehouseNum = 0;
};

struct PreConsumePointPorts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    std::function<bool()> CheckOnline;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
    //! The IC card's serial read again now, as decimal text.
    std::function<std::string()> ReadPhysicalNum;
    //! The member's points as the member centre has them now; nothing when it cannot say.
    std::function<std::optional<int>(int cardUserNum)> ReadAvailablePoints;
    //! One pre-exchange to the member centre.
    std::function<void(const model::TConsumePoint &record)> Save;
    std::function<void(const model::TConsumePoint &record)> Print;
    //! The card's open pre-exchanges, and one marked picked up.
    std::function<std::unique_ptr<model::TConsumePointArray>(int cardUserNum)> FindOpen;
    std::function<void(const model::TConsumePoint &record)> PickUp;
    PointGoodsPickerRunner RunGoodsPicker;
};

//! One goods line.
struct PreConsumeLine
{
    //! The goods' index in Goods(); -1 none.
    int Goods = -1;
    int Count = 0;
    double Points = 0;
};

enum class PreConsumePage { Booking, PickUp };

class PreConsumePointModel
{
public:
    PreConsumePointModel(PreConsumePointCard card, PreConsumePointTill till, PointGoodsSources goods,
                         PreConsumePointPorts ports);

    const PreConsumePointCard &Card() const { return m_card; }
    std::string HolderName() const;
    std::string IdType() const;
    std::string IdNumber() const;
    //! "0.00".
    std::string AvailableText() const;

    //! Every goods of today's activities, and its caption ("%d*%s" above one piece a unit).
    const TPointGoodsList &Goods() const { return m_goods; }
    static std::string Caption(const TSortPoitObject &goods);

    const std::array<PreConsumeLine, 3> &Lines() const { return m_lines; }
    void ChooseGoods(int line, int goods);
    void SetCount(int line, int count);
    //! The number pad on the line's quantity; false when cancelled.
    bool InputCount(int line);
    //! The picker over the activity goods; true with the line's goods chosen.
    bool PickGoods(int line);
    double Total() const { return m_total; }
    //! "0.##".
    static std::string PointsText(double points);

    bool BookingEnabled() const { return m_enabled; }
    //! F2: true when every line went to the centre and the screen closes with OK.
    bool Book();

    PreConsumePage Page() const { return m_page; }
    //! The pick-up page loads the card's open pre-exchanges afresh; the booking page is shown as it was.
    void ShowPage(PreConsumePage page);
    //! The open pre-exchanges; the grid shows at least one (empty) row.
    const std::vector<std::unique_ptr<model::TConsumePoint>> &Open() const { return m_open; }
    int GridRows() const { return m_open.empty() ? 1 : static_cast<int>(m_open.size()); }
    //! "取货" of a grid row: asked, then marked picked up and the row taken off.
    bool PickUp(int row);

private:
    void Recalculate(int line);
    bool Checks(int &available);
    std::unique_ptr<model::TConsumePoint> Record(int available) const;

    PreConsumePointCard m_card;
    PreConsumePointTill m_till;
    PointGoodsSources m_sources;
    PreConsumePointPorts m_ports;
    TPointGoodsList m_goods;
    std::array<PreConsumeLine, 3> m_lines{};
    double m_total = 0;
    bool m_enabled = true;
    bool m_busy = false;
    PreConsumePage m_page = PreConsumePage::Booking;
    std::vector<std::unique_ptr<model::TConsumePoint>> m_open;
};

} // namespace cards
