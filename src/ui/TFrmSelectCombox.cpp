/*
 * Turns a list of texts into a scrolling grid of touch buttons and hands back the one chosen. The
 * model decides which cell is current and whether a tap or OK yields a text; the dialog passes
 * taps and keys on to it and repaints. Taps and the OK key meet in Choose, which stores the text
 * and its index before it accepts, whereas the arrow keys just move the current cell. The
 * constructor has to fill m_cells before its first Refresh, because Refresh reaches the buttons
 * through Cell.
 */
#include "ui/TFrmSelectCombox.h"

#include "core/prompt/PromptTexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace texts = core::prompt_texts;

TFrmSelectCombox::TFrmSelectCombox(const std::vector<std::string> &items,
                                   const std::string &caption,
                                   const DialogContext &context,
                                   QWidget *parent)
    : TFrmSelectCombox(items, caption, context, ChoiceGridLook{}, parent)
{}

TFrmSelectCombox::TFrmSelectCombox(const std::vector<std::string> &items,
                                   const std::string &caption,
                                   const DialogContext &context,
                                   const ChoiceGridLook &look,
                                   QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(items, look.columns)
{
    setObjectName(Q(look.objectName));
    setWindowTitle(Q(caption.empty() ? std::string(texts::kChooseCaption) : caption));
    setFixedSize(look.width, look.height);
    setFocusPolicy(Qt::StrongFocus);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Neither the scroll area nor the buttons take focus, so the arrow keys reach the dialog's
    // keyPressEvent instead of scrolling or moving between buttons.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The buttons of a row fill the width; more rows scroll down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *gridHost = new QWidget;
    gridHost->setObjectName(Q(look.gridName));
    auto *grid = new QGridLayout(gridHost);
    grid->setSpacing(3);
    grid->setContentsMargins(3, 3, 3, 3);
    QFont font = this->font();
    if (look.largeText)
        font.setPointSize(12);
    for (int r = 0; r < m_model.Rows(); ++r) {
        for (int c = 0; c < m_model.Columns(); ++c) {
            const std::string text = m_model.CellText(r, c);
            // A cell without a text still gets a button, blank, so that m_cells has an entry for
            // each grid position.
            auto *button = new QPushButton(text.empty() ? QString() : "\n" + Q(text), gridHost);
            button->setObjectName(QString("cell_%1_%2").arg(r).arg(c));
            button->setFixedSize(look.cellWidth, look.cellHeight);
            button->setFont(font);
            // QDialog clicks an auto-default button on Enter, which would bypass the key routing.
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QPushButton::clicked, this, [this, r, c] { Tap(r, c); });
            grid->addWidget(button, r, c);
            // Appended row by row; Cell computes its index from this order.
            m_cells.push_back(button);
        }
    }
    // The empty row below the last one takes the spare height; without it a few rows would be
    // spread over the whole area.
    grid->setRowStretch(m_model.Rows(), 1);
    // The scroll area takes ownership of gridHost, which was created without a parent.
    scroll->setWidget(gridHost);

    auto *close = new QPushButton(
        Q(look.closeText.empty() ? std::string(texts::kClose) + "(F12)" : look.closeText), this);
    close->setObjectName("btnClose");
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    close->setMinimumSize(120, 44);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    if (!look.heading.empty()) {
        auto *heading = new QLabel(Q(look.heading), this);
        heading->setObjectName("lblHeading");
        heading->setWordWrap(true);
        heading->setFont(font);
        layout->addWidget(heading);
    }
    layout->addWidget(scroll, 1);
    if (!look.note.empty()) {
        auto *note = new QLabel(Q(look.note), this);
        note->setObjectName("lblNote");
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(close, 0, Qt::AlignRight);
    InstallKeyRouting();
    Refresh();
}

QPushButton *TFrmSelectCombox::Cell(int row, int column) const
{
    if (row < 0 || row >= m_model.Rows() || column < 0 || column >= m_model.Columns())
        return nullptr;
    // With five columns, row 1 and column 2 give 1 * 5 + 2 = 7, the eighth button added.
    return m_cells[static_cast<std::size_t>(row * m_model.Columns() + column)];
}

void TFrmSelectCombox::Tap(int row, int column)
{
    Choose(m_model.Tap(row, column));
    Refresh();
}

void TFrmSelectCombox::Choose(const std::optional<std::string> &chosen)
{
    // Without a text the dialog stays open and an earlier result is left as it was.
    if (!chosen)
        return;
    m_chosen = chosen;
    // The index is the model's current cell, so it is read right after the model's Tap or Ok,
    // before anything can move that cell.
    m_chosenIndex = m_model.CurrentIndex();
    accept();
}

bool TFrmSelectCombox::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { Choose(m_model.Ok()); });
}

void TFrmSelectCombox::keyPressEvent(QKeyEvent *event)
{
    // The arrows move the current cell; every other key, typed characters included, is dropped.
    int row = m_model.CurrentRow();
    int column = m_model.CurrentColumn();
    switch (event->key()) {
    case Qt::Key_Left:
        --column;
        break;
    case Qt::Key_Right:
        ++column;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    default:
        // The base class is not called, so QDialog's own handling of Enter and Esc does not run
        // from here.
        event->accept();
        return;
    }
    // The target is passed on unclamped: Left in column 0 asks for column -1.
    m_model.SetCurrent(row, column);
    Refresh();
    event->accept();
}

void TFrmSelectCombox::Refresh()
{
    // The previously current cell is not remembered, so the whole grid is restyled.
    for (int r = 0; r < m_model.Rows(); ++r) {
        for (int c = 0; c < m_model.Columns(); ++c) {
            // The current cell is drawn red, the others black.
            Cell(r, c)->setStyleSheet(m_model.IsCurrent(r, c) ? "color: red; font-weight: bold;"
                                                              : "color: black;");
        }
    }
}

} // namespace ui
