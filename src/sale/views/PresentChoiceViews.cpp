/*
 * Shows two present-choice dialogs, each owning the model it draws. A click is sorted by its
 * column into ticking a row or editing a quantity, the model carries it out, and Refresh then
 * redraws the cells from the model. The first dialog also shows the article that triggers the
 * promotion, whose quantity may be editable; the second has only the list of presents. OK closes
 * either dialog only when its model accepts the choice.
 */
#include "sale/views/PresentChoiceViews.h"

#include "core/Format.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

namespace {

//! The condition line's quantity column.
constexpr int kConditionQuantityColumn = 4;
//! Clicks on these columns and before tick a present row.
constexpr int kLastToggleColumn = 4;

//! Fills the present columns shared by both dialogs: check box, present, name, unit, price.
void FillPresentCells(QTableWidget &grid, int r, const calc::TPresentRow &row)
{
    // Columns 0 to 4 are the same in both dialogs, which lets them share kLastToggleColumn. Each
    // dialog adds its own columns from 5 on.
    grid.setItem(r, 0, ChoiceCheckCell(row.Ticked));
    grid.setItem(r, 1, ChoiceCell(row.PresentName, false));
    grid.setItem(r, 2, ChoiceCell(row.Name, false));
    grid.setItem(r, 3, ChoiceCell(row.Unit, false));
    grid.setItem(r, 4, ChoiceCell(core::Format("%.2f", row.Price), true));
}

} // namespace

// Takes over the model and lays out the grids with their headings; the article and present cells
// are filled in Refresh. The grids and the label have the dialog as parent, so Qt deletes them
// with it.
TFrmTouchPolicyPresent::TFrmTouchPolicyPresent(std::unique_ptr<calc::TPresentChoiceModel> model,
                                               const ui::DialogContext &context,
                                               QWidget *parent)
    : TChoiceDialog(context, parent)
    , m_model(std::move(model))
    , m_detail(new QTableWidget(this))
    , m_grid(new QTableWidget(this))
    , m_itemMax(new QLabel(this))
{
    using ui::Q;
    setObjectName("FrmTouchPolicyPresent");
    setWindowTitle(Q("赠品促销"));
    resize(860, 560);
    SetUpChoiceGrid(*m_detail, "asgDetail",
                    {QString(), Q("商品名称"), Q("计量单位"), Q("单价"), Q("数量"), Q("小计金额")}, 1);
    // The upper grid holds a single row, the triggering article, which is why its click handler
    // passes on only the column.
    m_detail->setRowCount(1);
    m_detail->setMaximumHeight(80);
    SetUpChoiceGrid(*m_grid, "asgItem",
                    {QString(), Q("活动名称"), Q("商品名称"), Q("计量单位"), Q("特价"), Q("赠送上限"), Q("已赠送"),
                     Q("剩余可赠数量")},
                    2);
    m_itemMax->setObjectName("lblItemMax");
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int c) { ClickCell(r, c); });
    connect(m_detail, &QTableWidget::cellClicked, this, [this](int, int c) { ClickConditionCell(c); });

    auto *content = new QVBoxLayout;
    content->addWidget(new QLabel(Q("促销提示：请收银员提醒顾客\n数量列，可以编辑调整条件商品数量"), this));
    content->addWidget(m_detail);
    content->addWidget(new QLabel(Q("请选择促销商品  数量列可编辑"), this));
    content->addWidget(m_itemMax);
    content->addWidget(m_grid, 1);
    Finish(content);
    m_detail->setCurrentCell(0, kConditionQuantityColumn);
}

void TFrmTouchPolicyPresent::Refresh()
{
    using ui::Q;
    const model::TPosOrderDetail &trigger = m_model->Trigger();
    m_detail->setItem(0, 1, ChoiceCell(trigger.OrderDetailItem, false));
    m_detail->setItem(0, 2, ChoiceCell(m_model->ConditionUnit(), false));
    m_detail->setItem(0, 3, ChoiceCell(core::Format("%.2f", trigger.OrderDetailPrice), true));
    // Quantities show three decimals and money two: a quantity of 2 reads 2.000 and a price of 3.5
    // reads 3.50.
    m_detail->setItem(0, 4, ChoiceCell(core::Format("%.3f", m_model->ConditionQuantity()), true));
    m_detail->setItem(0, 5, ChoiceCell(core::Format("%.2f", m_model->ConditionMoney()), true));
    m_itemMax->setText(Q(m_model->ItemMaxText()));
    // The label takes no room when the model has no limit text to show.
    m_itemMax->setVisible(!m_model->ItemMaxText().empty());
    const auto &rows = m_model->Rows();
    // An empty list still gets one row, so that the current cell set below exists. ClickCell
    // ignores taps on it, since row 0 is not below a size of 0.
    m_grid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto &row = rows[std::size_t(r)];
        FillPresentCells(*m_grid, r, row);
        m_grid->setItem(r, 5, ChoiceCell(row.LimitText, true));
        m_grid->setItem(r, 6, ChoiceCell(core::Format("%.3f", row.Given), true));
        m_grid->setItem(r, 7, ChoiceCell(core::Format("%.3f", row.Units), true));
    }
    // The cursor goes to the editable quantity column of the model's row, or to the first row when
    // the model has none (a negative CursorRow).
    m_grid->setCurrentCell(m_model->CursorRow() >= 0 ? m_model->CursorRow() : 0, 7);
}

