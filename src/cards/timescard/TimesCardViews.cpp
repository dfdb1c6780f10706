/*
 * Builds four modal Qt dialogs over models that the caller owns and lends by reference: entering a
 * card, choosing among several, settling the goods of an exchange, and selling a card. Input goes
 * to the model first, and the widgets are drawn from what the model then holds, so the rules stay
 * out of the windows. The OK paths accept a dialog only after its model has agreed, and the Run
 * functions at the end turn that result into a bool or a card. Each constructor creates its
 * widgets before the first drawing, because the drawing methods use them unchecked.
 */
#include "cards/timescard/TimesCardViews.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

// Starts with no rows, so a caller sets the row count before filling. TimesCardRow leaves column 0
// without an item, which means headers needs one entry more than a row has cells. The parent owns
// the table.
QTableWidget *TimesCardGrid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

// Puts cell c into column c + 1. rightFrom counts table columns, not cells: with 4, cell 2 lands
// in column 3 and keeps the default alignment, while cell 3 lands in column 4 and is
// right-aligned. The row must already exist, since setItem adds none.
void TimesCardRow(QTableWidget *table, int row, const std::vector<std::string> &cells, int rightFrom)
{
    for (std::size_t c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(ui::Q(cells[c]));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (static_cast<int>(c) + 1 >= rightFrom)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns the item and deletes the one it replaces, so a row can be refilled on
        // every redraw without leaking.
        table->setItem(row, static_cast<int>(c) + 1, item);
    }
}

} // namespace

// --- the input dialog ---------------------------------------------------------------------------

TFrmExchangeCard::TFrmExchangeCard(TimesCardInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_tips(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    setObjectName("TFrmExchangeCard");
    setWindowTitle(ui::Q(TimesCardInputModel::kCaption));
    m_tips->setObjectName("lblTips");
    m_edit->setObjectName("edtInput");
    auto *layout = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    // A panel's position here is the number ChooseMedium casts to the model's Medium and
    // ShowMedium compares with the current one, so the order must follow the enum's values.
    const char *names[] = {"pnlCode", "pnlPhone", "pnlPay"};
    const char *captions[] = {"次卡条码", "手机号码", "付款码"};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QPushButton(ui::Q(captions[i]), this);
        panel->setObjectName(names[i]);
        connect(panel, &QPushButton::clicked, this, [this, i] { ChooseMedium(i); });
        panels->addWidget(panel);
        m_panels[static_cast<std::size_t>(i)] = panel;
    }
    layout->addLayout(panels);
    layout->addWidget(m_tips);
    layout->addWidget(m_edit);
    auto *keys = new QGridLayout;
    keys->setObjectName("tchKey1");
    for (int k = 0; k <= 13; ++k) {
        // No key has the number 10; Key() has no branch for it either.
        if (k == 10)
            continue;
        const QString caption = k < 10 ? QString::number(k) : k == 11 ? ui::Q("清除") : k == 12 ? ui::Q("确定") : ui::Q("取消");
        auto *key = new QPushButton(caption, this);
        key->setObjectName(QString("tchKey1_%1").arg(k));
        connect(key, &QPushButton::clicked, this, [this, k] { Key(k); });
        // Closes the gap left by 10 so the four-column grid has no hole: key 9 is at 9 (row 2,
        // column 1), key 11 at 10 (row 2, column 2) and key 13 at 12 (row 3, column 0).
        const int at = k < 10 ? k : k - 1;
        keys->addWidget(key, at / 4, at % 4);
    }
    layout->addLayout(keys);
    // textEdited fires for the user's edits but not for setText, so writing the model's text back
    // below does not run this handler again.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.SetInput(ui::S(text));
        // The model may keep something other than what was typed. The box is rewritten only then,
        // because setText moves the cursor to the end and would disturb an edit in the middle of
        // the text.
        if (ui::Q(m_model.Input()) != text)
            m_edit->setText(ui::Q(m_model.Input()));
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { Ok(); });
    InstallKeyRouting();
    // The dialog may open with a barcode in the box (its reason already shown).
    ShowMedium();
    m_edit->setText(ui::Q(m_model.Input()));
}

TFrmExchangeCard::~TFrmExchangeCard() = default;

// The cast is unchecked, so medium must be a valid Medium value; the panels pass 0 to 2. The model
// switches first because ShowMedium reads the current medium and its tips back from it.
void TFrmExchangeCard::ChooseMedium(int medium)
{
    m_model.ChooseMedium(static_cast<TimesCardInputModel::Medium>(medium));
    ShowMedium();
    m_edit->clear();
    m_edit->setFocus();
}

