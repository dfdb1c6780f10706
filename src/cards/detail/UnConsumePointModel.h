// The undo of a point exchange ("积分退货"): the screen's stepping through the card's exchange
// records, the refusals an exchange meets before anything is undone, the coupons of a coupon
// exchange that block the undo, and the reversing point record. The undo's money and postings
// run over these.
#pragma once

#include "calc/coupons/MarketActionSends.h"
#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace cards {

//! The exchange kinds an undo knows.
inline constexpr const char *kPointForGoods = "积分兑换物品";
inline constexpr const char *kPointForCoupons = "积分兑券";

//! What the screen shows of the current record ("#,##0.00" numbers).
struct UnConsumePointFields
{
    std::string PrintedNum;
    std::string OperatorTime;
    std::string OldPoint;
    std::string Point;
    std::string Balance;
    std::string Operator;
    std::string Memo;
};

class UnConsumePointModel
{
public:
    //! The record shown first, the card user and the card's exchange records (all the caller's).
    UnConsumePointModel(const model::TConsumePoint &record,
                        const model::TCardUser &card,
                        const model::TConsumePointArray &records);

    //! "上一单" and "下一单": past either end the fields are cleared and the screen says so;
    //! the current record stays the last one shown.
    void Previous();
    void Next();

    const model::TConsumePoint &Current() const { return *m_current; }
    int Position() const { return m_position; }
    const UnConsumePointFields &Fields() const { return m_fields; }

    //! Why the current record cannot be undone at this branch; empty when it can.
    std::string Refusal(int tillBranchNum, bool hasMember) const;

private:
    void Show(const model::TConsumePoint &record);
    void ShowNone(const char *text);

    const model::TConsumePoint *m_current;
    const model::TCardUser &m_card;
    const model::TConsumePointArray &m_records;
    int m_position = -1;
    UnConsumePointFields m_fields;
};

//! Where the reversing record is booked and by whom.
struct PointReversalContext
{
    std::string Fid;
    core::TDateTime Now;
    std::string Operator;
    //! The member's points now and its id.
    double MemberPoint = 0;
    std::string CustomerId;
    int ShiftTableNum = 0;
    std::string ShiftTableBizday;
};

//! The record that gives the exchange back: points, amount (and for goods bought with money,
//! the money) negated, memo "退货" + the old one, referring to the reversed record.
std::unique_ptr<model::TConsumePoint> PointReversal(const model::TConsumePoint &record,
                                                    const PointReversalContext &context);

//! The coupons of a coupon exchange that cannot be given back, one "[type][number][why]！" line
//! each (used, voided, or expired before `today`), joined and closed by " 不支持退回！"; empty
//! when every coupon may go back.
std::string BlockingCouponsText(const model::TTicketSendDetailArray &coupons, core::TDateTime today);

using calc::coupons::CouponsToInvalidate;

} // namespace cards
