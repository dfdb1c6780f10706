#include "sale/views/CheckOrderViews.h"

#include "core/prompt/PromptKeys.h"
#include "ui/GridCells.h"
#include "ui/LayoutHelpers.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace sale {

namespace {

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

QPushButton *AddButton(QWidget *owner, QHBoxLayout *row, const char *caption, std::function<void()> action)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), owner);
    row->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, owner, std::move(action));
    return button;
}

void Shortcut(QWidget *owner, QKeySequence key, std::function<void()> action)
{
    auto *shortcut = new QShortcut(key, owner);
    QObject::connect(shortcut, &QShortcut::activated, owner, std::move(action));
}

QTableWidget *NewGrid(QWidget *owner, const std::vector<std::string> &headers, bool leadColumn)
{
    auto *grid = new QTableWidget(owner);
    QStringList labels;
    if (leadColumn)
        labels << QString();
    for (const std::string &h : headers)
        labels << Q(h);
    grid->setColumnCount(labels.size());
    grid->setHorizontalHeaderLabels(labels);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->hide();
    return grid;
}

void SetText(QTableWidget *grid, int row, int column, const std::string &text, bool editable = false)
{
    auto *item = new QTableWidgetItem(Q(text));
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

//! Typing on a grid whose current cell takes no text: a printable key moves the current cell
//! to the column `countColumn` gives for the row (-1: none), where the grid's own typing opens
//! the cell's editor with the key.
class CountTyping final : public QObject
{
public:
    CountTyping(QTableWidget &grid, std::function<int(int row)> countColumn)
        : QObject(&grid)
        , m_grid(grid)
        , m_countColumn(std::move(countColumn))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An open editor has the keys itself: they reach the grid only while none is open.
        if (watched != &m_grid || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const int row = m_grid.currentRow();
        const QTableWidgetItem *current = m_grid.currentItem();
        if (row < 0 || (current && (current->flags() & Qt::ItemIsEditable)))
            return false;
        if (const int column = m_countColumn(row); column >= 0)
            m_grid.setCurrentCell(row, column);
        return false;
    }

private:
    QTableWidget &m_grid;
    std::function<int(int)> m_countColumn;
};

//! Enter on a grid with no editor open: `onEnter` has it, and it goes no further (to a button
//! of the form). With an editor open the editor's delegate has it.
class GridEnter final : public QObject
{
public:
    GridEnter(QTableWidget &grid, std::function<void()> onEnter)
        : QObject(&grid)
        , m_grid(grid)
        , m_onEnter(std::move(onEnter))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // (an open editor holds the focus; its keys pass the grid on their way up)
        if (watched != &m_grid || event->type() != QEvent::KeyPress || !m_grid.hasFocus())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_onEnter();
        return true;
    }

private:
    QTableWidget &m_grid;
    std::function<void()> m_onEnter;
};

//! The stock-check entry form's height and its distance from the screen's sides.
constexpr int kEntryFormHeight = 680;
constexpr int kEntryFormMargin = 24;

//! The touch dialogs' look: on top while shown, the large font on a wide screen.
void TouchLook(QDialog &dialog, const ui::DialogContext &context)
{
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QFont font = dialog.font();
    font.setPointSize(core::DialogFontSize(context.ScreenWidth(), font.pointSize()));
    dialog.setFont(font);
}

} // namespace

