/*
 * Runs the assemble/split order dialog as a thin layer over TAssembleSplitModel, which holds the
 * values and decides the rules. Taps, typed text and keys go to the model, and Refresh then writes
 * the model's state back into the fields and the line grid. While Refresh writes, m_filling is set
 * so that the change signals it causes are not taken for the cashier's input. Typed cells are
 * handed over through queued calls, so the grid is not redrawn inside its own signal. ReadHeader
 * has to run before a Refresh wherever typed header text should survive, because Refresh
 * overwrites the fields.
 */
#include "sale/views/AssembleSplitView.h"

#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "ui/GridCells.h"
#include "ui/LayoutHelpers.h"
#include "ui/TouchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <utility>

namespace sale {

namespace {

// Column 0 holds only the row marker, so Refresh fills cells from column 1 on. The header labels
// and the width settings below have to agree with this count.
constexpr int kColumns = 13;

// The header figures pass through this text in both directions: Refresh shows them with it and
// ReadHeader parses them back. A quantity of 0.12345 is shown as "0.123", and 0.123 is what the
// model holds after the next ReadHeader.
QString Text3(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return QString::fromLatin1(text);
}

// A day count of zero stands for no date and gives an empty text instead of 1899-12-30.
QString DateText(core::TDateTime value)
{
    return value.Value() == 0 ? QString() : QString::fromStdString(core::FormatDateTime("yyyy-mm-dd", value));
}

// Each field takes two grid columns, the label in column * 2 and the edit right after it. Row 3,
// column 2 thus puts the label at (3, 4) and the edit at (3, 5), and widgets placed by hand in the
// header have to use the same doubled numbers.
QLineEdit *AddField(QGridLayout *grid, QWidget *parent, int row, int column, const char *label, const char *name)
{
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, column * 2);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

// The day count of the record is days since 1899-12-30.
const QDate kDayZero(1899, 12, 30);
// Qt's pattern, where MM is the month; the core formatter in DateText writes the month as mm. The
// date cells are parsed with this pattern too, so the text the model gives for a production date
// has to match it, or the cell's editor opens on today.
constexpr const char *kDateFormat = "yyyy-MM-dd";

// The floor drops the time of day: 45000.75 becomes day 45000, which is 2023-03-15. Zero becomes
// 1899-12-30 itself.
QDate DayOf(core::TDateTime value)
{
    return kDayZero.addDays(static_cast<qint64>(std::floor(value.Value())));
}

// Inverse of DayOf for whole days. 1899-12-30 gives 0 again, so a header date that was never set
// goes through the date field and comes back as unset.
core::TDateTime DayCount(const QDate &date)
{
    return core::TDateTime(static_cast<double>(kDayZero.daysTo(date)));
}

// Tells only which columns can be typed into at all. Refresh adds the other two conditions: the
// row belongs to a real line, and the model is not read-only.
bool Editable(int column)
{
    using M = TAssembleSplitModel;
    return column == M::kColQuantity || column == M::kColAssistQuantity || column == M::kColLot
           || column == M::kColProducingDate;
}

//! A tap on a date puts the cursor between its digits, where a typed digit is refused (the part
//! is full already): the part tapped is selected instead, so that the digits typed next replace
//! it and go on to the month and the day.
class TapSelectsDatePart final : public QObject
{
public:
    // The date edit is the parent, so the filter is deleted with it and callers need not keep the
    // pointer.
    explicit TapSelectsDatePart(QDateEdit &date)
        : QObject(&date)
        , m_date(date)
    {
        // Taps land on the line edit inside the date edit, not on the date edit itself, so the
        // filter has to sit there.
        if (auto *text = date.findChild<QLineEdit *>())
            text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Done on release because the press has placed the cursor by then, and currentSection
        // follows the cursor. The event is not consumed, so the line edit still gets its release.
        if (event->type() == QEvent::MouseButtonRelease && !m_date.isReadOnly())
            m_date.setSelectedSection(m_date.currentSection());
        return false;
    }

private:
    QDateEdit &m_date;
};

//! A line's production date typed or chosen in its cell. An empty cell opens on today and stays
//! empty unless a date is chosen or Enter takes today's: a tap on it and away writes nothing.
class DateCellEditor final : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;
    // True once the cashier has settled on a date; DateCellDelegate writes the cell only then.
    bool Taken = false;

protected:
    // Enter on an unchanged date emits no dateChanged, so it has to set the flag itself. This
    // comes before the delegate commits the editor, so setModelData already sees it.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            Taken = true;
        QDateEdit::keyPressEvent(event);
    }
};

