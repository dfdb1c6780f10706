/*
 * Draws two coupon models and forwards clicks, keys and codes to them. In both dialogs an action
 * first changes the model and Redraw then rebuilds the widgets from it, so the widgets hold no
 * state of their own that counts. The redemption window stays open through code entry and settling
 * until its model agrees to close. The item choice closes once its model accepts OK, and its
 * runner then takes the chosen lines out of the model.
 */
#include "checkout/views/CouponItemDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Writes one row from firstColumn on, with the editable flag taken off so the cashier cannot type
// into the grid. The table owns the items and deletes the ones they replace, which lets Redraw
// call this again for the same row.
void SetRow(QTableWidget *table, int row, const std::vector<std::string> &cells, int firstColumn)
{
    for (std::size_t c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(ui::Q(cells[c]));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, static_cast<int>(c) + firstColumn, item);
    }
}

// Starts with no rows, and the column count follows from the headers: four headers make four
// columns. The row and column numbers used by the callers depend on the order of these headers.
QTableWidget *MakeGrid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    return table;
}

} // namespace

TFrmCouponItemInput::TFrmCouponItemInput(TCouponItemRedeemModel &model, const ui::DialogContext &context,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_tip(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_coupons(MakeGrid(this, "asgCoupon", {"", ui::Q("券类型"), ui::Q("面值"), ui::Q("券号")}))
    , m_lines(MakeGrid(this, "asgOrderDetail",
                   {"#", ui::Q("商品项目"), ui::Q("数量"), ui::Q("单价"), ui::Q("金额")}))
    , m_count(new QLabel(this))
    , m_money(new QLabel(this))
    , m_couponSale(new QLabel(this))
    , m_couponValue(new QLabel(this))
    , m_ok(new QPushButton(ui::Q("结算(F2)"), this))
    , m_cancel(new QPushButton(ui::Q("关闭(F12)"), this))
{
    setObjectName("TFrmCouponItemInput");
    setWindowTitle(ui::Q(TCouponItemRedeemModel::kCaption));
    // Has to come before the loop over Panels below, because the buttons are created from the
    // panels the model holds at that moment.
    m_model.Show();
    m_tip->setObjectName("lblTips");
    m_edit->setObjectName("edtPrintedNum");
    auto *layout = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    for (const TRedeemPanel &panel : m_model.Panels()) {
        auto *button = new QPushButton(ui::Q(panel.Caption), this);
        button->setObjectName(QString::fromStdString(panel.Name));
        // The name is copied into the lambda, so the click does not depend on the panel object of
        // this loop still being there.
        connect(button, &QPushButton::clicked, this, [this, name = panel.Name] {
            m_model.ClickPanel(name);
            Redraw();
        });
        panels->addWidget(button);
        // Buttons are kept in the order of the model's panels, since Redraw pairs the two lists by
        // index.
        m_panels.push_back(button);
    }
    layout->addLayout(panels);
    layout->addWidget(m_tip);
    layout->addWidget(m_edit);
    layout->addWidget(m_coupons);
    layout->addWidget(m_lines);
    auto *totals = new QHBoxLayout;
    for (QLabel *label : {m_count, m_money, m_couponSale, m_couponValue})
        totals->addWidget(label);
    layout->addLayout(totals);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { EnterCode(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Settle(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CloseDialog(); });
    // The table raises itemChanged for changes made by code too. Without the m_drawing test,
    // Redraw filling the check boxes would be taken for clicks and would call itself again. Column
    // 0 is the only one with a check box.
    connect(m_coupons, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_drawing || item->column() != 0)
            return;
        m_model.ClickCheckBox(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
        Redraw();
    });
    // Qt numbers its function keys in sequence, so key 5 gives Key_F1 + 4, which is Key_F5, and
    // the model is told 5. The loop covers F5 to F8.
    for (int key = 5; key <= 8; ++key)
        connect(new QShortcut(QKeySequence(Qt::Key_F1 + key - 1), this), &QShortcut::activated, this, [this, key] {
            m_model.FunctionKey(key);
            Redraw();
        });
    InstallKeyRouting();
    Redraw();
}

TFrmCouponItemInput::~TFrmCouponItemInput() = default;

void TFrmCouponItemInput::OnShown()
{
    m_edit->setFocus();
}

void TFrmCouponItemInput::Redraw()
{
    // Held true until all cells are written, so that the itemChanged handler ignores the changes
    // made here. An early return added in between would leave the check boxes dead.
    m_drawing = true;
    const auto &panels = m_model.Panels();
    // Both sizes are checked, as the model's list could differ in length from the buttons made in
    // the constructor.
    for (std::size_t i = 0; i < panels.size() && i < m_panels.size(); ++i) {
        m_panels[i]->setVisible(panels[i].Visible);
        m_panels[i]->setStyleSheet(panels[i].Selected ? "background-color: yellow;" : "");
    }
    m_tip->setText(ui::Q(m_model.Tip()));
    // setText moves the caret to the end and drops the selection even for an equal text, so it is
    // called only when the text differs.
    if (m_edit->text() != ui::Q(m_model.EditText))
        m_edit->setText(ui::Q(m_model.EditText));
    const auto &rows = m_model.Rows();
    m_coupons->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto *box = new QTableWidgetItem;
        // Enabled and checkable only: the box can be ticked, but not selected or edited.
        box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        box->setCheckState(rows[r].Ticked ? Qt::Checked : Qt::Unchecked);
        m_coupons->setItem(static_cast<int>(r), 0, box);
        std::vector<std::string> cells = m_model.RowCells(r);
        // The first cell belongs to the check box column, which is filled above. After the erase,
        // what was cell 1 is written to column 1, so the other cells keep their own column
        // numbers. RowCells must therefore return at least one cell.
        cells.erase(cells.begin());
        SetRow(m_coupons, static_cast<int>(r), cells, 1);
    }
    const int lines = m_model.Lines().Count();
    m_lines->setRowCount(lines);
    for (int i = 0; i < lines; ++i)
        SetRow(m_lines, i, m_model.LineCells(i), 0);
    m_count->setText(ui::Q(m_model.CountText()));
    m_money->setText(ui::Q(m_model.MoneyText()));
    m_couponSale->setText(ui::Q(m_model.CouponSaleText()));
    m_couponValue->setText(ui::Q(m_model.CouponValueText()));
    m_ok->setEnabled(m_model.SettleEnabled());
    m_drawing = false;
}

void TFrmCouponItemInput::EnterCode()
{
    // The model works on its own EditText, so the typed code is copied there first. Redraw then
    // brings back whatever the model left in it, and the selection lets the next scan overwrite
    // it.
    m_model.EditText = ui::S(m_edit->text());
    m_model.EnterCode();
    Redraw();
    m_edit->selectAll();
    m_edit->setFocus();
}

void TFrmCouponItemInput::Settle()
{
    // The button stays off while the model settles; Redraw then sets it again from SettleEnabled.
    m_ok->setEnabled(false);
    m_model.Settle();
    Redraw();
    m_edit->setFocus();
}

void TFrmCouponItemInput::CloseDialog()
{
    // The model may refuse to close, and the window then stays open. The close button, F12 and Esc
    // all pass through here.
    if (m_model.Close())
        reject();
}

bool TFrmCouponItemInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        CloseDialog();
        return true;
    }
    if (key == core::PromptKey::F2) {
        Settle();
        return true;
    }
    return false;
}

