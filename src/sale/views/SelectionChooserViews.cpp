/*
 * Opens the sale screen's modal choosers and returns what the user picked, or null (an empty
 * optional for a reason) when nothing was. The waiter and reason choosers only set up dialogs from
 * the ui namespace. The branch and item choosers share FilteredListDialog, which knows nothing of
 * its data: a choice model does the filtering, a local refill copies the model's rows into the
 * grid, and OnOk hands the current row back to the model, which decides whether the dialog may
 * close.
 */
#include "sale/views/SelectionChooserViews.h"

#include "sale/views/ItemPickerViews.h"
#include "services/context/HostContext.h"
#include "ui/TFrmReasonDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace sale {

std::unique_ptr<ui::TFrmSelectCombox>
MakeWaiterChooser(const TWaiterChoiceModel &model, const ui::DialogContext &context, QWidget *parent)
{
    ui::ChoiceGridLook look;
    look.columns = TWaiterChoiceModel::kColumns;
    look.width = 480;
    look.height = 412;
    look.cellWidth = 75;
    look.cellHeight = 70;
    look.closeText = "取消(F12)";
    look.objectName = "FrmSelectWaiter";
    look.gridName = "asgWaiter";
    look.largeText = false;
    // The cells keep the order of CellTexts, which is what lets SelectWaiter turn the chosen index
    // back into an employee.
    return std::make_unique<ui::TFrmSelectCombox>(model.CellTexts(), "销售员", context, look, parent);
}

const model::TEmployee *TTouchSaleDialogs::SelectWaiter(const std::vector<model::TEmployee *> &salesmen)
{
    const TWaiterChoiceModel model(salesmen);
    ui::DialogContext context;
    // HasHost is tested first so that Host() is not called without a host; in that case the
    // shortcuts are simply not shown.
    context.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    auto dialog = MakeWaiterChooser(model, context, m_parent);
    // Accepting without a chosen cell is treated like a cancel, which also guards the dereference
    // below.
    if (dialog->exec() != QDialog::Accepted || !dialog->ChosenIndex())
        return nullptr;
    return model.At(*dialog->ChosenIndex());
}

// Unlike the choosers that return a pointer, this one passes the result of ui::InputReason
// straight through, with m_prompt lent to it for the duration of the call.
std::optional<std::string> TTouchSaleDialogs::InputReason(const std::string &label,
                                                          const std::vector<std::string> &reasons)
{
    ui::DialogContext context;
    context.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    return ui::InputReason(label, reasons, context, &m_prompt, m_parent);
}

} // namespace sale

namespace sale {

namespace {

//! A filter box over a grid: OK (F2, or a double tap) takes the current row, F12 cancels; Down
//! or Up in the box moves the focus to the grid.
class FilteredListDialog final : public QDialog
{
public:
    // Leaves the grid empty and OnOk unset; the caller adds its own widgets to Top, sets OnOk and
    // calls Fill before exec.
    FilteredListDialog(const QString &caption, const QStringList &headers, QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(caption);
        auto *layout = new QVBoxLayout(this);
        Top = new QHBoxLayout;
        Box = new QLineEdit(this);
        Top->addWidget(Box, 1);
        layout->addLayout(Top);
        Grid = new QTableWidget(this);
        Grid->setColumnCount(static_cast<int>(headers.size()));
        Grid->setHorizontalHeaderLabels(headers);
        Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->verticalHeader()->hide();
        layout->addWidget(Grid, 1);
        auto *buttons = new QHBoxLayout;
        auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
        auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
        for (QPushButton *button : {ok, cancel}) {
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            buttons->addWidget(button);
        }
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Ok(); });
        new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { Ok(); });
        new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { reject(); });
        // The dialog sees the box's keys before the box does, which is how eventFilter can take
        // Down and Up.
        Box->installEventFilter(this);
    }
    void Fill(const std::vector<std::vector<std::string>> &rows)
    {
        // At least one line stays in the grid: three rows give three lines, but no rows still give
        // one blank line, so a row index from the grid does not prove that a data row exists.
        Grid->setRowCount(std::max(1, static_cast<int>(rows.size())));
        // Without this, a search that finds nothing would leave the old first row's text in the
        // one remaining line.
        Grid->clearContents();
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
                Grid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
        // Each refill puts the selection back on the first row, so OK right after typing takes the
        // first match.
        if (!rows.empty())
            Grid->selectRow(0);
    }

    // Gets the grid's current row, which is -1 when there is none; returning true closes the
    // dialog as accepted, false keeps it open for another try.
    std::function<bool(int row)> OnOk;
    QHBoxLayout *Top = nullptr;
    QLineEdit *Box = nullptr;
    QTableWidget *Grid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Box && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                Grid->setFocus();
                // The key is consumed, so the first Down only moves the focus: with row 0 current
                // it stays on row 0, and the next Down goes to row 1.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    // The button, F2 and a double tap all end here, so none of them can close the dialog past
    // OnOk; while OnOk is unset they do nothing.
    void Ok()
    {
        if (OnOk && OnOk(Grid->currentRow()))
            accept();
    }
};

} // namespace