// Edits the production date as text in kDateFormat. The view calls createEditor, then
// setEditorData, and setModelData when the edit ends; DateCellEditor::Taken carries through these
// steps whether there is anything to write.
class DateCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new DateCellEditor(parent);
        editor->setDisplayFormat(QString::fromLatin1(kDateFormat));
        editor->setCalendarPopup(true);
        new TapSelectsDatePart(*editor);
        // Covers typed digits as well as a day picked in the calendar popup.
        connect(editor, &QDateEdit::dateChanged, editor, [editor] { editor->Taken = true; });
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *dates = static_cast<DateCellEditor *>(editor);
        // An empty or unreadable cell text gives an invalid date, which is replaced by today as
        // the starting point.
        const QDate date = QDate::fromString(index.data(Qt::EditRole).toString(), QString::fromLatin1(kDateFormat));
        // Without the blocker, setting the starting date would emit dateChanged and mark it as
        // taken, and an empty cell would get today's date merely by being opened.
        const QSignalBlocker quiet(dates);
        dates->setDate(date.isValid() ? date : QDate::currentDate());
        dates->Taken = false;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Leaving out setData also means no cellChanged, so the model hears nothing. An empty cell
        // opened on today and left stays empty; the same cell closed with Enter gets today's date.
        const auto *dates = static_cast<DateCellEditor *>(editor);
        if (dates->Taken)
            model->setData(index, dates->date().toString(QString::fromLatin1(kDateFormat)), Qt::EditRole);
    }
};

} // namespace

