/*
 * Runs a small modal panel on which the cashier touches an input method, and returns the choice.
 * ChooseInputMethod builds the model from the context and lends it to the panel; a touch goes to
 * the model first, and only one it takes closes the panel as accepted. The result is then read
 * from the model, not from the panel, and the target widget is switched to match. Any other way
 * out leaves the target as it was.
 */
#include "ui/ime/ImeChooser.h"

#include "core/prompt/PromptTexts.h"
#include "ui/DialogContext.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string_view>
#include <utility>

namespace ui {

// The model is held by reference and must outlive the panel. Its rows, columns and captions are
// read once, here; later only the chosen mark is read again, by Restyle.
TFrmImeMode::TFrmImeMode(ImeChooserModel &model, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmImeMode"));
    setFixedSize(ImeChooserModel::kWidth, ImeChooserModel::kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grid = new QTableWidget(model.RowCount(), model.ColumnCount(), this);
    m_grid->setObjectName(QStringLiteral("asgIme"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);
    for (int c = 0; c < model.ColumnCount(); ++c)
        m_grid->setColumnWidth(c, ImeChooserModel::kColumnWidth);
    for (int r = 0; r < model.RowCount(); ++r) {
        m_grid->setRowHeight(r, ImeChooserModel::kRowHeight);
        for (int c = 0; c < model.ColumnCount(); ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(model.CellCaption(r, c)).trimmed());
            // The cell shows the trimmed caption, while the model's own text for the cell travels
            // along untrimmed as user data.
            item->setData(Qt::UserRole, QString::fromStdString(model.CellText(r, c)));
            item->setTextAlignment(Qt::AlignCenter);
            if (!model.IsEnterable(r, c))
                item->setFlags(Qt::NoItemFlags);
            m_grid->setItem(r, c, item);
        }
    }
    layout->addWidget(m_grid);
    if (!model.HasInputMethods()) {
        // English alone: the cashier is told why there is nothing else to touch.
        auto *none = new QLabel(QString::fromUtf8(core::prompt_texts::kNoInputMethods), this);
        none->setObjectName(QStringLiteral("lblNoIme"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        layout->addWidget(none);
        // The stretches go by position: the grid is item 0 and the label item 1, sharing the spare
        // height one to two. The button row has to be added after them, or the numbers would hit
        // the wrong items.
        layout->setStretch(0, 1);
        layout->setStretch(1, 2);
    }
    // 确定 and 取消 close the panel as they say; 清除 has nothing to clear on it
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 2);
    const std::pair<const char *, const char *> captions[] = {
        {"btnOk", "确定"}, {"btnCancel", "取消"}, {"btnClear", "清除"}};
    for (const auto &[name, caption] : captions) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
        if (std::string_view(name) == "btnOk")
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
        else if (std::string_view(name) == "btnCancel")
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addLayout(buttons);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { TouchCell(row, column); });
}

// The model decides whether a touch counts; a refused one changes nothing and leaves the panel
// open. Restyle reads the choice back from the model, so it must come after Touch.
void TFrmImeMode::TouchCell(int row, int column)
{
    if (!m_model.Touch(row, column))
        return;
    m_grid->setCurrentCell(row, column);
    Restyle();
    accept();
}

// Goes over the whole grid, not just the touched cell, so that a cell chosen before loses its bold
// blue again.
void TFrmImeMode::Restyle()
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            QTableWidgetItem *item = m_grid->item(r, c);
            if (!item)
                continue;
            QFont font = item->font();
            font.setBold(m_model.IsChosen(r, c));
            item->setFont(font);
            item->setForeground(m_model.IsChosen(r, c) ? QColor(Qt::blue) : QColor(Qt::black));
        }
    }
}

// The filter sits on the grid, so a key is stopped before the table can move its current cell. Esc
// pressed in the grid is swallowed as well and does not close the panel.
bool TFrmImeMode::eventFilter(QObject *watched, QEvent *event)
{
    // Typed keys do nothing here: the panel is for touches only.
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return true;
    return QDialog::eventFilter(watched, event);
}

// English turns input method handling off for the widget, so keys arrive as plain characters; any
// other choice turns it on. Which method was picked is not passed on here, only returned to the
// caller by ChooseInputMethod.
void ApplyInputMethodChoice(QWidget &target, bool english)
{
    target.setAttribute(Qt::WA_InputMethodEnabled, !english);
}

std::optional<std::string> ChooseInputMethod(const DialogContext &context, QWidget *target, QWidget *parent)
{
    // Declared before the panel, so it is destroyed after the panel that refers to it.
    ImeChooserModel model(context.inputMethods);
    TFrmImeMode panel(model, parent);
    // 确定 accepts even when no cell was touched, so the model is asked too: with no choice in it
    // the result is empty, as for 取消.
    if (panel.exec() != QDialog::Accepted || !model.Chosen())
        return std::nullopt;
    // The target may be null; the caller then gets the choice and no widget is changed.
    if (target)
        ApplyInputMethodChoice(*target, model.EnglishChosen());
    return model.Chosen();
}

} // namespace ui
