/*
 * Makes the labels and buttons of the weighing dialogs with their fonts, sizes and object names.
 * Labels and buttons belong to the parent passed in, while the button row is returned without an
 * owner and has to be added to a layout by the caller.
 */
#include "devices/weighing/WeighingWidgets.h"

#include "devices/weighing/WeighingTexts.h"
#include "ui/TouchDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace devices {

namespace {

void SetPointSize(QWidget &widget, int pointSize, bool bold = false)
{
    // Starts from the widget's present font, so the family is kept and just size and weight
    // change.
    QFont font = widget.font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    widget.setFont(font);
}

QPushButton *Button(const char *name,
                    const char *caption,
                    const std::function<void()> &action,
                    int pointSize,
                    QWidget *parent)
{
    auto *button = new QPushButton(ui::Q(caption), parent);
    button->setObjectName(name);
    SetPointSize(*button, pointSize);
    // With no default button and no focus, Enter and Space do not press a button; the keys stay
    // with the dialog.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(100, 56);
    // The action is copied into the connection, so the struct it came from may be a temporary.
    // With the parent as context, the connection ends when the parent is destroyed.
    QObject::connect(button, &QPushButton::clicked, parent, [action] { action(); });
    return button;
}

} // namespace

QLabel *WeighText(const char *name, const char *text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(ui::Q(text), parent);
    label->setObjectName(name);
    SetPointSize(*label, pointSize);
    return label;
}

QLabel *WeighFigure(const char *name, int pointSize, int minimumWidth, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    SetPointSize(*label, pointSize, true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumSize(minimumWidth, 64);
    label->setStyleSheet("QLabel { background: #101010; color: #38ff5a; padding: 0 8px; }");
    return label;
}

QHBoxLayout *WeighButtons(const TWeighButtonActions &actions, int pointSize, QWidget *parent)
{
    namespace texts = weighing_texts;
    auto *row = new QHBoxLayout;
    row->addWidget(Button("btnUdeTare", texts::kTare, actions.Tare, pointSize, parent));
    row->addWidget(Button("btnZero", texts::kZero, actions.Zero, pointSize, parent));
    row->addStretch(1);
    QPushButton *ok = Button("btnOk", texts::kOk, actions.Ok, pointSize, parent);
    QPushButton *cancel = Button("btnCancel", texts::kCancel, actions.Cancel, pointSize, parent);
    // Both buttons are made either way; CancelFirst changes just the order in which they enter the
    // row.
    row->addWidget(actions.CancelFirst ? cancel : ok);
    row->addWidget(actions.CancelFirst ? ok : cancel);
    return row;
}

} // namespace devices