// Restyles all three panels each time, so the one chosen before loses its highlight without having
// to be remembered.
void TFrmExchangeCard::ShowMedium()
{
    const int medium = static_cast<int>(m_model.CurrentMedium());
    for (int i = 0; i < 3; ++i) {
        QPushButton *panel = m_panels[static_cast<std::size_t>(i)];
        panel->setStyleSheet(i == medium ? "background-color: yellow; border-style: inset;" : "border-style: outset;");
    }
    m_tips->setText(ui::Q(m_model.Tips()));
}

// Digits are added to the end of the model's input, wherever the cursor is, and the box then shows
// what the model kept. Other numbers than those handled here are ignored.
void TFrmExchangeCard::Key(int key)
{
    if (key >= 0 && key <= 9) {
        m_model.SetInput(m_model.Input() + std::to_string(key));
        m_edit->setText(ui::Q(m_model.Input()));
    } else if (key == 11) {
        // Both sides are cleared by hand: clear() does not emit textEdited, so the model would
        // otherwise keep the old input and the next digit would be appended to it.
        m_model.SetInput("");
        m_edit->clear();
    } else if (key == 12) {
        Ok();
    } else if (key == 13) {
        reject();
    }
}

// Serves the keypad, the Return key and the dialog's key routing alike.
void TFrmExchangeCard::Ok()
{
    // Takes the text from the box once more, so that text placed there by code, which emits no
    // textEdited, also reaches the model before it decides.
    m_model.SetInput(ui::S(m_edit->text()));
    if (m_model.Ok()) {
        accept();
        return;
    }
    // On refusal the dialog stays open with the text selected, so the next typed character
    // replaces it.
    m_edit->selectAll();
    m_edit->setFocus();
}

bool TFrmExchangeCard::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { Ok(); });
}

// Selecting the text lets typing replace a barcode that was already in the box when the dialog
// opened.
void TFrmExchangeCard::OnShown()
{
    m_edit->setFocus();
    m_edit->selectAll();
}

// --- the choice ---------------------------------------------------------------------------------

TFrmTouchSelectExchange::TFrmTouchSelectExchange(TimesCardChoiceModel &model, const ui::DialogContext &context,
                                                 QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_grid(TimesCardGrid(this, "asgExchange",
                           {"", ui::Q("次卡名称"), ui::Q("总次数"), ui::Q("可用次数"), ui::Q("有效期")}))
{
    setObjectName("TFrmTouchSelectExchange");
    setWindowTitle(ui::Q(TimesCardChoiceModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto *keys = new QHBoxLayout;
    auto *ok = new QPushButton(ui::Q("确定（F2）"), this);
    auto *cancel = new QPushButton(ui::Q("取消(F12)"), this);
    keys->addStretch();
    keys->addWidget(ok);
    keys->addWidget(cancel);
    layout->addLayout(keys);
    // The rows are filled once, here. The grid is not sorted, so a grid row number is also the
    // model's row index, which the click handler and ShowSelection rely on.
    m_grid->setRowCount(static_cast<int>(m_model.RowCount()));
    for (std::size_t r = 0; r < m_model.RowCount(); ++r) {
        TimesCardRow(m_grid, static_cast<int>(r), m_model.RowCells(r), 2);
        // Column 4, the validity, was right-aligned with the counts because rightFrom is 2; this
        // turns it back to the left. item() returns null for an empty cell, so RowCells must give
        // at least four cells.
        m_grid->item(static_cast<int>(r), 4)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_model.Ok())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Only the model needs telling, as the table highlights a clicked row by itself. selectRow
    // does not emit cellClicked, so ShowSelection never comes back through here.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.Select(static_cast<std::size_t>(row));
    });
    InstallKeyRouting();
    ShowSelection();
}

TFrmTouchSelectExchange::~TFrmTouchSelectExchange() = default;

// Copies the model's selection to the grid. With no rows there is nothing to select and the model
// is not asked.
void TFrmTouchSelectExchange::ShowSelection()
{
    if (m_model.RowCount() > 0)
        m_grid->selectRow(static_cast<int>(m_model.Selected()));
}

bool TFrmTouchSelectExchange::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    // The arrows move the selection in the model and the grid follows, so the highlighted row
    // stays the one Ok() will use. What happens at either end of the list is up to the model.
    if (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up) {
        if (event.key() == Qt::Key_Down)
            m_model.Down();
        else
            m_model.Up();
        ShowSelection();
        return true;
    }
    return RouteOkCancel(key, [this] {
        if (m_model.Ok())
            accept();
    });
}

