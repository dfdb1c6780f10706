// What the checkout's windows share in how they show texts: the till's captions break their
// lines with CR LF (some with CR CR LF), and Qt breaks on LF alone and draws a CR as a box;
// the amounts are bold labels of their own size.
#pragma once

#include "ui/TouchDialog.h"

#include <QLabel>
#include <QString>

#include <string>

namespace checkout {

inline QString ButtonCaption(const std::string &caption)
{
    QString text = ui::Q(caption);
    text.remove(QChar('\r'));
    return text;
}

inline QLabel *AmountLabel(const char *name, int pointSize, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

} // namespace checkout
