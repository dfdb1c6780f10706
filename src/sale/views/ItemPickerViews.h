// The two item pickers of code entry: the bar-item list ("请选择商品", "多品一码" when one
// barcode stands for several items) and the matrix list of a matrix item ("选择销售商品分类(").
// Their rows are built by pure functions; the Qt dialogs only show them and answer.
#pragma once

#include "sale/BarcodeSearch.h"
#include "sale/SalePorts.h"
#include "sale/dialogs/ChangePriceModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace sale {

struct TBarItemRow
{
    std::string Barcode;
    std::string Name;
    std::string Price;
};

//! The rows of the bar-item picker: the caller's code (else the item's first barcode, a grade's
//! own barcode), the name (the matrix text in brackets, a grade's name), the regular price
//! "0.00/unit" (half the price per jin under UserJinPrice for "公斤").
std::vector<TBarItemRow> BarItemRows(const std::vector<TBarPosItem> &candidates, const std::string &code, bool jinPrice);

//! The matrix picker's caption and rows: matrix barcode, matrix code, ItemMatrix01..05.
std::string MatrixPickerCaption(const model::TPosItem &item);
std::vector<std::vector<std::string>> MatrixRows(const model::TPosItem &item);

//! The bar-item picker as a touch dialog.
class TTouchBarItemPicker final : public IBarItemPicker
{
public:
    explicit TTouchBarItemPicker(QWidget *parent = nullptr) : m_parent(parent) {}
    int SelectBarItem(const std::string &caption,
                      const std::vector<TBarPosItem> &candidates,
                      const std::string &code) override;

private:
    QWidget *m_parent;
};

//! The sale screen's dialogs: the matrix picker, the line price dialog, the serial-number,
//! client account, bearer coupon, client order, salesperson and package choices, the price
//! history, the coupon and return dialogs and the weighing.
class TTouchSaleDialogs final : public ISaleDialogs
{
public:
    explicit TTouchSaleDialogs(core::IPrompt &prompt, QWidget *parent = nullptr);
    //! The chosen matrix, a copy the caller owns; null on cancel.
    std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &item) override;
    //! The price dialog of a line with all three modes, floored by the hand discount given.
    std::optional<TPriceChange> ChangeLinePrice(const std::string &unit,
                                                double price,
                                                double maxHandDiscount,
                                                double amount,
                                                double stdPrice) override;
    //! The price dialog of an entry: the unit price only, no floor.
    std::optional<double>
    ChangePriceDialog(const std::string &unit, double price, double amount, double stdPrice) override;
    //! How the price dialog runs; by default its Qt view, modally.
    void SetChangePriceRun(ChangePriceRun run) { m_changePriceRun = std::move(run); }
    //! The chosen serial's number; nothing on cancel.
    std::optional<std::string> ChooseSerialNumber(const model::TPosItem &item, int storehouseNum) override;
    std::unique_ptr<model::TPosClient> SelectPosClient() override;
    //! The count cell is edited in place when the till's keyboard shortcuts are enabled, else
    //! by the number dialog.
    std::unique_ptr<model::TTicketParamArray> SelectBearerCoupons(double couponsInOrder) override;
    std::unique_ptr<model::TPosOrder> SelectClientOrder(const model::TPosOrderArray &orders) override;
    void ShowClientItemHistory(const std::string &clientFid, int itemNum) override;
    std::unique_ptr<model::TPosOrder> SelectHeldOrder(const model::TPosOrderArray &orders) override;
    //! The chosen salesperson, one of the caller's records; null on cancel.
    const model::TEmployee *SelectWaiter(const std::vector<model::TEmployee *> &salesmen) override;
    //! The reason dialog under the label with the reasons given; "..." picks through the prompt.
    std::optional<std::string> InputReason(const std::string &label, const std::vector<std::string> &reasons) override;
    bool SelectTicketsByNumberRange(model::TTicketSendDetailArray &coupons) override;
    bool SelectMemberTickets(model::TTicketSendDetailArray &coupons,
                             int cardUserNum,
                             const std::string &customerId,
                             bool showAllAllowed) override;
    bool SelectOneTicket(model::TTicketSendDetailArray &coupons) override;
    bool ShowValidTicketForm(std::shared_ptr<const model::TTicketParam> &type,
                             std::unique_ptr<model::TTicketSendDetail> &coupon) override;
    //! OK half a second after showing; the Enter ending a scanned code does not answer.
    bool ShowConfirmDialogV2(const std::string &question) override;
    //! The packaging articles of this branch as tiles, then the count.
    std::unique_ptr<model::TPosItemPackage> ChoosePosItemPackage(const model::TPosItem &item) override;
    std::unique_ptr<model::TCustomizePackage> ShowSelectCustomizePackageForm() override;
    std::unique_ptr<model::TCustomizePackageGroupDetailArray>
    ShowSelectPackageGroupForm(const model::TCustomizePackage &package) override;
    //! The till talks to the test server, whose traffic items stay out of packages.
    bool TrafficItemServer = false;
    //! The weighing dialog of the configured scale model, set by the host; a weight on OK.
    using WeighRun = std::function<std::optional<double>(double unitPrice)>;
    void SetWeighRun(WeighRun run) { m_weighRun = std::move(run); }
    //! Through the host's weighing; without one the row is not there.
    std::optional<double> ReadScaleWeight(double unitPrice) override;
    //! The electronic coupon dialog of the sale screen.
    bool ShowCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons,
                         std::unique_ptr<model::TPosOrderDetailArray> &lines,
                         bool hasPlatformCoupon,
                         bool hasActiveLines) override;
    //! The member's coupons judged against the order (the sent-coupon pick).
    bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order) override;
    //! The card deposit screens' coupon entry: true with the one stored-value coupon and its
    //! platform.
    bool ShowCardDepositCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons, std::string &platform);
    //! The number of the earlier order of a return, over the active shift's orders.
    bool InputReturnOrderNo(std::string &orderNo, std::string &authoriser) override;
    //! The lines to return; the note's reasons through InputReason.
    bool SelectReturnLines(const model::TPosOrder &earlier,
                           std::unique_ptr<model::TPosOrder> &returnOrder,
                           const std::string &authoriser) override;
    //! The touch item chooser "商品选择" over the items given.
    const model::TPosItem *SelectPosItem(const std::vector<const model::TPosItem *> &items) override;

private:
    std::optional<TPriceChange>
    RunPriceDialog(const std::string &unit, double price, double amount, double stdPrice, int layout, double limit);

    core::IPrompt &m_prompt;
    QWidget *m_parent;
    ChangePriceRun m_changePriceRun;
    WeighRun m_weighRun;
};

} // namespace sale