bool ShowCheckOrderListView(TCheckOrderListModel &model, QWidget *parent, const ui::DialogContext &context)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchSelectCheckOrder"));
    TouchLook(dialog, context);
    dialog.setWindowTitle(QString::fromUtf8(TCheckOrderListModel::kCaption));
    auto *layout = new QVBoxLayout(&dialog);
    QTableWidget *grid = NewGrid(&dialog, TCheckOrderListModel::Headers(), false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid);
    const auto draw = [&] {
        grid->setRowCount(static_cast<int>(model.Rows().size()));
        for (int r = 0; r < grid->rowCount(); ++r) {
            const std::vector<std::string> cells = model.Cells(r);
            const model::TCheckOrder *order = model.Rows()[static_cast<std::size_t>(r)];
            for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                SetText(grid, r, c, cells[static_cast<std::size_t>(c)]);
                if (order && TCheckOrderListModel::Audited(*order))
                    grid->item(r, c)->setForeground(Qt::darkGreen);
            }
        }
        // numbers, times and names whole, none behind a scroll bar; the memo takes what is left
        ui::FitGridToContents(*grid, static_cast<int>(TCheckOrderListModel::Headers().size()) - 1);
        grid->selectRow(model.Selected);
    };
    const auto act = [&](const std::function<void()> &action) {
        model.Selected = grid->currentRow() < 0 ? 0 : grid->currentRow();
        action();
        draw();
    };
    auto *buttons = new QHBoxLayout;
    const auto ok = [&] { act([&] { if (model.Ok()) dialog.accept(); }); };
    AddButton(&dialog, buttons, "确定(F2)", ok);
    AddButton(&dialog, buttons, "取消(F12)", [&] { dialog.reject(); });
    AddButton(&dialog, buttons, "新增盘点单", [&] { act([&] { model.New(); }); });
    AddButton(&dialog, buttons, "查看盘点单", [&] { act([&] { model.View(); }); });
    AddButton(&dialog, buttons, "审核盘点单", [&] { act([&] { model.Audit(); }); });
    QPushButton *mine = AddButton(&dialog, buttons, TCheckOrderListModel::kOnlyMine, [] {});
    QObject::connect(mine, &QPushButton::clicked, &dialog, [&, mine] {
        act([&] { model.ToggleOnlyMine(); });
        mine->setText(Q(model.OnlyMineCaption()));
    });
    layout->addLayout(buttons);
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, [ok](int, int) { ok(); });
    Shortcut(&dialog, QKeySequence(Qt::Key_F2), ok);
    Shortcut(&dialog, QKeySequence(Qt::Key_F12), [&] { dialog.reject(); });
    draw();
    return dialog.exec() == QDialog::Accepted;
}

bool ShowCheckOrderApplyView(TCheckOrderApplyModel &model, QWidget *parent, const ui::DialogContext &context)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchCheckOrderApply"));
    TouchLook(dialog, context);
    dialog.setWindowTitle(QString::fromUtf8(TCheckOrderApplyModel::kCaption));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *storehouse = new QLineEdit(Q(model.StorehouseText()), &dialog);
    storehouse->setReadOnly(true);
    auto *unit = new QLineEdit(Q(model.UnitText()), &dialog);
    unit->setReadOnly(true);
    form->addRow(QStringLiteral("盘点仓库"), storehouse);
    form->addRow(QStringLiteral("盘点单位"), unit);
    layout->addLayout(form);
    auto *scopes = new QHBoxLayout;
    auto *whole = new QPushButton(QString::fromUtf8(kScopeWhole), &dialog);
    auto *category = new QPushButton(QString::fromUtf8(kScopeCategory), &dialog);
    whole->setCheckable(true);
    category->setCheckable(true);
    scopes->addWidget(whole);
    scopes->addWidget(category);
    layout->addLayout(scopes);
    auto *categoryRow = new QHBoxLayout;
    auto *categories = new QLineEdit(&dialog);
    categories->setReadOnly(true);
    auto *choose = new QPushButton(QStringLiteral("..."), &dialog);
    categoryRow->addWidget(new QLabel(QStringLiteral("盘点类别"), &dialog));
    categoryRow->addWidget(categories);
    categoryRow->addWidget(choose);
    layout->addLayout(categoryRow);
    auto *snapshot = new QCheckBox(QStringLiteral("启用库存快照"), &dialog);
    snapshot->setChecked(model.Snapshot);
    layout->addWidget(snapshot);
    const auto draw = [&] {
        const bool byCategory = model.CategoryEnabled();
        whole->setChecked(!byCategory);
        category->setChecked(byCategory);
        whole->setStyleSheet(byCategory ? QString() : QStringLiteral("background:yellow"));
        category->setStyleSheet(byCategory ? QStringLiteral("background:yellow") : QString());
        categories->setEnabled(byCategory);
        choose->setEnabled(byCategory);
        categories->setText(Q(model.CategoryText()));
    };
    QObject::connect(whole, &QPushButton::clicked, &dialog, [&] { model.ChooseScope(kScopeWhole); draw(); });
    QObject::connect(category, &QPushButton::clicked, &dialog, [&] { model.ChooseScope(kScopeCategory); draw(); });
    QObject::connect(choose, &QPushButton::clicked, &dialog, [&] { model.ChooseCategories(); draw(); });
    auto *buttons = new QHBoxLayout;
    QPushButton *okButton = nullptr;
    const auto ok = [&] {
        okButton->setEnabled(false);
        model.Snapshot = snapshot->isChecked();
        const bool saved = model.Ok();
        okButton->setEnabled(true);
        if (saved)
            dialog.accept();
    };
    buttons->addStretch();
    okButton = AddButton(&dialog, buttons, "确定(F2)", ok);
    AddButton(&dialog, buttons, "取消(F12)", [&] { dialog.reject(); });
    layout->addLayout(buttons);
    Shortcut(&dialog, QKeySequence(Qt::Key_F2), ok);
    Shortcut(&dialog, QKeySequence(Qt::Key_F12), [&] { dialog.reject(); });
    draw();
    return dialog.exec() == QDialog::Accepted;
}