// Builds the widgets, connects them, and only then fills them through Refresh. The model is kept
// by reference and has to outlive the dialog.
TAssembleSplitDialog::TAssembleSplitDialog(TAssembleSplitModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchAssembleSplit"));
    setWindowTitle(QString::fromUtf8(TAssembleSplitModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    m_fid = AddField(header, this, 0, 0, "单据流水号", "edtFid");
    m_fid->setEnabled(false);
    m_item = AddField(header, this, 0, 1, "商品项目", "edtItemName");
    m_item->setReadOnly(true);
    // The field is read-only, but a press on it is caught in eventFilter and starts the model's
    // item selection.
    m_item->installEventFilter(this);
    header->addWidget(new QLabel(QStringLiteral("仓库"), this), 0, 4);
    m_storehouse = new QComboBox(this);
    m_storehouse->setObjectName(QStringLiteral("cbbStorehouseNum"));
    // Added in the model's order, because the box index is passed to ChooseStorehouse and
    // StorehouseIndex is set back as the box index.
    for (const auto &storehouse : model.Storehouses())
        m_storehouse->addItem(QString::fromStdString(storehouse->StorehouseName));
    header->addWidget(m_storehouse, 0, 5);
    m_date = AddField(header, this, 1, 0, "操作日期", "dedtDate");
    m_date->setEnabled(false);
    header->addWidget(new QLabel(QStringLiteral("方式"), this), 1, 2);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cbbType"));
    for (const std::string &mode : TAssembleSplitModel::Modes())
        m_mode->addItem(QString::fromStdString(mode));
    // Lets eventFilter ask the model before the list drops down.
    m_mode->installEventFilter(this);
    header->addWidget(m_mode, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("备注"), this), 1, 4);
    auto *memoRow = new QHBoxLayout;
    m_memo = new QLineEdit(this);
    m_memo->setObjectName(QStringLiteral("edtMemo"));
    memoRow->addWidget(m_memo, 1);
    auto *memoButton = new QToolButton(this);
    memoButton->setObjectName(QStringLiteral("btnString"));
    memoButton->setText(QStringLiteral("..."));
    memoButton->setEnabled(!model.ReadOnly());
    memoRow->addWidget(memoButton);
    header->addLayout(memoRow, 1, 5);
    m_state = AddField(header, this, 2, 0, "状态", "edtStateName");
    m_state->setEnabled(false);
    m_amount = AddField(header, this, 2, 1, "数量", "edtAmount");
    m_amount->installEventFilter(this);
    m_price = AddField(header, this, 2, 2, "单价", "edtPrice");
    m_price->setEnabled(false);
    m_lot = AddField(header, this, 3, 0, "批次", "edtLotNum");
    m_lot->setReadOnly(model.ReadOnly());
    m_lot->installEventFilter(this);
    header->addWidget(new QLabel(QStringLiteral("生产日期"), this), 3, 2);
    m_produce = new QDateEdit(this);
    m_produce->setObjectName(QStringLiteral("dedtProduce"));
    m_produce->setDisplayFormat(QString::fromLatin1(kDateFormat));
    m_produce->setCalendarPopup(true);
    m_produce->setReadOnly(model.ReadOnly());
    new TapSelectsDatePart(*m_produce);
    header->addWidget(m_produce, 3, 3);
    m_assist = AddField(header, this, 3, 2, "数量(辅)", "edtAssistAmount");
    m_assist->installEventFilter(this);
    m_stock = AddField(header, this, 4, 0, "库存", "edtStory");
    m_stock->setEnabled(false);
    layout->addLayout(header);

    m_grid = new QTableWidget(1, kColumns, this);
    m_grid->setObjectName(QStringLiteral("asgDetail"));
    // The position in this list is the column number, so the order has to follow the model's kCol
    // constants and CellText.
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                       QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("数量(辅)"),
                                       QStringLiteral("库存"), QStringLiteral("库存(辅)"), QStringLiteral("单价"),
                                       QStringLiteral("金额"), QStringLiteral("备注"), QStringLiteral("批次"),
                                       QStringLiteral("生产日期")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    // The thirteen columns in sight at once, on the small screen too: the lot and production date
    // the cashier types are never behind a sideways scroll. The figures keep their width, the
    // name, memo, lot and date share what is left.
    QHeaderView *columns = m_grid->horizontalHeader();
    columns->setMinimumSectionSize(40);
    columns->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->setColumnWidth(0, 25);
    // The fixed figures take 570 pixels and the marker 25, together 595. At the dialog's width of
    // 1000 that leaves about 400, less margins, for the four stretched columns, roughly 100 each.
    for (const auto &[column, width] : {std::pair{1, 70}, std::pair{3, 50}, std::pair{4, 90}, std::pair{5, 90},
                                        std::pair{6, 70}, std::pair{7, 70}, std::pair{8, 60}, std::pair{9, 70}})
        m_grid->setColumnWidth(column, width);
    for (const int column : {2, 10, 11, 12})
        columns->setSectionResizeMode(column, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // a tap opens a line's typed cell (below); a key typed on a current one types into it
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    // the numbers type in place or, through their button, take the pad's (or the scale's) value
    auto *numberCells = new ui::ButtonCellDelegate(
        [this](int row, int column) {
            m_model.LineButton(row, column);
            Refresh();
        },
        m_grid);
    m_grid->setItemDelegateForColumn(TAssembleSplitModel::kColQuantity, numberCells);
    m_grid->setItemDelegateForColumn(TAssembleSplitModel::kColAssistQuantity, numberCells);
    // A view does not take ownership of its delegates, so the grid is given as the parent to
    // delete it.
    m_grid->setItemDelegateForColumn(TAssembleSplitModel::kColProducingDate, new DateCellDelegate(m_grid));
    // Enter in a number goes on to the next line's, after the typed figure was taken (which the
    // cell's change queues first)
    connect(numberCells, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Enter closes the editor with this hint. Tab or a tap elsewhere closes it with
                // another one and does not move to the next line.
                if (hint != QAbstractItemDelegate::SubmitModelCache)
                    return;
                // Taken now, since the current cell may have changed by the time the queued call
                // runs.
                const int row = m_grid->currentRow();
                const int column = m_grid->currentColumn();
                QMetaObject::invokeMethod(this, [this, row, column] { NextLine(row, column); }, Qt::QueuedConnection);
            });
    layout->addWidget(m_grid);

    auto *footer = new QHBoxLayout;
    m_scale = new QCheckBox(QStringLiteral("启用电子秤"), this);
    m_scale->setObjectName(QStringLiteral("chkEnableCalc"));
    footer->addWidget(m_scale);
    footer->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setEnabled(model.OkEnabled());
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    footer->addWidget(ok);
    footer->addWidget(cancel);
    layout->addLayout(footer);
    resize(1000, 600);
    ui::FitFormToScreen(this);

    if (model.ReadOnly()) {
        m_mode->setEnabled(false);
        m_amount->setReadOnly(true);
        m_storehouse->setEnabled(false);
        m_memo->setReadOnly(true);
    }
    // Enter belongs to the typed fields and the grid: it never confirms the order on its way up
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scale, &QCheckBox::toggled, this, [this](bool on) { m_model.ScaleEnabled = on; });
    // activated comes only from the user's choice, so the setCurrentIndex calls in Refresh do not
    // end up here and no m_filling check is needed.
    connect(m_storehouse, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_model.ChooseStorehouse(index);
        Refresh();
    });
    connect(m_mode, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_model.Mode = TAssembleSplitModel::Modes()[static_cast<std::size_t>(index)];
    });
    // Enter in these two fields is consumed by eventFilter, so this signal means that the focus
    // left the field, hence the false.
    for (QLineEdit *edit : {m_amount, m_assist})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (!m_filling)
                HeaderQuantity(false);
        });
    // textEdited is not emitted by setText, so writing the shortened memo back does not call this
    // again.
    connect(m_memo, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.SetMemo(ui::S(text));
        // more than the memo holds is cut where it was typed
        if (const QString kept = ui::Q(m_model.Memo); kept != text)
            m_memo->setText(kept);
    });
    connect(memoButton, &QToolButton::clicked, this, [this] {
        m_model.MemoButton();
        Refresh();
    });
    connect(m_lot, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetLotNumber(ui::S(text)); });
    // Unlike textEdited, dateChanged is also emitted when code sets the date, so the value Refresh
    // writes has to be filtered out.
    connect(m_produce, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!m_filling)
            m_model.SetProducingDate(DayCount(date));
    });
    // Also emitted when SetCell changes a text or flags, which the m_filling check keeps away from
    // the model.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_filling)
            return;
        // Copied before queuing, because a redraw that runs earlier could replace the cell's text.
        const QString text = m_grid->item(row, column)->text();
        // the grid is redrawn after the model took the value, not inside the cell's own signal
        QMetaObject::invokeMethod(this, [this, row, column, text] { CellTyped(row, column, text); },
                                  Qt::QueuedConnection);
    });
    // Refresh comes before the editable check because it sets the cell's flags, and ClickRow may
    // have changed the lines.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_model.ClickRow(row);
        Refresh();
        if (QTableWidgetItem *cell = m_grid->item(row, column); cell && (cell->flags() & Qt::ItemIsEditable))
            m_grid->editItem(cell);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_model.LineDoubleClick(row);
        Refresh();
    });
    Refresh();
}

