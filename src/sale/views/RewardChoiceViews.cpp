/*
 * Shows a reward choice model as a grid and sends clicks, scanned codes and keys back to it; the
 * dialog keeps no ticks or amounts of its own. Ticking, asking for units and weighing change the
 * model first, and Refresh then redraws the grid from it. OK closes the dialog only when the model
 * agrees, while reject tells the model before closing. The two concrete dialogs differ only in
 * their object name and in the column offset they pass.
 */
#include "sale/views/RewardChoiceViews.h"

#include "core/Format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

TRewardChoiceView::TRewardChoiceView(std::unique_ptr<calc::TMoneyRewardChoiceModel> model,
                                     TReadWeight readWeight,
                                     const ui::DialogContext &context,
                                     QWidget *parent,
                                     int offset)
    : TChoiceDialog(context, parent)
    , m_model(std::move(model))
    , m_readWeight(std::move(readWeight))
    , m_offset(offset)
    , m_tips(new QLabel(this))
    , m_grid(new QTableWidget(this))
{
    using ui::Q;
    setWindowTitle(Q("促销提示"));
    resize(760, 480);
    m_tips->setObjectName("lblTips");
    m_tips->setWordWrap(true);
    m_tips->setText(Q(m_model->Tips()));
    // With offset 0 the columns are tick 0, name 1, price 2, limit 3 and chosen units 4. Offset 1
    // puts the reward's name in column 1 and moves the rest right, so chosen units sit in 5.
    // Refresh and ClickCell count on this same layout.
    QStringList headers{QString()};
    if (m_offset == 1)
        headers << Q("活动名称");
    headers << Q("商品名称") << Q("促销价格") << Q("最大可购数量") << Q("选购数量");
    SetUpChoiceGrid(*m_grid, "asgItem", headers, 1 + m_offset);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int c) { ClickCell(r, c); });

    auto *content = new QVBoxLayout;
    content->addWidget(new QLabel(Q("促销提示：请收银员提醒顾客"), this));
    content->addWidget(m_tips);
    content->addWidget(m_grid, 1);
    auto *weigh = ChoiceButton(this, "btnWeight", "称重(F3)");
    connect(weigh, &QPushButton::clicked, this, [this] { PressWeigh(); });
    Finish(content, weigh);
}

void TRewardChoiceView::Refresh()
{
    const auto &rows = m_model->Rows();
    // The grid keeps one data row below its header even when the reward lists none.
    m_grid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto &row = rows[std::size_t(r)];
        m_grid->setItem(r, 0, ChoiceCheckCell(row.Ticked));
        if (m_offset == 1)
            m_grid->setItem(r, 1, ChoiceCell(row.RewardName, false));
        m_grid->setItem(r, 1 + m_offset, ChoiceCell(row.Name, false));
        m_grid->setItem(r, 2 + m_offset, ChoiceCell(core::Format("%.2f", row.Price), true));
        m_grid->setItem(r, 3 + m_offset, ChoiceCell(core::Format("%.3f", row.MostUnits), true));
        m_grid->setItem(r, 4 + m_offset, ChoiceCell(core::Format("%.3f", row.ChosenUnits), true));
    }
    // A negative cursor row means the model points at no row, and the grid's current cell is left
    // alone.
    if (m_model->CursorRow() >= 0)
        m_grid->setCurrentCell(m_model->CursorRow(), 4 + m_offset);
}

void TRewardChoiceView::ClickCell(int row, int column)
{
    // An empty reward still shows one blank row, so a click can bring row 0 while the model has no
    // rows; 0 >= 0 stops it here.
    if (row < 0 || row >= static_cast<int>(m_model->Rows().size()))
        return;
    // Tick, names and price all toggle: columns 0 to 2 with offset 0, 0 to 3 with offset 1. A
    // click on the limit column does nothing.
    if (column <= 2 + m_offset) {
        m_model->Toggle(row);
        Refresh();
        m_input->setFocus();
    } else if (column == 4 + m_offset) {
        m_model->EditChosenUnits(row);
        Refresh();
    }
}

bool TRewardChoiceView::EnterCode(const std::string &code)
{
    return m_model->EnterCode(code);
}

void TRewardChoiceView::PressOk()
{
    if (m_model->Ok())
        accept();
}

void TRewardChoiceView::PressWeigh()
{
    // This is the grid's current row, not the model's cursor row. It is -1 when no cell is
    // current, and the check below turns that away as well as the blank row.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= static_cast<int>(m_model->Rows().size()))
        return;
    m_model->Weigh(row, m_readWeight);
    Refresh();
}

void TRewardChoiceView::reject()
{
    m_model->Cancel();
    TChoiceDialog::reject();
}

void TRewardChoiceView::keyPressEvent(QKeyEvent *event)
{
    // F3 is no key of the shared dialog routing: it reaches the dialog when no control takes it.
    if (event->key() == Qt::Key_F3) {
        PressWeigh();
        return;
    }
    TChoiceDialog::keyPressEvent(event);
}

TFrmTouchSelectPromtionItem::TFrmTouchSelectPromtionItem(std::unique_ptr<calc::TMoneyRewardChoiceModel> model,
                                                         TReadWeight readWeight,
                                                         const ui::DialogContext &context,
                                                         QWidget *parent)
    : TRewardChoiceView(std::move(model), std::move(readWeight), context, parent, 0)
{
    setObjectName("FrmTouchSelectPromtionItem");
}

TFrmTouchSelectPromtionMoney::TFrmTouchSelectPromtionMoney(std::unique_ptr<calc::TMoneyRewardChoiceModel> model,
                                                           TReadWeight readWeight,
                                                           const ui::DialogContext &context,
                                                           QWidget *parent)
    : TRewardChoiceView(std::move(model), std::move(readWeight), context, parent, 1)
{
    setObjectName("FrmTouchSelectPromtionMoney");
}

} // namespace sale
