// The windows of points into stored value ("积分转储值") and of the point pre-exchange with its
// pick-up page ("积分预兑换"). Every rule is the models'; the windows forward the cashier's
// entries and keys and show the models' state.
#pragma once

#include "cards/points/PointsToDepositModel.h"
#include "cards/points/PreConsumePointModel.h"
#include "ui/TouchDialog.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace cards {

class TFrmTouchPointToDeposit : public ui::TouchDialog
{
public:
    TFrmTouchPointToDeposit(PointsToDepositModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLineEdit *PointsEdit() const { return m_points; }
    QLineEdit *DepositEdit() const { return m_deposit; }
    QPushButton *ExchangeButton() const { return m_exchange; }
    void Exchange();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();

    PointsToDepositModel &m_model;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_deposit = nullptr;
    QPushButton *m_exchange = nullptr;
    bool m_filling = false;
};

//! Shows the screen modally; true when it closed with OK after a conversion.
bool RunPointToDepositScreen(PointsToDepositModel &model, const ui::DialogContext &context);

class TFrmTouchPreConsumePoint : public ui::TouchDialog
{
public:
    TFrmTouchPreConsumePoint(PreConsumePointModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QComboBox *GoodsList(int line) const { return m_goods[static_cast<std::size_t>(line)]; }
    QLineEdit *TotalEdit() const { return m_total; }
    QTableWidget *Grid() const { return m_grid; }
    void Book();
    void ShowPage(PreConsumePage page);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();
    void FillGrid();

    PreConsumePointModel &m_model;
    std::array<QComboBox *, 3> m_goods{};
    std::array<QLineEdit *, 3> m_counts{};
    std::array<QLineEdit *, 3> m_points{};
    std::array<QPushButton *, 2> m_pages{};
    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_total = nullptr;
    QPushButton *m_exchange = nullptr;
    QTableWidget *m_grid = nullptr;
    bool m_filling = false;
};

//! Shows the screen modally.
void RunPreConsumePointScreen(PreConsumePointModel &model, const ui::DialogContext &context);

} // namespace cards