// Copies the typed header fields into the model. Text that is not a number, such as "" or "1,5",
// leaves the model's quantity as it was, and the next Refresh shows the old figure again.
void TAssembleSplitDialog::ReadHeader()
{
    bool ok = false;
    const double amount = m_amount->text().toDouble(&ok);
    if (ok)
        m_model.Quantity = amount;
    const double assist = m_assist->text().toDouble(&ok);
    if (ok)
        m_model.AssistQuantity = assist;
    m_model.SetMemo(ui::S(m_memo->text()));
    m_model.SetLotNumber(ui::S(m_lot->text()));
    m_model.SetProducingDate(DayCount(m_produce->date()));
}

// The typed figures go into the model first, since its quantity rules work on them; Refresh then
// shows what the rules made of them. The focus moves last, so that a selection made there is not
// lost to the rewritten text.
void TAssembleSplitDialog::HeaderQuantity(bool onEnter)
{
    ReadHeader();
    if (onEnter)
        m_model.QuantityEnter();
    else
        m_model.QuantityLeft();
    Refresh();
    FocusAfterRefusal();
}

// Runs from the event queue after the cell's own signal has ended. The closing Refresh shows the
// model's version of the value, which also replaces typed text the model did not take.
void TAssembleSplitDialog::CellTyped(int row, int column, const QString &text)
{
    switch (column) {
    case TAssembleSplitModel::kColQuantity:
    case TAssembleSplitModel::kColAssistQuantity:
        m_model.TypeLineNumber(row, column, ui::S(text));
        break;
    case TAssembleSplitModel::kColLot: m_model.SetLineLot(row, ui::S(text)); break;
    case TAssembleSplitModel::kColProducingDate: {
        const QDate date = QDate::fromString(text, QString::fromLatin1(kDateFormat));
        // Text that is no date, an emptied cell included, is passed on as a default TDateTime
        // instead of being ignored.
        m_model.SetLineProducingDate(row, date.isValid() ? DayCount(date) : core::TDateTime());
        break;
    }
    default: break;
    }
    Refresh();
}