// EnterIsOk is read once, at construction; a later change in the model does not reach this window.
TFrmTouchSelectItem::TFrmTouchSelectItem(TTouchSelectItemModel &model, const ui::DialogContext &context,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_name(new QLabel(this))
    , m_grid(MakeGrid(this, "asgPosItem",
                  {"", ui::Q("商品名称"), ui::Q("商品代码"), ui::Q("商品条码"), ui::Q("零售价"), ui::Q("数量")}))
    , m_ok(new QPushButton(ui::Q("确定"), this))
    , m_cancel(new QPushButton(ui::Q("取消"), this))
    , m_enterIsOk(model.EnterIsOk())
{
    setObjectName("TFrmTouchSelectItem");
    setWindowTitle(ui::Q(TTouchSelectItemModel::kCaption));
    m_name->setObjectName("lblName");
    QFont font = m_grid->font();
    font.setPointSize(12);
    m_grid->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_grid);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Column 5 is the quantity, the last of the six headers. A click there changes it through
        // the model, while a double click on any cell is OK.
        if (column == 5) {
            m_model.ClickQuantity(static_cast<std::size_t>(row));
            Redraw();
        }
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Ok(); });
    InstallKeyRouting();
    Redraw();
}

TFrmTouchSelectItem::~TFrmTouchSelectItem() = default;

void TFrmTouchSelectItem::Redraw()
{
    m_name->setText(ui::Q(m_model.Label()));
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    // Cells start at column 1, so cell 4 of a row lands in the quantity column 5. Column 0 gets no
    // item.
    for (std::size_t r = 0; r < rows.size(); ++r)
        SetRow(m_grid, static_cast<int>(r), m_model.RowCells(r), 1);
}

void TFrmTouchSelectItem::Ok()
{
    if (m_model.Ok())
        accept();
}

bool TFrmTouchSelectItem::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    // When Enter is not OK, the key is left unhandled here and false is returned.
    if (key == core::PromptKey::Enter && m_enterIsOk) {
        Ok();
        return true;
    }
    return false;
}

bool RunCouponItemInputDialog(TCouponItemRedeemModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmCouponItemInput dialog(model, context, parent);
    dialog.exec();
    return false;
}

std::unique_ptr<model::TPosOrderDetailArray>
RunTouchSelectItemDialog(TTouchSelectItemModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmTouchSelectItem dialog(model, context, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Reached only after an accepted OK, so a cancelled choice never takes the lines out of the
    // model.
    return model.TakeLines();
}

} // namespace checkout
