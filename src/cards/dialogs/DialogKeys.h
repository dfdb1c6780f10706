// The character code a key press gives the card dialogs' key filters: 13 for Enter, 8 for
// Backspace, the typed character otherwise; 0 for a key that types nothing.
#pragma once

#include <QKeyEvent>

namespace cards {

inline int DialogCharCode(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString text = event.text();
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

} // namespace cards