// Compared with the model's lines and not the grid's rows, because the grid keeps one blank row
// when there are none. With three lines, Enter in row 2 gives next = 3 and stops there.
void TAssembleSplitDialog::NextLine(int row, int column)
{
    const int next = row + 1;
    if (next >= static_cast<int>(m_model.Rows().size()))
        return;
    m_grid->setCurrentCell(next, column);
    if (QTableWidgetItem *cell = m_grid->item(next, column); cell && (cell->flags() & Qt::ItemIsEditable))
        m_grid->editItem(cell);
}

// Cells are created once and then updated in place. Text and flags are set only when they differ,
// because a change to a cell makes the view reload an editor open on it, and what is being typed
// would be lost.
void TAssembleSplitDialog::SetCell(int row, int column, const QString &text, bool editable)
{
    QTableWidgetItem *cell = m_grid->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        // Relies on the number columns being consecutive from quantity to amount.
        if (column >= TAssembleSplitModel::kColQuantity && column <= TAssembleSplitModel::kColAmount)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, column, cell);
    }
    if (cell->text() != text)
        cell->setText(text);
    const Qt::ItemFlags flags = editable ? cell->flags() | Qt::ItemIsEditable : cell->flags() & ~Qt::ItemIsEditable;
    if (flags != cell->flags())
        cell->setFlags(flags);
}

// Writes the whole model state into the widgets. The flag is a plain bool and not a counter: a
// Refresh nested in this one would clear it early, and the rest of the outer fill would be taken
// for typing.
void TAssembleSplitDialog::Refresh()
{
    m_filling = true;
    m_fid->setText(QString::fromStdString(m_model.Fid));
    m_item->setText(QString::fromStdString(m_model.ItemName));
    m_storehouse->setCurrentIndex(m_model.StorehouseIndex);
    m_date->setText(DateText(m_model.Date));
    const auto &modes = TAssembleSplitModel::Modes();
    // If no entry equals the model's mode, the box keeps its current choice.
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == m_model.Mode)
            m_mode->setCurrentIndex(static_cast<int>(i));
    m_memo->setText(QString::fromStdString(m_model.Memo));
    m_state->setText(QString::fromStdString(m_model.StateName));
    m_amount->setText(Text3(m_model.Quantity));
    m_price->setText(QString::fromStdString(m_model.PriceText()));
    // setText moves the cursor to the end, so an unchanged lot is left alone and the cashier can
    // go on typing in the middle of it.
    if (m_lot->text() != QString::fromStdString(m_model.LotNumber))
        m_lot->setText(QString::fromStdString(m_model.LotNumber));
    m_produce->setDate(DayOf(m_model.ProducingDate));
    m_assist->setText(Text3(m_model.AssistQuantity));
    m_stock->setText(Text3(m_model.Stock));
    const auto &rows = m_model.Rows();
    const int count = static_cast<int>(rows.size());
    // An order without lines still shows one blank row. It cannot be edited, as row < count is
    // false for it, but a tap on it does reach the model with row 0.
    m_grid->setRowCount(std::max(1, count));
    // the cells are updated where they stand: one of them may be open for typing
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int column = 1; column < kColumns; ++column)
            SetCell(row, column, QString::fromStdString(m_model.CellText(row, column)),
                    row < count && !m_model.ReadOnly() && Editable(column));
    // Done while m_filling is still set, so that the marker in column 0 is not reported as a typed
    // cell.
    ui::MarkCurrentRow(*m_grid, m_model.MarkedRow, 0);
    m_filling = false;
}