const model::TBranch *SelectBranch(core::IPrompt &prompt,
                                   const std::vector<const model::TBranch *> &branches,
                                   const model::TBranchRegionArray *regions,
                                   QWidget *parent)
{
    // With no branches no dialog opens, and the caller sees the same null as after a cancel.
    if (branches.empty())
        return nullptr;
    TBranchChoiceModel model(prompt, branches, regions);
    FilteredListDialog dialog(QString::fromUtf8(TBranchChoiceModel::kCaption),
                              {QStringLiteral("编号"), QStringLiteral("代码"), QStringLiteral("分店名称"),
                               QStringLiteral("类型"), QStringLiteral("联系人")},
                              parent);
    dialog.resize(501, 467);
    auto *group = new QComboBox(&dialog);
    for (const std::string &name : model.GroupNames())
        group->addItem(QString::fromStdString(name));
    dialog.Top->addWidget(new QLabel(QStringLiteral("分    组"), &dialog));
    dialog.Top->addWidget(group);
    // Grid row r shows element r of model.Rows(), and OnOk relies on that match. Each change of
    // the search or group must therefore be followed by a refill, and sorting in the grid itself
    // would break it.
    const auto refill = [&] {
        std::vector<std::vector<std::string>> rows;
        for (const model::TBranch *branch : model.Rows())
            rows.push_back(TBranchChoiceModel::Cells(*branch));
        dialog.Fill(rows);
    };
    QObject::connect(dialog.Box, &QLineEdit::textChanged, &dialog, [&](const QString &text) {
        model.SetSearch(text.toStdString());
        refill();
    });
    // Connected only after the groups were added, because the first addItem moves the combo's
    // index from -1 to 0 and would otherwise fire this handler during setup.
    QObject::connect(group, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        model.SetGroup(index);
        refill();
    });
    const model::TBranch *chosen = nullptr;
    dialog.OnOk = [&](int row) {
        model.Selected = row;
        // Only the presence of a result is tested, not the pointer inside it; without one the
        // dialog stays open on the same row.
        if (const auto branch = model.Ok()) {
            chosen = *branch;
            return true;
        }
        return false;
    };
    refill();
    dialog.Box->setFocus();
    return dialog.exec() == QDialog::Accepted ? chosen : nullptr;
}

// Does not test for an empty list, unlike SelectBranch: the dialog then opens with one blank line,
// and the model's Ok decides what a tap on OK yields.
const model::TPosItem *SelectPosItem(core::IPrompt &prompt,
                                     const std::vector<const model::TPosItem *> &items,
                                     QWidget *parent)
{
    TPosItemChoiceModel model(prompt, items);
    FilteredListDialog dialog(QString::fromUtf8(TPosItemChoiceModel::kCaption),
                              {QStringLiteral("商品代码"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                               QStringLiteral("商品类型")},
                              parent);
    auto *more = new QPushButton(QStringLiteral("..."), &dialog);
    more->setAutoDefault(false);
    dialog.Top->addWidget(more);
    const auto refill = [&] {
        std::vector<std::vector<std::string>> rows;
        for (const model::TPosItem *item : model.Rows())
            rows.push_back(TPosItemChoiceModel::Cells(*item));
        dialog.Fill(rows);
    };
    QObject::connect(dialog.Box, &QLineEdit::textChanged, &dialog, [&](const QString &text) {
        model.SetFilter(text.toStdString());
        refill();
    });
    QObject::connect(more, &QPushButton::clicked, &dialog, [&] {
        model.TapFilterButton();
        // The refill comes from the box's textChanged, which fires only if the text really
        // differs; a tap that leaves the filter as it was redraws nothing.
        dialog.Box->setText(QString::fromStdString(model.Filter()));
    });
    // Return and the keypad's Enter are separate keys in Qt, so each gets a shortcut. The dialog's
    // Ok is private, so its steps are repeated here without the check for an unset OnOk; that
    // holds because OnOk is assigned below, before exec starts handling keys.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        new QShortcut(QKeySequence(key), &dialog, [&dialog] {
            if (dialog.OnOk(dialog.Grid->currentRow()))
                dialog.accept();
        });
    const model::TPosItem *chosen = nullptr;
    dialog.OnOk = [&](int row) {
        model.Selected = row;
        chosen = model.Ok();
        // A null from the model keeps the dialog open, so an accepted dialog always has an item to
        // return.
        return chosen != nullptr;
    };
    refill();
    return dialog.exec() == QDialog::Accepted ? chosen : nullptr;
}

// Null can mean that the items are still loading or that the user cancelled; the caller cannot
// tell which from the result.
const model::TPosItem *SelectKitPosItem(core::IPrompt &prompt, QWidget *parent)
{
    if (TPosItemChoiceModel::SaysItemsLoading(prompt))
        return nullptr;
    return SelectPosItem(prompt, TPosItemChoiceModel::KitItems(), parent);
}

const model::TPosItem *SelectMadeKitPosItem(core::IPrompt &prompt, QWidget *parent)
{
    if (TPosItemChoiceModel::SaysItemsLoading(prompt))
        return nullptr;
    // The list may be a temporary, as it lives until this call returns and the modal dialog has
    // ended by then.
    return SelectPosItem(prompt, TPosItemChoiceModel::MadeKitItems(), parent);
}

} // namespace sale
