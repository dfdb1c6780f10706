// The member detail screen ("消费卡明细内容") without widgets: one card user as the central card
// system knows it - the card and holder fields, the wallet totals and the ten record pages
// (deposits, consumptions, point exchanges, replacements, losses, changes, special operations,
// renewals, coupons, point history) as grids of texts - read once when the screen opens. From
// it the cashier reprints a deposit or consumption receipt, opens the order behind a
// consumption, and starts the undo of a point exchange, the refund of a deposit and the appeal
// of its platform coupon, which the till hands in as ports.
#pragma once

#include "cards/detail/CouponPaging.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/promotions.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cards {

namespace carddetailtexts {
inline constexpr const char *kCaption = "消费卡明细内容";
inline constexpr const char *kReading = "开始读取会员";
inline constexpr const char *kReadFailed = "readCardDetail错误[%s]";
inline constexpr const char *kSelectFirst = "请先选择单据！";
inline constexpr const char *kCouponRange = "显示%d-%d, 共%d条";
inline constexpr const char *kPointHistoryNote = "仅展示近一年记录，更多内容请到后台查询";
inline constexpr const char *kTotal = "合计";
inline constexpr const char *kReprintRight = "重打帐单";
inline constexpr const char *kRefundRight = "有单反储值";
inline constexpr const char *kPointReturnRight = "积分兑换";
inline constexpr const char *kQuery = "查询";
inline constexpr const char *kDepositReturn = "退款";
inline constexpr const char *kPointReturn = "积分退货";
inline constexpr const char *kAppeal = "申诉";
} // namespace carddetailtexts

//! The record pages in their order on the screen (the page index callers open with).
enum class DetailPage {
    Deposits = 0,
    Consumes,
    Points,
    Replaces,
    Losses,
    Registers,
    Logs,
    Relats,
    Coupons,
    PointHistory,
};
inline constexpr int kDetailPageCount = 10;

//! The colour a consumption row is drawn in.
enum class DetailRowColour { Plain, Fuchsia, Red };

struct DetailRow
{
    //! Column 0 is the row number; empty cells for the one empty row of a grid without records.
    std::vector<std::string> Cells;
    //! The row's record (owned by the screen); null for the empty row.
    const model::TROComplexType *Record = nullptr;
    DetailRowColour Colour = DetailRowColour::Plain;
};

//! One record page as its grid shows it.
struct DetailGrid
{
    std::string Name;
    //! The page caption with its count ("存款记录(3)").
    std::string Caption;
    std::vector<std::string> Headers;
    //! Never empty: a grid without records keeps one empty row.
    std::vector<DetailRow> Rows;
    //! The totals line ("合计" and the sums), empty for a grid without one.
    std::vector<std::string> Footer;
    std::set<int> RightAligned;
    std::set<int> Hidden;
    //! Columns widened from their designed width (pixels).
    std::map<int, int> Widths;
    //! The selected row; -1 none.
    int Selected = -1;
};

//! What the refund and the appeal of a deposit act on.
struct DetailDepositSelection
{
    //! The selected row of the deposits page; null when none is.
    const model::TCardDeposit *Deposit = nullptr;
    const model::TCardUser *Card = nullptr;
    //! The member shown, or null.
    const model::TCustomerDTO *Member = nullptr;
    //! The points the screen shows for the card.
    double Points = 0;
    //! The phone the screen shows (for a receipt of a card user without one).
    std::string Phone;
};

//! A page of a member's coupons and how many the member centre holds in all.
struct DetailCouponPage
{
    int Total = 0;
    std::unique_ptr<model::TTicketSendDetailArray> Coupons;
};

struct CardUserDetailParts
{
    core::IPrompt *Prompt = nullptr;
    //! IcCardEnabled: the gift columns are hidden.
    bool IcCardEnabled = false;

    // --- reads; each may raise. Null: the till's own (member centre and card services) -----
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMemberByCardUserNum;
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &customerId)> ReadMemberById;
    //! The member's coupons in state 3 from the first row, as many as the last row index,
    //! sorted by their send time (newest first), valid from the date on.
    std::function<DetailCouponPage(const std::string &customerId, int cardUserNum, int first, int last,
                                   core::TDateTime validFrom)>
        ReadCoupons;
    //! The member's point history between the dates, newest first (page 0 of 5000).
    std::function<std::unique_ptr<model::TCustomerPointArray>(const std::string &customerId, int cardUserNum,
                                                              core::TDateTime from, core::TDateTime to)>
        ReadPointHistory;
    //! The card's points when no member is shown.
    std::function<double(int cardUserNum, int cardType)> ReadCardPoint;
    //! The branch name of the tenant. Null: the session's cached branches.
    std::function<std::string(int branchNum)> BranchName;

    // --- rights (null: the session's) --------------------------------------------------------
    //! The logged-in user holds the right (no question asked).
    std::function<bool(const std::string &resource, const std::string &action)> HasPrivilege;
    //! The right with the temporary authorisation; refusals shown. Null: params::CheckPrivilege.
    std::function<bool(const std::string &resource)> CheckPrivilege;
    //! The right, its refusal shown as a tip.
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilegeWithTip;

    // --- what the screen starts (null: the cashier is told the entry is not built) -----------
    //! Reprints a deposit receipt (the reprint mark set) and prints a consumption receipt.
    std::function<void(const model::TCardDeposit &deposit)> ReprintDeposit;
    std::function<void(const model::TCardConsume &consume)> PrintConsume;
    std::function<void(const std::string &orderNo)> ShowPosOrderViewByNo;
    //! Ctrl+D: the designer of the member detail report.
    std::function<void()> DesignReport;
    //! The undo of the point exchange (the record, the card user, the card's exchange records,
    //! the member id); true when it was undone.
    std::function<bool(const model::TConsumePoint &record, const model::TCardUser &card,
                       const model::TConsumePointArray &records, const std::string &customerId)>
        ShowUnConsumePointForm;
    //! The refund of the selected deposit; true when its reversal was stored (the deposits are
    //! then read again). Every refusal and failure is shown by the refund itself.
    std::function<bool(const DetailDepositSelection &selection)> RefundDeposit;
    //! The appeal of the selected refunded deposit's platform coupon; true when taken back.
    std::function<bool(const DetailDepositSelection &selection)> AppealCoupon;
};

