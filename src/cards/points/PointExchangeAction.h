// The exchange (F2) of the point exchange screen: the filled goods rows or coupon rows become
// point records at the member centre, one a row, each followed by its voucher. Every row is
// numbered before the first is sent; each row is an entry of the money journal under its own
// number, in flight before its save goes out, until its voucher is printed. The rows the centre
// holds are locked on the screen: after a failure a new F2 sends only the rows not yet sent,
// under their own numbers, reading back first a row whose save may have been booked, so no point
// is deducted twice. A voucher is printed, and its points counted, only for a row whose record
// was saved. The login completes what a closed screen left (ResolvePointExchangeEntry).
#pragma once

#include "cards/points/PointCouponTypePicker.h"
#include "cards/points/PointGoods.h"
#include "core/TDateTime.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/memberdto.h"
#include "model/promotions.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>


namespace cards {

//! The journal kind of a point exchange.
inline constexpr const char *kPointExchangeJournal = "pointExchange";
//! The peer an exchange's entry names: the member centre. An older till's entries name none; in
//! them "done" meant the last row was in flight.
inline constexpr const char *kPointExchangePeer = params::cardpeer::kMemberCentre;
inline constexpr const char *kPointExchangeGoodsType = "积分兑换物品";
inline constexpr const char *kPointExchangeCouponType = "积分兑券";

enum class PointPage { Goods, Coupons, Purchase };

//! One row of the goods or coupon page.
struct PointExchangeRow
{
    std::optional<TSortPoitObject> Goods;
    std::optional<PointCouponChoice> Coupon;
    int Count = 0;
    double Points = 0;
    //! Set for every row before the first of an exchange is sent; kept across retries.
    std::string Fid;
    //! The centre holds the row's record; the screen locks it.
    bool Sent = false;
    //! The row's save went out without an answer that tells: the centre may hold its record,
    //! so the next attempt reads it back under its number before it sends anything.
    bool Tried = false;

    bool Filled() const { return Goods.has_value() || Coupon.has_value(); }
};

using PointExchangeRows = std::array<PointExchangeRow, 3>;

//! The card and member the exchange books on, as the screen identified them.
struct PointExchangeCard
{
    PointExchangeCard() = default;
    PointExchangeCard(const PointExchangeCard &other) { *this = other; }
    PointExchangeCard &operator=(const PointExchangeCard &other)
    {
        if (this == &other)
            return *this;
        CardUserNum = other.CardUserNum;
        PrintedNum = other.PrintedNum;
        CardType = other.CardType;
        PhysicalNum = other.PhysicalNum;
        HolderName = other.HolderName;
        User = other.User;
        Deadline = other.Deadline;
        IssueBranch = other.IssueBranch;
        Member.Assign(&other.Member);
        return *this;
    }

    int CardUserNum = 0;
    std::string PrintedNum;
    int CardType = 0;
    std::string PhysicalNum;
    //! The card user's or the card's holder name.
    std::string HolderName;
    //! The typed card's card user; none for an IC card or a member without a card.
    std::shared_ptr<const model::TCardUser> User;
    //! The card's own deadline (0: none) and issuing branch.
    core::TDateTime Deadline;
    int IssueBranch = 0;
    model::TCustomerDTO Member;
};

//! The till facts a point record carries.
struct PointExchangeTill
{
    std::string BookCode;
    int BranchNum = 0;
    std::string BranchName;
    std::string Operator;
    int ShiftTableNum = 0;
    std::string ShiftTableBizday;
    int StorehouseNum = 0;
    bool Online = true;
};

struct PointExchangePorts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The card operations' journal; none keeps the exchange in memory only.
    const params::TMoneyJournal *Journal = nullptr;
    //! The online-state check before anything happens; none passes.
    std::function<bool()> CheckOnline;
    //! The next "CONSUME_POINT" number.
    std::function<std::string()> NextFid;
    //! The IC card's serial read again now; none keeps the card's physical number.
    std::function<std::string()> ReadPhysicalNum;
    std::function<std::shared_ptr<const model::TPosItem>(int itemNum)> FindItem;
    std::function<std::shared_ptr<const model::TPosItemGrade>(int itemNum, std::int64_t gradeNum)> FindGrade;
    std::function<double(const model::TPosItem &item, std::int64_t gradeNum)> LevelPrice;
    //! The item's saleable stock is not above 0 and it may not be sold without stock.
    std::function<bool(const model::TPosItem &item)> OutOfStock;
    //! The pieces the server counts as taken of a limited goods; nothing when the query failed.
    std::function<std::optional<double>(const model::TPointOrderDetail &detail)> TakenOfTotal;
    //! The POS cache's value of a key ("" when none) and its write with an expiry in seconds.
    std::function<std::string(const std::string &key)> ReadPosCache;
    std::function<void(const std::string &key, const std::string &value, int seconds)> WritePosCache;
    //! The activities a member limit may be written for.
    std::function<std::shared_ptr<const model::TPointOrderArray>()> Activities;
    //! The point save of a goods row at the member centre.
    std::function<void(const model::TConsumePoint &record, const std::string &customerId)> SaveGoodsPoints;
    //! The coupons of a coupon row; null when they could not be issued.
    std::function<std::unique_ptr<model::TTicketSend>(const model::TConsumePoint &record, const PointCouponChoice &choice,
                                                      const model::TCustomerDTO &member)>
        IssueCoupons;
    //! The point save with the coupons; the coupons the centre issued.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(
        const model::TConsumePoint &record, const std::string &customerId, const model::TTicketSendDetailArray &coupons)>
        SaveCouponPoints;
    //! Whether the centre holds the point record of that number; raises when it cannot be read.
    //! None: a row whose outcome is unknown is never sent again from this screen.
    std::function<bool(const model::TConsumePoint &record)> HeldAtCentre;
    std::function<void(const model::TConsumePoint &record)> Print;
    //! The member's available points read again after a failed exchange.
    std::function<std::optional<int>(const model::TCustomerDTO &member)> ReadMemberPoints;
};

