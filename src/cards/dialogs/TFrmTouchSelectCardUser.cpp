/*
 * Displays the card choice model in a grid and feeds it keys, clicks and button presses. Key
 * presses, whether caught on the grid or by the dialog, go through Forward, which presses the
 * matching model key and then calls Refresh. Refresh redraws all rows, selects the model's current
 * one and ends the dialog if the model has decided. Choose wraps this in one modal call: it builds
 * the model and the dialog, runs them and reads the outcome from the model.
 */
#include "cards/dialogs/TFrmTouchSelectCardUser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

QString ToQString(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TFrmTouchSelectCardUser::TFrmTouchSelectCardUser(CardUserChoiceModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_grid(new QTableWidget(this))
{
    setObjectName("FrmTouchSelectCardUser");
    setWindowTitle(ToQString(choicetexts::kCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_grid->setObjectName("asgCardUser");
    // The column count comes before the widths and header labels, which apply only to columns that
    // exist.
    m_grid->setColumnCount(CardUserChoiceModel::kColumns);
    QStringList titles;
    for (int c = 0; c < CardUserChoiceModel::kColumns; ++c) {
        titles << ToQString(CardUserChoiceModel::kTitles[static_cast<std::size_t>(c)]);
        m_grid->setColumnWidth(c, CardUserChoiceModel::kWidths[static_cast<std::size_t>(c)]);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->installEventFilter(this);

    auto *ok = new QPushButton(ToQString(choicetexts::kOk), this);
    ok->setObjectName("btnOK");
    auto *cancel = new QPushButton(ToQString(choicetexts::kCancel), this);
    cancel->setObjectName("btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {ok, cancel}) {
        // With auto-default on, a focused button would take Enter as its own click. Off, the key
        // can reach the dialog, where it takes the current row.
        button->setAutoDefault(false);
        button->setMinimumSize(120, 44);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The buttons send the same keys as the keyboard, so the rules for taking a row and for
    // cancelling stay in one place.
    connect(ok, &QPushButton::clicked, this, [this] { Forward(Qt::Key_F2); });
    connect(cancel, &QPushButton::clicked, this, [this] { Forward(Qt::Key_F12); });
    // A click only moves the current row; taking it needs OK, Enter or F2.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.SetCurrent(row);
        Refresh();
    });
    resize(860, 420);
    Refresh();
    // Focus starts on the grid, so the first key press already passes through the event filter.
    m_grid->setFocus();
}

void TFrmTouchSelectCardUser::Refresh()
{
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < CardUserChoiceModel::kColumns; ++c) {
            // Cells are created anew on each refresh. setItem hands the item to the table, which
            // deletes the one it replaces.
            auto *item = new QTableWidgetItem(ToQString(rows[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c)]));
            if (c == CardUserChoiceModel::kBalanceColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    // The selection is set from the model after the cells are written, so the highlighted row is
    // the one Enter would take.
    m_grid->selectRow(m_model.Current());
    switch (m_model.State()) {
    case CardUserChoiceModel::Outcome::Ok:
        accept();
        break;
    case CardUserChoiceModel::Outcome::Cancelled:
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        reject();
        break;
    case CardUserChoiceModel::Outcome::Open:
        break;
    }
}

bool TFrmTouchSelectCardUser::Forward(int key)
{
    using Key = CardUserChoiceModel::Key;
    switch (key) {
    case Qt::Key_Up:
        m_model.Press(Key::Up);
        break;
    case Qt::Key_Down:
        m_model.Press(Key::Down);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_model.Press(Key::Enter);
        break;
    case Qt::Key_F2:
        m_model.Press(Key::F2);
        break;
    case Qt::Key_F12:
        m_model.Press(Key::F12);
        break;
    case Qt::Key_Escape:
        m_model.Press(Key::Esc);
        break;
    default:
        // False tells the caller the key means nothing here, and Refresh is skipped because the
        // model has not changed.
        return false;
    }
    Refresh();
    return true;
}

void TFrmTouchSelectCardUser::keyPressEvent(QKeyEvent *event)
{
    // Reached when the focus is outside the grid, for example on a button; keys the model does not
    // use keep their normal QDialog meaning.
    if (!Forward(event->key()))
        QDialog::keyPressEvent(event);
}

// A key that Forward refuses yields false here, so the grid still processes it.
bool TFrmTouchSelectCardUser::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's own Up/Down and Enter handling is replaced by the model's.
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return Forward(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

const model::TCardUser *
TQtCardUserChooser::Choose(const model::TCardUserArray &cards, const std::string &operation, bool mustChoose)
{
    CardUserChoiceModel model(cards, operation, mustChoose, m_prompt);
    TFrmTouchSelectCardUser dialog(model);
    dialog.exec();
    // Null stands for a cancel and also for a window closed while the state was still Open; the
    // caller cannot tell them apart.
    return model.State() == CardUserChoiceModel::Outcome::Ok ? model.Result() : nullptr;
}

} // namespace cards