class CardUserDetailModel
{
public:
    enum class Outcome { Open, Cancelled };
    enum class ReturnAction { DepositRefund, PointReturn };

    //! Reads everything of the card user (and of the member with that id when the card user
    //! has none); a failed read is shown once and the screen opens with what was read.
    CardUserDetailModel(int cardUserNum, int pageIndex, const std::string &customerId, CardUserDetailParts parts);

    const model::TCardUser &Card() const { return *m_data.PeekCardUser(); }
    const model::TCardUserData &Data() const { return m_data; }
    const model::TCustomerDTO *Member() const { return m_member.get(); }
    const std::string &CustomerId() const { return m_customerId; }
    double Points() const { return m_points; }

    //! The text of a header or wallet field by its label ("会员编号", "当前积分", ...).
    std::string Field(const std::string &label) const;
    bool FieldVisible(const std::string &label) const { return !m_hiddenFields.count(label); }
    bool ShowsLocked() const { return m_locked; }
    bool ShowsLost() const { return m_lost; }
    bool ShowsRecycled() const { return m_recycled; }

    const DetailGrid &Grid(DetailPage page) const { return m_grids[static_cast<std::size_t>(page)]; }
    DetailPage CurrentPage() const { return m_page; }
    const std::string &CouponRange() const { return m_couponRange; }
    const CouponPaging &Paging() const { return m_paging; }
    int CouponTotal() const { return m_couponTotal; }

    bool PrintVisible() const { return m_printVisible; }
    bool ReturnVisible() const { return m_returnVisible; }
    ReturnAction ReturnRuns() const { return m_returnAction; }
    //! "退款" or "积分退货", as the return button runs.
    std::string ReturnCaption() const;
    Outcome State() const { return m_outcome; }

    // --- actions --------------------------------------------------------------------------
    void SelectPage(DetailPage page);
    void SelectRow(DetailPage page, int row);
    //! The click on a column header: sorts the page's rows by that column (again: the other
    //! way) and numbers them anew.
    void SortBy(DetailPage page, int column);
    //! "<<", "<", ">", ">>": each re-reads the page when it moved.
    void FirstCoupons();
    void PreviousCoupons();
    void NextCoupons();
    void LastCoupons();
    void Print();
    void DesignReport();
    void Cancel() { m_outcome = Outcome::Cancelled; }
    //! A double click on a consumption row opens its sale order.
    void OpenConsumeOrder(int row);
    //! The return button: the point return on the point exchanges page, else the refund.
    void RunReturn();
    void PointReturn();
    void DepositRefund();
    void CouponAppeal();

private:
    void ReadAll(int cardUserNum);
    void ReadCouponPage();
    void MoveCoupons(bool moved);
    void FillHeader();
    void FillGrids();
    void FillCoupons();
    void FillPointHistory();
    void RefillGrid(DetailPage page);
    std::unique_ptr<model::TConsumePointArray> FindPointRecords(int cardUserNum) const;
    void RereadAfterRefund(bool refunded);
    DetailDepositSelection DepositSelection() const;
    const model::TROComplexType *SelectedRecord(DetailPage page) const;
    std::string BranchText(int branchNum) const;
    bool NotBuilt(bool filled, const char *name);
    //! Runs a read or action step; a failure is logged and shown as the detail read error.
    bool Guarded(const std::function<void()> &step);
    void Set(const std::string &label, std::string text) { m_fields[label] = std::move(text); }

    CardUserDetailParts m_parts;
    model::TCardUserData m_data;
    std::unique_ptr<model::TCustomerDTO> m_member;
    std::string m_customerId;
    double m_points = 0;
    CouponPaging m_paging;
    int m_couponTotal = 0;
    std::unique_ptr<model::TTicketSendDetailArray> m_coupons = std::make_unique<model::TTicketSendDetailArray>();
    std::unique_ptr<model::TCustomerPointArray> m_pointHistory = std::make_unique<model::TCustomerPointArray>();
    std::map<std::string, std::string> m_fields;
    std::set<std::string> m_hiddenFields;
    bool m_locked = false;
    bool m_lost = false;
    bool m_recycled = false;
    std::vector<DetailGrid> m_grids = std::vector<DetailGrid>(kDetailPageCount);
    //! The column each grid was last sorted by, and whether downwards.
    std::map<DetailPage, std::pair<int, bool>> m_sorted;
    DetailPage m_page = DetailPage::Deposits;
    std::string m_couponRange;
    bool m_printVisible = true;
    bool m_returnVisible = true;
    ReturnAction m_returnAction = ReturnAction::DepositRefund;
    Outcome m_outcome = Outcome::Open;
};

//! Opens the screen of the card user and runs it (`run` shows it modally).
void ShowCardUserDetailForm(int cardUserNum, int pageIndex, const std::string &customerId,
                            const CardUserDetailParts &parts, const std::function<void(CardUserDetailModel &)> &run);

} // namespace cards
