// What points buy at the till: the card programme's goods and the goods of the point exchange
// activities in force today, in one list sorted by points, with the keyword filter and the
// goods picker the point screens share.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/memberdto.h"
#include "services/retail/RetailPosRpcService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cards {

//! One goods of an activity with the pieces the server counts as exchanged of it.
using TPointDetailItem = services::TPointDetailItem;

//! The activity kind whose details name coupon types; its details are not goods.
inline constexpr const char *kCouponActivity = "COUPON";

//! One entry of the goods list: card-programme goods or activity goods (with its activity).
//! The entry shares the cached lists the goods come from.
struct TSortPoitObject
{
    std::shared_ptr<const model::TPointExchange> Exchange;
    std::shared_ptr<const model::TPointOrderDetail> Detail;
    std::shared_ptr<const model::TPointOrder> Activity;
    //! Points per unit: GoodsPoint or PointOrderDetailPoint; the sort key.
    double Points = 0;
    std::string Code;
    std::string Name;
    std::vector<std::string> Barcodes;
};

using TPointGoodsList = std::vector<TSortPoitObject>;

//! What the goods list is built from; the till's cached lists unless a caller fills it.
struct PointGoodsSources
{
    std::shared_ptr<const model::TPointExchangeArray> CardGoods;
    std::shared_ptr<const model::TPointOrderArray> Activities;
    int BranchNum = 0;
    core::TDateTime Today;
    std::function<std::shared_ptr<const model::TPosItem>(int itemNum)> FindItem;
};

//! An applied-branch list lets this branch: empty, or an entry 0 or this branch.
bool PointAppliesToBranch(const model::TAppliedBranchArray *branches, int branchNum);
//! The filter text as the pinyin initials compare it: small letters raised.
std::string PointFilterKeyword(std::string text);

//! The till's cached card goods and activities, its branch and today by `clock`.
PointGoodsSources TillPointGoodsSources(const core::IClock &clock, bool withCardGoods);

//! The activity's period holds today (both days included, time of day ignored) and, with a
//! week mask, its character at today's weekday (Monday 1 .. Sunday 7) is "1".
bool IsPointActivityValidToday(const model::TPointOrder &activity, core::TDateTime today);

//! True for an activity whose number `seen` holds already (then it is offered once only);
//! otherwise its number is noted. An activity without number is never a repeat.
bool IsRepeatedPointActivity(const model::TPointOrder &activity, std::set<std::string> &seen);

//! The card goods (with `withCardGoods`) of this branch and the non-coupon activity goods valid
//! today, sorted by points ascending.
TPointGoodsList BuildPointGoodsList(bool withCardGoods, const PointGoodsSources &sources);

//! Empty keyword: everything; else the keyword (upper case) in the name's pinyin initials, or
//! equal to the code or to one of the barcodes.
bool MatchPointGoodsFilter(const TSortPoitObject &entry, const std::string &keyword);

//! The goods' caption: activity goods of more than one piece a unit "%.2f*%s", else the name.
std::string PointGoodsCaption(const TSortPoitObject &entry);

//! The item is known to the till and eliminated or deleted.
bool IsPointGoodsItemGone(const TSortPoitObject &entry, const PointGoodsSources &sources);

//! An activity goods' total limit is on (above 0.001 in absolute value).
bool HasTotalLimit(const model::TPointOrderDetail &detail);
//! The amount the server counts as taken of that activity goods: matched by activity, item and
//! (when not 0) grade; 0 when the list has none.
double FindConsumePointAmount(const std::vector<TPointDetailItem> &taken, const model::TPointOrderDetail &detail);
//! "【已兑完】" applies: a total limit and taken (divided by the grade's rate) − total above −0.0001.
bool IsPointGoodsSoldOut(const model::TPointOrderDetail &detail, const std::vector<TPointDetailItem> &taken,
                         double gradeRate = 1);
//! The query entries of every limited goods of today's non-coupon activities.
std::vector<TPointDetailItem> LimitedGoodsQuery(const model::TPointOrderArray *activities, core::TDateTime today);

//! The cell `rows` rows and `steps` columns from `current` in a grid of `count` cells, `columns`
//! a row, staying inside the rows and columns used; a move onto an empty cell stays put.
int MovePointGridCell(int current, int count, int columns, int rows, int steps);

//! One cell of a picker grid.
struct PointPickerCell
{
    int Index = -1; //!< the entry behind the cell
    std::string Name;
    std::string Points; //!< "积分:" + "0.0"
    bool SoldOut = false;
};

//! The goods picker ("积分兑换物品选择"): 6 cells a row, 5 rows a page; goods with money are left
//! out, and so are goods whose item is eliminated or deleted.
class PointGoodsPickerModel
{
public:
    static constexpr int kColumns = 6;
    static constexpr int kRowsPerPage = 5;
    static constexpr int kCellWidth = 80;
    static constexpr int kCellHeight = 75;

    PointGoodsPickerModel(TPointGoodsList list, PointGoodsSources sources,
                          std::vector<TPointDetailItem> taken, bool online);

    void SetFilter(const std::string &text);
    const std::string &Filter() const { return m_filter; }
    const std::vector<PointPickerCell> &Cells() const { return m_cells; }
    int Rows() const;
    int Columns() const;

    int Current() const { return m_current; }
    //! Moves the current cell by rows and columns, staying inside the grid; only with the
    //! shortcuts on (the arrows of the filter box).
    void Move(int rows, int columns, bool shortcuts);
    //! The page holding the current cell, and the page steps (F3/F4).
    int Page() const { return m_page; }
    int Pages() const;
    void PriorPage();
    void NextPage();

    //! Picks the cell's goods; false for a cell without goods.
    bool Pick(int cell);
    const TSortPoitObject *Picked() const { return m_picked; }
    const TPointGoodsList &List() const { return m_list; }

private:
    void Fill();

    TPointGoodsList m_list;
    PointGoodsSources m_sources;
    std::vector<TPointDetailItem> m_taken;
    bool m_online;
    std::string m_filter;
    std::vector<PointPickerCell> m_cells;
    int m_current = 0;
    int m_page = 0;
    const TSortPoitObject *m_picked = nullptr;
};

//! Runs the picker over `list`; true with exactly one of the outs set.
using PointGoodsPickerRunner = std::function<bool(PointGoodsPickerModel &)>;
bool SelectPointExchangeGoods(const TPointGoodsList &list, const PointGoodsSources &sources,
                              std::vector<TPointDetailItem> taken, bool online,
                              const PointGoodsPickerRunner &run,
                              std::shared_ptr<const model::TPointExchange> &exchange,
                              std::shared_ptr<const model::TPointOrderDetail> &detail);

} // namespace cards
