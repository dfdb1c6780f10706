// The captions of the checkout's windows as Qt shows them: the till's captions break their
// lines with CR LF (some with CR CR LF), and Qt breaks on LF alone and draws a CR as a box.
#pragma once

#include "ui/TouchDialog.h"

#include <QString>

#include <string>

namespace checkout {

inline QString ButtonCaption(const std::string &caption)
{
    QString text = ui::Q(caption);
    text.remove(QChar('\r'));
    return text;
}

} // namespace checkout