// --- the goods ------------------------------------------------------------------------------------

TFrmTouchExchangeConsume::TFrmTouchExchangeConsume(TimesCardConsumptionModel &model, const ui::DialogContext &context,
                                                   QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_name(new QLabel(this))
    , m_grid(TimesCardGrid(this, "asgPosItem",
                           {"", ui::Q("商品名称"), ui::Q("商品代码"), ui::Q("商品条码"), ui::Q("零售价"), ui::Q("数量")}))
{
    setObjectName("TFrmTouchExchangeConsume");
    setWindowTitle(ui::Q(TimesCardConsumptionModel::kCaption));
    m_name->setObjectName("lblName");
    QFont font = m_grid->font();
    font.setPointSize(12);
    m_grid->setFont(font);
    // every column in view, the quantity the cashier taps included: the names take the room
    // and the code, the barcode, the price and the quantity whole, at their text's width
    m_grid->setColumnWidth(0, 24);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int column = 2; column <= 5; ++column)
        m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_grid);
    auto *keys = new QHBoxLayout;
    auto *ok = new QPushButton(ui::Q("确定"), this);
    auto *cancel = new QPushButton(ui::Q("取消"), this);
    keys->addStretch();
    keys->addWidget(ok);
    keys->addWidget(cancel);
    layout->addLayout(keys);
    resize(760, 480);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Column 5 is the quantity, the one column whose click changes the model. A click elsewhere
    // just redraws.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 5)
            m_model.ClickQuantity(static_cast<std::size_t>(row));
        Redraw();
    });
    InstallKeyRouting();
    Redraw();
}

TFrmTouchExchangeConsume::~TFrmTouchExchangeConsume() = default;

// Refills the whole grid from the model. setRowCount drops surplus rows if the list has shrunk,
// and rightFrom 4 puts the price and the quantity on the right.
void TFrmTouchExchangeConsume::Redraw()
{
    m_name->setText(ui::Q(m_model.Label()));
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        TimesCardRow(m_grid, static_cast<int>(r), m_model.RowCells(r), 4);
}

void TFrmTouchExchangeConsume::Ok()
{
    if (m_model.Ok())
        accept();
}

bool TFrmTouchExchangeConsume::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // While the model does not take Enter as OK, the key is declined before routing, so it cannot
    // settle the exchange; the other keys are routed as usual.
    if (key == core::PromptKey::Enter && !m_model.EnterIsOk())
        return false;
    return RouteOkCancel(key, [this] { Ok(); });
}

// --- the sale ----------------------------------------------------------------------------------

