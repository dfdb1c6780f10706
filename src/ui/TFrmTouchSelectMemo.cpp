/*
 * Shows memos as rows with check boxes and returns the checked ones as a single text. The model
 * holds the check marks and builds the result, and the grid only displays them: a tap goes through
 * ToggleRow to the model, then Refresh copies the model's state back to the boxes. OK by button or
 * key ends in PressOk, which closes the dialog only when the model delivers a text.
 */
#include "ui/TFrmTouchSelectMemo.h"

#include "core/prompt/PromptTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace texts = core::prompt_texts;

TFrmTouchSelectMemo::TFrmTouchSelectMemo(const std::vector<core::QuickMemo> &memos,
                                         const DialogContext &context,
                                         QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(memos)
    , m_grid(new QTableWidget(this))
{
    setObjectName("FrmTouchSelectMemo");
    setWindowTitle(Q(texts::kQuickMemoCaption));
    setFixedSize(757, 436);
    m_grid->setObjectName("asgMemo");
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QString(), Q(texts::kQuickMemo)});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 30);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid keeps at least one data row, empty when there is no memo.
    const int rows = static_cast<int>(m_model.RowCount());
    m_grid->setRowCount(rows > 0 ? rows : 1);
    // Only real memos get items; the placeholder row of an empty list has none.
    for (int r = 0; r < rows; ++r) {
        auto *check = new QTableWidgetItem;
        // Checkable but not selectable: selecting a row highlights the name, not the box.
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        m_grid->setItem(r, 0, check);
        m_grid->setItem(r, 1, new QTableWidgetItem(Q(m_model.Name(static_cast<std::size_t>(r)))));
    }
    // The check items start without a state, and Qt draws no box until one is set here, so this
    // must follow the loop.
    Refresh();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(Q(std::string(texts::kOk) + "(F2)"), this);
    ok->setObjectName("btnOk");
    auto *cancel = new QPushButton(Q(std::string(texts::kCancel) + "(F12)"), this);
    cancel->setObjectName("btnCancel");
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setMinimumSize(120, 44);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The column is ignored, so a tap on the name toggles the memo just as one on the box does.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int) { ToggleRow(r); });
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallKeyRouting();
}

void TFrmTouchSelectMemo::ToggleRow(int row)
{
    if (row < 0)
        return;
    m_model.Toggle(static_cast<std::size_t>(row));
    // A click on the box itself has already flipped the item; writing the model's state over it
    // keeps the two from drifting apart after a tap.
    Refresh();
}

void TFrmTouchSelectMemo::PressOk()
{
    // Assigned before the check, so a refused OK also clears the result of an earlier press.
    m_chosen = m_model.Joined();
    if (!m_chosen) {
        ShowRefusal(core::QuickMemoModel::NothingChosenText());
        return;
    }
    accept();
}

bool TFrmTouchSelectMemo::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

void TFrmTouchSelectMemo::Refresh()
{
    // Counts the model's rows, not the grid's, which may have the extra placeholder row.
    for (int r = 0; r < static_cast<int>(m_model.RowCount()); ++r) {
        if (QTableWidgetItem *check = m_grid->item(r, 0))
            check->setCheckState(m_model.Checked(static_cast<std::size_t>(r)) ? Qt::Checked
                                                                              : Qt::Unchecked);
    }
}

} // namespace ui