// Puts the focus where the model's FocusTo points after its last action. It is also called when
// nothing was refused; None then leaves the focus alone.
void TAssembleSplitDialog::FocusAfterRefusal()
{
    using Focus = TAssembleSplitModel::Focus;
    switch (m_model.FocusTo) {
    case Focus::Item: m_item->setFocus(); break;
    case Focus::Storehouse: m_storehouse->setFocus(); break;
    case Focus::Mode: m_mode->setFocus(); break;
    case Focus::Quantity:
        // Selected as a whole so that the next figure typed replaces the old one.
        m_amount->setFocus();
        m_amount->selectAll();
        break;
    case Focus::Lot: m_lot->setFocus(); break;
    case Focus::Line:
        // A negative row means there is no particular line to select.
        if (m_model.FocusRow >= 0)
            m_grid->selectRow(m_model.FocusRow);
        break;
    case Focus::None: break;
    }
}

// Shared by the button and F2. F2 does not take the focus out of the field being typed in, so no
// editingFinished comes, and ReadHeader has to fetch the text before the model judges the order.
// If Ok returns false, the dialog stays open and shows the model's state.
void TAssembleSplitDialog::PressOk()
{
    ReadHeader();
    if (m_model.Ok()) {
        accept();
        return;
    }
    Refresh();
    FocusAfterRefusal();
}

// Turns presses on the watched header fields into model actions. Returning true consumes the
// press, so the field's own handling of the tap does not follow; other events go on to QDialog.
bool TAssembleSplitDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_item) {
            m_model.SelectItem();
            Refresh();
            FocusAfterRefusal();
            return true;
        }
        // On a read-only order the press falls through to the field's ordinary handling.
        if (watched == m_amount && !m_model.ReadOnly()) {
            m_model.QuantityClick();
            Refresh();
            FocusAfterRefusal();
            return true;
        }
        if (watched == m_assist) {
            m_model.AssistQuantityClick();
            Refresh();
            return true;
        }
        if (watched == m_lot) {
            // an item stocked by lot chooses one; with none chosen the cashier types it here
            ReadHeader();
            // ReadHeader above keeps figures typed so far from being overwritten by the Refresh
            // below. The press is consumed, so the focus is given to the lot by hand;
            // FocusAfterRefusal comes last and may send it elsewhere.
            m_model.LotClick();
            Refresh();
            m_lot->setFocus();
            FocusAfterRefusal();
            return true;
        }
        // OpenModeBox is asked only for a press on the mode box. If it returns false the press is
        // consumed and the list stays closed.
        if (watched == m_mode && !m_model.OpenModeBox())
            return true;
    }
    // Consumed here so that the edit does not also emit editingFinished for the same Enter, which
    // would run the leaving rule after the entering one.
    if (event->type() == QEvent::KeyPress && (watched == m_amount || watched == m_assist)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            HeaderQuantity(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAssembleSplitDialog::keyPressEvent(QKeyEvent *event)
{
    // F2 does not go through the OK button, so a disabled button would not stop it; the model is
    // asked directly.
    if (event->key() == Qt::Key_F2 && m_model.OkEnabled())
        PressOk();
    else if (event->key() == Qt::Key_F12)
        reject();
    else
        QDialog::keyPressEvent(event);
}

// Blocks until the dialog closes and returns true only if the model's Ok succeeded. The dialog
// writes into the model while the cashier works, so after false the model may still hold changed
// values.
bool ShowAssembleSplitView(TAssembleSplitModel &model, QWidget *parent)
{
    TAssembleSplitDialog dialog(model, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sale