TFrmVipExchangeCard::TFrmVipExchangeCard(TimesCardPurchaseModel &model, const ui::DialogContext &context,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_types(new QComboBox(this))
    , m_tenders(new QComboBox(this))
    , m_deliver(new QPushButton(ui::Q("确定(F2)"), this))
{
    setObjectName("TFrmVipExchangeCard");
    setWindowTitle(ui::Q(TimesCardPurchaseModel::kCaption));
    m_types->setObjectName("cbbExchange");
    m_tenders->setObjectName("cbbPaymentType");
    auto *form = new QFormLayout;
    // Makes a display-only box. No pointer is kept: Redraw finds the box again through its object
    // name, so a name changed here must be changed there too.
    const auto field = [this, form](const char *name, const char *caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEnabled(false);
        form->addRow(ui::Q(caption), edit);
    };
    field("edtPhone", "手机号码");
    field("edtName", "会员名称");
    field("edtLevel", "会员等级");
    field("edtAmount", "次卡数量");
    auto *typeRow = new QHBoxLayout;
    auto *pickType = new QPushButton("...", this);
    typeRow->addWidget(m_types, 1);
    typeRow->addWidget(pickType);
    form->addRow(ui::Q("次卡名称"), typeRow);
    field("edtChannel", "可用渠道");
    field("edtValid", "可用次数");
    field("edtDate", "有 效 期");
    field("edtMoney", "售价金额");
    auto *tenderRow = new QHBoxLayout;
    auto *pickTender = new QPushButton("...", this);
    tenderRow->addWidget(m_tenders, 1);
    tenderRow->addWidget(pickTender);
    form->addRow(ui::Q("收款方式"), tenderRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *keys = new QHBoxLayout;
    auto *cancel = new QPushButton(ui::Q("取消(F12)"), this);
    keys->addStretch();
    keys->addWidget(m_deliver);
    keys->addWidget(cancel);
    layout->addLayout(keys);
    // Redraw empties and refills this list, which itself changes the index. m_drawing keeps those
    // changes from being taken as the cashier's choice and from starting Redraw again inside
    // itself; a negative index means nothing is chosen.
    connect(m_types, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_drawing || index < 0)
            return;
        m_model.ChooseType(static_cast<std::size_t>(index));
        Redraw();
    });
    connect(m_tenders, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_drawing && index >= 0)
            m_model.ChooseTender(static_cast<std::size_t>(index));
    });
    connect(pickType, &QPushButton::clicked, this, [this] {
        m_model.PickType();
        Redraw();
    });
    connect(pickTender, &QPushButton::clicked, this, [this] {
        m_model.PickTender();
        Redraw();
    });
    connect(m_deliver, &QPushButton::clicked, this, [this] { Deliver(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    InstallKeyRouting();
    Redraw();
}

TFrmVipExchangeCard::~TFrmVipExchangeCard() = default;

// Returns null when no line edit has this name. Redraw uses the result unchecked, so it may ask
// only for names given in the constructor.
QLineEdit *TFrmVipExchangeCard::Field(const char *name) const
{
    return findChild<QLineEdit *>(name);
}

void TFrmVipExchangeCard::Redraw()
{
    // Must be set before the lists are touched: adding the first item to an empty combo box
    // selects it, and unguarded that would choose type 0 in the model.
    m_drawing = true;
    const model::TCustomerDTO &member = m_model.Member();
    Field("edtPhone")->setText(ui::Q(member.Phone));
    Field("edtName")->setText(ui::Q(member.Name));
    Field("edtLevel")->setText(ui::Q(m_model.LevelName()));
    Field("edtAmount")->setText(QString::number(m_model.EnabledCards()));
    m_types->clear();
    for (const auto &type : m_model.Types())
        m_types->addItem(ui::Q(type.Name));
    // Index -1 leaves the box blank when the model has no choice yet, undoing the automatic
    // selection of the first item.
    m_types->setCurrentIndex(m_model.ChosenType() ? static_cast<int>(*m_model.ChosenType()) : -1);
    m_tenders->clear();
    for (const std::string &tender : m_model.Tenders())
        m_tenders->addItem(ui::Q(tender));
    m_tenders->setCurrentIndex(m_model.ChosenTender() ? static_cast<int>(*m_model.ChosenTender()) : -1);
    // The order is fixed as channel, uses, validity and price. The cells are read without a size
    // check, so the model must give four even when no type is chosen.
    const std::vector<std::string> cells = m_model.TypeCells();
    Field("edtChannel")->setText(ui::Q(cells[0]));
    Field("edtValid")->setText(ui::Q(cells[1]));
    Field("edtDate")->setText(ui::Q(cells[2]));
    Field("edtMoney")->setText(ui::Q(cells[3]));
    m_deliver->setEnabled(m_model.DeliverEnabled());
    m_drawing = false;
}

// Has three outcomes: success accepts; failure with closeCancel set closes the dialog as
// cancelled; any other failure keeps it open and redraws, since the attempt may have changed the
// model.
void TFrmVipExchangeCard::Deliver()
{
    bool closeCancel = false;
    if (m_model.Deliver(closeCancel)) {
        accept();
        return;
    }
    if (closeCancel) {
        reject();
        return;
    }
    Redraw();
}

bool TFrmVipExchangeCard::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Enter never sells from here, whichever widget has the focus; the sale needs the button or
    // another key that is routed to OK.
    if (key == core::PromptKey::Enter)
        return false;
    return RouteOkCancel(key, [this] { Deliver(); });
}

bool RunVipExchangeCardDialog(TimesCardPurchaseModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmVipExchangeCard dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool RunExchangeCardDialog(TimesCardInputModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmExchangeCard dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The dialog's own Ok() calls only decide whether it may close, and their result is dropped. The
// card is fetched by asking the model again, so Ok() must give the same answer twice for an
// unchanged selection.
std::optional<TExchangeCardDTO> RunSelectExchangeDialog(TimesCardChoiceModel &model, const ui::DialogContext &context,
                                                        QWidget *parent)
{
    TFrmTouchSelectExchange dialog(model, context, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return model.Ok();
}

bool RunExchangeConsumeDialog(TimesCardConsumptionModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmTouchExchangeConsume dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace cards
