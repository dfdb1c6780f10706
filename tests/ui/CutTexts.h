// What a cashier could not read whole on a laid-out window: captions of labels and buttons
// narrower than their text, grid headers and cells narrower than what they hold (a wrapping
// grid's cell is whole when its lines fit its row), a grid whose columns run behind a scroll
// bar, an input box too narrow for a code, and anything that lies past the window's edge. Each
// finding names the widget and the text, for the test's message.
#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QFormLayout>
#include <QRect>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace uitest {

//! The free pixels a cell or caption keeps around its text (the style's margins).
inline constexpr int kTextMargin = 6;
//! An input box takes at least this many digits in sight.
inline constexpr int kInputDigits = 10;

//! The widest line of a text, in the font of the metrics.
inline int WidestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline std::string CutName(const QWidget &widget, const QString &text)
{
    return (widget.objectName().isEmpty() ? std::string(widget.metaObject()->className())
                                          : widget.objectName().toStdString())
           + " \"" + text.simplified().toStdString() + "\"";
}

//! The findings for one window (shown and laid out); `excluded` widgets (and their children)
//! are left out: texts cut on purpose, as an eliding label.
inline std::vector<std::string> CutTexts(const QWidget &window, const std::vector<const QWidget *> &excluded = {})
{
    std::vector<std::string> cuts;
    const QRect bounds(QPoint(0, 0), window.size());
    const auto skipped = [&excluded, &window](const QWidget *w) {
        for (const QWidget *p = w; p && p != &window; p = p->parentWidget())
            if (std::find(excluded.begin(), excluded.end(), p) != excluded.end())
                return true;
        return !w->isVisibleTo(&window) || w->window() != &window;
    };
    const auto outside = [&](const QWidget &w, const QString &text) {
        const QRect place(w.mapTo(&window, QPoint(0, 0)), w.size());
        if (!bounds.contains(place))
            cuts.push_back(CutName(w, text) + " lies past the window's edge");
    };
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (skipped(label) || label->text().isEmpty() || label->textFormat() == Qt::RichText
            || Qt::mightBeRichText(label->text()))
            continue;
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            if (room.height() < label->heightForWidth(room.width()) - 1)
                cuts.push_back(CutName(*label, label->text()) + " wraps into more lines than it has room for");
        } else if (room.width() < WidestLine(metrics, label->text())) {
            cuts.push_back(CutName(*label, label->text()) + " is " + std::to_string(room.width()) + " px for "
                           + std::to_string(WidestLine(metrics, label->text())));
        }
        outside(*label, label->text());
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (skipped(button) || button->text().isEmpty())
            continue;
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        const int needed = WidestLine(QFontMetrics(button->font()), text) + kTextMargin;
        if (button->width() < needed)
            cuts.push_back(CutName(*button, text) + " is " + std::to_string(button->width()) + " px for "
                           + std::to_string(needed));
        outside(*button, text);
    }
    for (const QTableWidget *grid : window.findChildren<QTableWidget *>()) {
        if (skipped(grid))
            continue;
        const QHeaderView *header = grid->horizontalHeader();
        if (header->isVisible()) {
            const QFontMetrics metrics(header->font());
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem *title = grid->horizontalHeaderItem(c);
                if (header->isSectionHidden(c) || !title || title->text().isEmpty())
                    continue;
                const int needed = WidestLine(metrics, title->text()) + kTextMargin;
                if (header->sectionSize(c) < needed)
                    cuts.push_back(CutName(*grid, title->text()) + " header is " + std::to_string(header->sectionSize(c))
                                   + " px for " + std::to_string(needed));
            }
        }
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (grid->isRowHidden(r))
                continue;
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem *item = grid->item(r, c);
                if (grid->isColumnHidden(c) || !item || item->text().isEmpty())
                    continue;
                const int room = grid->columnSpan(r, c) > 1 ? grid->visualRect(grid->model()->index(r, c)).width()
                                                             : grid->columnWidth(c);
                const QFontMetrics metrics(item->font());
                const int needed = WidestLine(metrics, item->text()) + kTextMargin;
                // a wrapping grid draws a long text in the lines its row has room for (less the
                // grid line and the lines' leading)
                const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, room - kTextMargin), 100000),
                                                           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item->text());
                const bool wrapsWhole = grid->wordWrap() && wrapped.width() <= room - kTextMargin
                                        && wrapped.height() + kTextMargin <= grid->rowHeight(r);
                if (room < needed && !wrapsWhole)
                    cuts.push_back(CutName(*grid, item->text()) + " in row " + std::to_string(r) + " is "
                                   + std::to_string(room) + " px for " + std::to_string(needed));
            }
        }
        if (header->length() > grid->viewport()->width())
            cuts.push_back(CutName(*grid, QString()) + " runs " + std::to_string(header->length()) + " px behind a "
                           + std::to_string(grid->viewport()->width()) + " px view");
        outside(*grid, QString());
    }
    for (const QLineEdit *box : window.findChildren<QLineEdit *>()) {
        if (skipped(box) || qobject_cast<const QAbstractSpinBox *>(box->parentWidget()))
            continue;
        const QFontMetrics metrics(box->font());
        const int needed = std::max(metrics.horizontalAdvance(box->text()),
                                    metrics.horizontalAdvance(QString(kInputDigits, QLatin1Char('0'))))
                           + kTextMargin;
        if (box->width() < needed)
            cuts.push_back(CutName(*box, box->text()) + " box is " + std::to_string(box->width()) + " px for "
                           + std::to_string(needed));
        outside(*box, box->text());
    }
    // A caption whose field is hidden stands alone, naming nothing.
    for (const QFormLayout *form : window.findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *caption = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            const auto *label = caption ? qobject_cast<const QLabel *>(caption->widget()) : nullptr;
            if (!label || skipped(label) || !field)
                continue;
            bool fieldShown = false;
            if (const QWidget *single = field->widget())
                fieldShown = single->isVisibleTo(&window);
            else if (const QLayout *parts = field->layout())
                for (int i = 0; i < parts->count(); ++i)
                    if (const QWidget *part = parts->itemAt(i)->widget(); part && part->isVisibleTo(&window))
                        fieldShown = true;
            if (!fieldShown)
                cuts.push_back(CutName(*label, label->text()) + " is a caption without its field");
        }
    }
    return cuts;
}

} // namespace uitest

#include "ui/LayoutHelpers.h"
#include "ui/ScreenRender.h"

#include <QSize>

namespace uitest {

//! The two till screens every screen must fit.
inline const QSize kTillScreenSizes[] = {{1024, 768}, {1366, 768}};

//! The window shown as the till shows it on a screen of that size (kept inside the screen, no
//! window manager), laid out, and what of it is cut; a window larger than the screen is a
//! finding too.
inline std::vector<std::string> CutTextsOnScreen(QWidget &window, QSize screen,
                                                 const std::vector<const QWidget *> &excluded = {})
{
    ui::Render(window);
    ui::FitFormToScreen(&window, screen);
    ui::Render(window);
    std::vector<std::string> cuts = CutTexts(window, excluded);
    if (window.minimumSizeHint().width() > screen.width() || window.minimumSizeHint().height() > screen.height())
        cuts.push_back("the window asks for " + std::to_string(window.minimumSizeHint().width()) + " x "
                       + std::to_string(window.minimumSizeHint().height()) + " on a screen of "
                       + std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
    return cuts;
}

//! The findings joined for a test's message.
inline std::string JoinedCuts(const std::vector<std::string> &cuts)
{
    std::string all;
    for (const std::string &cut : cuts)
        all += "\n  " + cut;
    return all;
}

} // namespace uitest
