// The coupon types a member may take for points: coupon parameters with a point value and the
// details of today's coupon exchange activities, as the picker "积分兑换消费券选择" offers them.
#pragma once

#include "cards/points/PointGoods.h"
#include "model/promotions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

//! One offered coupon type: a parameter bought at its point value, or an activity detail with
//! its own point price (and the parameter its coupon type names).
struct PointCouponChoice
{
    std::shared_ptr<const model::TTicketParam> Param;
    std::shared_ptr<const model::TPointOrderDetail> Detail;
    std::string Name;
    double Points = 0;
};

//! What the picker offers from; the till's cached parameters and activities unless filled.
struct PointCouponSources
{
    std::vector<std::shared_ptr<const model::TTicketParam>> BranchParams;
    std::shared_ptr<const model::TPointOrderArray> Activities;
    int BranchNum = 0;
    core::TDateTime Today;
    std::function<std::shared_ptr<const model::TTicketParam>(const std::string &code)> FindParamByCode;
};

PointCouponSources TillPointCouponSources(const core::IClock &clock);

//! The offered choices whose coupon name's pinyin initials hold the keyword (all with none).
std::vector<PointCouponChoice> PointCouponChoices(const PointCouponSources &sources, const std::string &keyword);

//! The coupon-type picker: 6 cells a row, 5 rows a page.
class PointCouponTypePickerModel
{
public:
    static constexpr int kColumns = 6;
    static constexpr int kRowsPerPage = 5;

    explicit PointCouponTypePickerModel(PointCouponSources sources);

    void SetFilter(const std::string &text);
    const std::string &Filter() const { return m_filter; }
    const std::vector<PointCouponChoice> &Choices() const { return m_choices; }
    //! "积分:" + "0.0" of a choice.
    static std::string PointsText(const PointCouponChoice &choice);
    bool Pick(int index);
    const PointCouponChoice *Picked() const { return m_picked ? &*m_picked : nullptr; }

private:
    PointCouponSources m_sources;
    std::string m_filter;
    std::vector<PointCouponChoice> m_choices;
    std::optional<PointCouponChoice> m_picked;
};

using PointCouponPickerRunner = std::function<bool(PointCouponTypePickerModel &)>;
//! True with the picked parameter or activity detail (the other null) in `choice`.
bool SelectPointTicketParam(const PointCouponSources &sources, const PointCouponPickerRunner &run,
                            PointCouponChoice &choice);

} // namespace cards
