// Time-slot promotions: a lower price for listed items during hours of the day on chosen
// weekdays, and the near-expiry kind that lowers fresh goods a set number of minutes after the
// date of their batch. A line priced by a time slot carries policy flag 7.
//
// The candidates of a line come from an index of the cached time-slot list: (item, grade) to
// the ascending (policy, detail) positions of its details that are not cancelled, so a line's
// details are tried in list order without walking every policy. The index is built on first use
// for one cached list object and dropped with it.
#pragma once

#include "calc/promotions/SpecialPriceIndex.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <vector>

namespace calc {

//! The positions of the details that are not cancelled, by item and grade, ascending.
class TTimeslotIndex
{
public:
    explicit TTimeslotIndex(const model::TPolicyTimeslotArray &list);
    //! Null when no detail names the item and grade.
    const std::vector<TSpecialPriceCandidate> *Candidates(int itemNum, std::int64_t gradeNum) const;

private:
    TDetailPositions m_details;
};

class TTimeslotIndexMemo : public TListIndexMemo<model::TPolicyTimeslotArray, TTimeslotIndex>
{};

//! Prices the line by the first detail of the cached time slots, in list order, that counts for
//! it and is not dearer than its price. Always answers false, also after a line was priced: the
//! callers test the line's policy flag 7.
bool ApplyTimeslotPolicy(const model::TPosOrder &order, model::TPosOrderDetail &line);

//! The larger `PolicyTimeslotDetailMinutesAfter` first.
bool CompareTimeslotMinutesAfter(const model::TPolicyTimeslotDetail &a, const model::TPolicyTimeslotDetail &b);

//! The policy flag of a line priced by a time slot.
inline constexpr int kTimeslotPolicyFlag = 7;

} // namespace calc
