// The electronic coupon dialog "电子消费券" over its model: the platform panels, the code edit
// with its numeric pad, the coupon list with check boxes, the item tiles of an item coupon and
// the buttons, with F2 (OK), F12/Esc (close) and F5 to F10 (the platforms). Also the session's
// environment for it and the coupon type chooser of the till.
#pragma once

#include "calc/coupons/ThirdCouponTypePick.h"
#include "sale/coupons/CouponInputModel.h"

#include <QDialog>
#include <QPalette>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sale {

//! The type choice as the touch dialog "消费券类型选择".
class TTouchThirdCouponChooser final : public calc::coupons::IThirdCouponChooser
{
public:
    explicit TTouchThirdCouponChooser(QWidget *parent = nullptr) : m_parent(parent) {}
    std::optional<std::size_t> Choose(const std::vector<calc::coupons::TThirdCouponRow> &rows) override;

private:
    QWidget *m_parent;
};

class TFrmCouponInput final : public QDialog
{
public:
    //! The model is shown already.
    TFrmCouponInput(coupons::TCouponInputModel &model, QWidget *parent = nullptr);

    QLineEdit *Edit() const { return m_edit; }
    QTableWidget *CouponGrid() const { return m_coupons; }
    QTableWidget *TileGrid() const { return m_tiles; }
    QPushButton *Panel(const std::string &name) const;
    void PressEnter();
    void PressOk();
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    coupons::TCouponInputModel &m_model;
    std::vector<std::pair<std::string, QPushButton *>> m_panels;
    //! The panels' colours when not chosen.
    QPalette m_panelPalette;
    QLabel *m_tip = nullptr;
    QLineEdit *m_edit = nullptr;
    QTableWidget *m_coupons = nullptr;
    QTableWidget *m_tiles = nullptr;
    QLabel *m_chosen = nullptr;
    bool m_refreshing = false;
};

//! The dialog's environment from the till's session: the branch resource, the tenant and
//! front-end switches, the member centre and coupon centre calls, the item service, and the
//! weighing through `weigh`.
coupons::TCouponInputEnv SessionCouponInputEnv(core::IPrompt &prompt,
                                                calc::coupons::IThirdCouponChooser &chooser,
                                                std::function<std::optional<double>(double)> weigh,
                                                bool trafficItemServer);

//! Runs the dialog; true on OK, with the coupons and the chosen lines (the lines also on cancel).
bool RunCouponInput(coupons::TCouponInputModel &model,
                    std::unique_ptr<model::TTicketParamArray> &coupons,
                    std::unique_ptr<model::TPosOrderDetailArray> &lines,
                    QWidget *parent);

} // namespace sale