void TFrmTouchPolicyPresent::ClickCell(int row, int column)
{
    // The grid can have a row that the model lacks, so the row is checked before the model is
    // asked to act on it.
    if (row < 0 || row >= static_cast<int>(m_model->Rows().size()))
        return;
    // Columns 0 to 4 tick or untick the row and column 7 asks for its quantity. Columns 5 and 6,
    // the limit and the quantity already given, are for reading only.
    if (column <= kLastToggleColumn)
        m_model->Toggle(row);
    else if (column == 7)
        m_model->EditUnits(row);
    // Runs even when the column did nothing: the click has moved the grid's current cell, and this
    // returns it to the model's row.
    Refresh();
}

void TFrmTouchPolicyPresent::ClickConditionCell(int column)
{
    // The model decides whether the condition quantity may be changed; a click on another column
    // is ignored as well.
    if (column != kConditionQuantityColumn || !m_model->ConditionEditable())
        return;
    m_model->EditConditionQuantity();
    // The whole dialog is redrawn, as the condition's amount and the presents on offer can follow
    // from the new quantity.
    Refresh();
}

bool TFrmTouchPolicyPresent::EnterCode(const std::string &code)
{
    m_model->EnterCode(code);
    return false;
}

void TFrmTouchPolicyPresent::PressOk()
{
    // A refusal by the model leaves the dialog open with the ticks and quantities as they were.
    if (m_model->Ok())
        accept();
}

// Owns its model like the dialog above, but lists only presents and has no row for the triggering
// article.
TFrmTouchSelectNewPresent::TFrmTouchSelectNewPresent(std::unique_ptr<calc::TBuyNPresentChoiceModel> model,
                                                     const ui::DialogContext &context,
                                                     QWidget *parent)
    : TChoiceDialog(context, parent)
    , m_model(std::move(model))
    , m_grid(new QTableWidget(this))
{
    using ui::Q;
    setObjectName("FrmTouchSelectNewPresent");
    setWindowTitle(Q("赠品促销"));
    resize(760, 480);
    SetUpChoiceGrid(*m_grid, "asgItem",
                    {QString(), Q("活动名称"), Q("商品名称"), Q("计量单位"), Q("特价"), Q("数量")}, 2);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int c) { ClickCell(r, c); });
    auto *content = new QVBoxLayout;
    content->addWidget(new QLabel(Q("促销提示：请收银员提醒顾客"), this));
    content->addWidget(m_grid, 1);
    Finish(content);
}

void TFrmTouchSelectNewPresent::Refresh()
{
    const auto &rows = m_model->Rows();
    // Keeps one row for an empty list, as in the other dialog.
    m_grid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto &row = rows[std::size_t(r)];
        FillPresentCells(*m_grid, r, row);
        m_grid->setItem(r, 5, ChoiceCell(core::Format("%.3f", row.Units), true));
    }
    // Unlike the other dialog, this one leaves the grid's current cell alone when the model has no
    // cursor row.
    if (m_model->CursorRow() >= 0)
        m_grid->setCurrentCell(m_model->CursorRow(), 5);
}

void TFrmTouchSelectNewPresent::ClickCell(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(m_model->Rows().size()))
        return;
    // The quantity is column 5 here, directly after the shared columns, so a click on any of the
    // columns 0 to 5 has an effect.
    if (column <= kLastToggleColumn)
        m_model->Toggle(row);
    else if (column == 5)
        m_model->EditUnits(row);
    Refresh();
}

bool TFrmTouchSelectNewPresent::EnterCode(const std::string &code)
{
    m_model->EnterCode(code);
    return false;
}

void TFrmTouchSelectNewPresent::PressOk()
{
    if (m_model->Ok())
        accept();
}

} // namespace sale