bool ShowCheckOrderEntryView(TCheckOrderEntryModel &model, QWidget *parent, const ui::DialogContext &context)
{
    using M = TCheckOrderEntryModel;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchCheckOrder"));
    TouchLook(dialog, context);
    dialog.setWindowTitle(QString::fromUtf8(M::kCaption));
    auto *layout = new QVBoxLayout(&dialog);
    const M::THeader header = model.Header();
    // Three fields a row, each box as wide as what it shows: the number, the date and the
    // names stay whole at the till's width.
    auto *head = new QGridLayout;
    int at = 0;
    for (const auto &[label, text] : std::vector<std::pair<const char *, std::string>>{
             {"盘点号", header.Fid}, {"盘点日期", header.Date}, {"盘点范围", header.Scope},
             {"仓库", header.Storehouse}, {"商品类别", header.Category}}) {
        head->addWidget(new QLabel(QString::fromUtf8(label), &dialog), at / 3, 2 * (at % 3));
        auto *box = new QLineEdit(Q(text), &dialog);
        box->setReadOnly(true);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(box->text()) + 12);
        head->addWidget(box, at / 3, 2 * (at % 3) + 1);
        head->setColumnStretch(2 * (at % 3) + 1, 1);
        ++at;
    }
    layout->addLayout(head);
    auto *memoRow = new QHBoxLayout;
    auto *memo = new QLineEdit(Q(model.Memo), &dialog);
    auto *memoButton = new QPushButton(QStringLiteral("..."), &dialog);
    memoRow->addWidget(new QLabel(QStringLiteral("备注"), &dialog));
    memoRow->addWidget(memo);
    memoRow->addWidget(memoButton);
    layout->addLayout(memoRow);
    QObject::connect(memoButton, &QPushButton::clicked, &dialog, [&] {
        model.Memo = memo->text().toStdString();
        model.EditMemo();
        memo->setText(Q(model.Memo));
    });

    std::vector<std::string> headers(M::Headers().begin() + 1, M::Headers().end());
    QTableWidget *grid = NewGrid(&dialog, headers, true);
    layout->addWidget(grid);
    for (int c = 0; c < M::kColumns; ++c)
        grid->setColumnHidden(c, !model.ColumnShown(c));
    if (model.Audited()) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSortingEnabled(false);
    }
    bool drawing = false;
    int markedRow = -1; // the marker stays on the row last clicked
    const auto draw = [&] {
        drawing = true;
        grid->setRowCount(model.RowCount() + 1);
        for (int r = 0; r < model.RowCount(); ++r)
            for (int c = 0; c < M::kColumns; ++c) {
                SetText(grid, r, c, c == M::kColLine ? std::string() : model.Text(r, c), model.Editable(r, c));
                switch (model.Look(r, c)) {
                case M::TLook::Finished: grid->item(r, c)->setForeground(Qt::darkGreen); break;
                case M::TLook::Surplus: grid->item(r, c)->setForeground(Qt::darkGreen); break;
                case M::TLook::Shortage: grid->item(r, c)->setForeground(Qt::red); break;
                case M::TLook::Plain: break;
                }
            }
        const std::vector<std::string> footer = model.Footer();
        for (int c = 0; c < M::kColumns; ++c)
            SetText(grid, model.RowCount(), c, footer[static_cast<std::size_t>(c)]);
        ui::MarkCurrentRow(*grid, markedRow < grid->rowCount() ? markedRow : -1, M::kColLine);
        // codes, names, units and counts whole; the name takes the room left over
        ui::FitGridToContents(*grid, M::kColName);
        grid->setCurrentCell(model.CurrentRow, model.CurrentColumn);
        drawing = false;
    };
    const auto andDraw = [&](const std::function<void()> &action) {
        action();
        draw();
    };
    QObject::connect(grid, &QTableWidget::cellChanged, &dialog, [&](int r, int c) {
        if (drawing)
            return;
        const std::string text = grid->item(r, c)->text().toStdString();
        // The grid is redrawn after the model took the value, not inside the cell's own signal.
        QMetaObject::invokeMethod(
            &dialog,
            [&, r, c, text] {
                model.CurrentRow = r;
                model.CurrentColumn = c;
                andDraw([&] {
                    if (c == M::kColCode)
                        model.Enter(text);
                    else
                        model.SetCell(r, c, text);
                });
            },
            Qt::QueuedConnection);
    });
    // One tap on a count opens it for typing (with its pad button); a double tap on the line's
    // other cells stays its batch change.
    QObject::connect(grid, &QTableWidget::cellClicked, &dialog, [&](int r, int c) {
        markedRow = r;
        drawing = true; // the marker is no typed value
        ui::MarkCurrentRow(*grid, r, M::kColLine);
        drawing = false;
        // (a tap on an open editor is the editor's own and never arrives here)
        if (model.Editable(r, c))
            if (QTableWidgetItem *cell = grid->item(r, c))
                grid->editItem(cell);
    });
    // A digit typed while a line is current goes to that line's count.
    auto *typing = new CountTyping(*grid, [&](int row) {
        return model.Editable(row, M::kColUseQty) ? M::kColUseQty : -1;
    });
    grid->installEventFilter(typing);
    // The quantity cells type in place or, through their button, take the number pad's value.
    auto *padCells = new ui::ButtonCellDelegate(
        [&](int r, int c) { andDraw([&] { model.TapCell(r, c); }); }, grid);
    grid->setItemDelegateForColumn(M::kColUseQty, padCells);
    grid->setItemDelegateForColumn(M::kColAssistQty, padCells);
    // Enter in a count, open or only current, moves to the next line's count (the model says
    // where): the cashier counts line after line with the digits and Enter alone. It runs after
    // the typed count was taken, which the cell's change queues first.
    const auto enterCount = [&] {
        const int r = grid->currentRow();
        const int c = grid->currentColumn();
        if (c != M::kColUseQty && c != M::kColAssistQty)
            return;
        QMetaObject::invokeMethod(
            &dialog,
            [&, r, c] {
                model.CurrentRow = r;
                model.CurrentColumn = c;
                andDraw([&] { model.Enter(); });
            },
            Qt::QueuedConnection);
    };
    QObject::connect(padCells, &QAbstractItemDelegate::closeEditor, &dialog,
                     [enterCount](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint == QAbstractItemDelegate::SubmitModelCache) // the editor's Enter
                             enterCount();
                     });
    grid->installEventFilter(new GridEnter(*grid, enterCount));
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, [&](int r, int) {
        andDraw([&] { model.ChangeBatch(r); });
    });
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, &dialog, [&](int column) {
        andDraw([&] { model.SortBy(column); });
    });
    auto *search = new QLineEdit(&dialog);
    search->setPlaceholderText(QStringLiteral("代码、名称、条码、速记码"));
    const auto find = [&](bool next) {
        model.CurrentRow = grid->currentRow() < 0 ? 0 : grid->currentRow();
        QString text = search->text();
        if (model.UpperCaseSearch())
            text = text.toUpper();
        if (next ? model.SearchNext(text.toStdString()) : model.SearchPrevious(text.toStdString()))
            grid->setCurrentCell(model.CurrentRow, M::kColCode);
        search->setFocus();
        search->selectAll();
    };
    QObject::connect(search, &QLineEdit::returnPressed, &dialog, [find] { find(true); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(search);
    AddButton(&dialog, buttons, "上一个", [find] { find(false); });
    AddButton(&dialog, buttons, "下一个", [find] { find(true); });
    AddButton(&dialog, buttons, "打印", [&] { model.Print(); });
    const auto ok = [&] {
        model.Memo = memo->text().toStdString();
        if (model.Ok())
            dialog.accept();
        else
            draw();
    };
    QPushButton *okButton = AddButton(&dialog, buttons, "确定(F2)", ok);
    okButton->setVisible(model.Editing());
    AddButton(&dialog, buttons, "取消(F12)", [&] { dialog.reject(); });
    layout->addLayout(buttons);
    if (model.Editing())
        Shortcut(&dialog, QKeySequence(Qt::Key_F2), ok);
    Shortcut(&dialog, QKeySequence(Qt::Key_F12), [&] { dialog.reject(); });
    Shortcut(&dialog, QKeySequence(Qt::CTRL | Qt::Key_D), [&] { model.Design(); });
    // Enter belongs to the count, the search box and the memo: it never presses a button of
    // the form on its way up (the first one, 上一个, undid every search).
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        button->setAutoDefault(false);
    draw();
    // The counting form takes the till's width and most of a 768-pixel screen's height: a dozen
    // lines in sight rather than a handful.
    dialog.resize(std::max(dialog.sizeHint().width(), context.ScreenWidth() - kEntryFormMargin), kEntryFormHeight);
    search->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

bool ShowBatchPickerView(TBatchPickerModel &model, QWidget *parent, const ui::DialogContext &context)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchSelectLnDetail"));
    TouchLook(dialog, context);
    dialog.setWindowTitle(QString::fromUtf8(TBatchPickerModel::kCaption));
    auto *layout = new QVBoxLayout(&dialog);
    QTableWidget *grid = NewGrid(&dialog, TBatchPickerModel::Headers(), true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(grid);
    auto *zero = new QCheckBox(QStringLiteral("显示零库存"), &dialog);
    zero->setChecked(false);
    const auto draw = [&] {
        grid->setRowCount(static_cast<int>(model.Rows().size()));
        for (int r = 0; r < grid->rowCount(); ++r) {
            const TBatchPickerModel::TRow &row = model.Rows()[static_cast<std::size_t>(r)];
            SetText(grid, r, 0, std::string());
            for (int c = 0; c < static_cast<int>(row.Cells.size()); ++c)
                SetText(grid, r, c + 1, row.Cells[static_cast<std::size_t>(c)]);
        }
        // the lots whole, their numbers and dates in sight: the chooser grows to its columns
        ui::FitGridToContents(*grid, 3);
        grid->selectRow(model.Selected);
    };
    const auto fill = [&] {
        model.ShowZeroStock = zero->isChecked();
        model.Fill();
        draw();
    };
    QObject::connect(zero, &QCheckBox::toggled, &dialog, [fill](bool) { fill(); });
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, &dialog, [&](int column) {
        model.SortBy(column);
        draw();
    });
    const auto ok = [&] {
        model.Selected = grid->currentRow() < 0 ? 0 : grid->currentRow();
        if (model.Confirm())
            dialog.accept();
    };
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, [ok](int, int) { ok(); });
    auto *buttons = new QHBoxLayout;
    AddButton(&dialog, buttons, "确认(F2)", ok);
    AddButton(&dialog, buttons, "取消(F12)", [&] { dialog.reject(); });
    buttons->addWidget(zero);
    layout->addLayout(buttons);
    Shortcut(&dialog, QKeySequence(Qt::Key_F2), ok);
    Shortcut(&dialog, QKeySequence(Qt::Key_Return), ok);
    Shortcut(&dialog, QKeySequence(Qt::Key_F12), [&] { dialog.reject(); });
    fill();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sale