//! The member-limit key of an activity goods for a member.
std::string MemberLimitKey(const model::TPointOrderDetail &detail, const std::string &customerId);
//! A point record of the card and till with its type ("积分兑换物品", "积分兑券"), the member's
//! points as its balance and the physical number read again from an IC card.
std::unique_ptr<model::TConsumePoint> NewPointRecord(const PointExchangeCard &card, const PointExchangeTill &till,
                                                     const PointExchangePorts &ports, const std::string &type);
//! The grade's rate of the goods' item; 1 without a grade or a rate not above 0.0001.
double PointGradeRate(const PointExchangePorts &ports, int itemNum, std::int64_t gradeNum);
//! The pieces the POS cache holds as taken under a member-limit key; 0 when none is readable.
double PointMemberLimitTaken(const PointExchangePorts &ports, const std::string &key);
//! Writes a member-limit value to expire at the end of its activity's last day; the activity,
//! or null (nothing written) for a key of another form or an activity no longer cached. A
//! failed write is logged: the points are booked by then.
const model::TPointOrder *WritePointMemberLimit(const PointExchangePorts &ports, const std::string &key,
                                                const std::string &value);

class PointExchangeAction
{
public:
    PointExchangeAction(PointExchangeCard &card, PointExchangeTill till, PointExchangePorts ports);

    //! F2 on the goods or coupon page. True when every row has gone through (the screen closes
    //! with OK); false after a refusal or a failure, the sent rows then marked in `rows`.
    bool Run(PointPage page, PointExchangeRows &rows);

    //! The points of the rows whose records were saved.
    double ExchangedPoints() const { return m_exchanged; }
    bool Busy() const { return m_busy; }

private:
    //! Whether the centre holds the record (read back by its number); none when it cannot tell.
    std::optional<bool> HeldBefore(const model::TConsumePoint &record) const;
    //! HeldBefore of the row's record as its journal entry keeps it (nullopt: cannot tell).
    std::optional<bool> HeldInFlight(const std::string &fid) const;
    //! Keeps the row's record in its own journal entry, under its number, at the stage given.
    void JournalRow(const model::TConsumePoint &record, params::TMoneyStage stage);
    //! The row's entry left of unknown outcome, with why.
    void MarkRowUnknown(const std::string &fid, const std::string &error) const;
    //! The row's entry taken out of the journal (booked and printed, or refused).
    void RemoveRow(const std::string &fid) const;
    bool Checks(PointPage page, PointExchangeRows &rows, double total);
    bool CheckActivityTotals(const PointExchangeRows &rows);
    bool CheckStockAndLimits(PointExchangeRows &rows);
    void FillGoodsFields(model::TConsumePoint &record, const PointExchangeRow &row) const;
    void SaveMemberLimits();
    void Refresh();

    PointExchangeCard &m_card;
    PointExchangeTill m_till;
    PointExchangePorts m_ports;
    std::vector<std::pair<std::string, std::string>> m_limits;
    double m_exchanged = 0;
    bool m_busy = false;
};

} // namespace cards
