/*
 * Builds the serial weighing window: three figures under their captions, a panel with three
 * coloured lamps and the button row. A model change runs Refresh, which copies texts and lamp
 * states into the widgets, while the buttons call the model and leave the widgets alone. Whether
 * the window may close on cancel is decided by the model's Result, not here.
 */
#include "devices/weighing/TFrmComCalcWeight.h"

#include "devices/weighing/WeighingTexts.h"
#include "devices/weighing/WeighingWidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace devices {

namespace {

namespace texts = weighing_texts;
using ui::Q;

constexpr int kComButtonFontSize = 14;
constexpr int kComFigureFontSize = 26;
constexpr int kCaptionFontSize = 12;

QLabel *Caption(const char *text, int pointSize, QWidget *parent)
{
    QLabel *label = WeighText("", text, pointSize, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame *LampShape(const char *name, QWidget *parent)
{
    auto *lamp = new QFrame(parent);
    lamp->setObjectName(name);
    lamp->setFixedSize(16, 16);
    // Paint changes the Window role of the palette, and a plain frame shows that colour only when
    // it fills its own background.
    lamp->setAutoFillBackground(true);
    return lamp;
}

void Paint(QFrame &lamp, Lamp state)
{
    QPalette palette = lamp.palette();
    palette.setColor(QPalette::Window, TFrmComCalcWeight::LampColour(state));
    lamp.setPalette(palette);
}

} // namespace

// The change hook is in place before the figures and lamps are made, so the member list must not
// cause a model change: Refresh needs all six pointers.
TFrmComCalcWeight::TFrmComCalcWeight(TComCalcWeightModel &model,
                                     const ui::DialogContext &context,
                                     QWidget *parent)
    : TWeighingDialog(model, context, parent, [this] { Refresh(); })
    , m_price(WeighFigure("lblPrice", FontSize(kComFigureFontSize), 170, this))
    , m_weight(WeighFigure("lblWeight", FontSize(kComFigureFontSize), 170, this))
    , m_money(WeighFigure("lblMoney", FontSize(kComFigureFontSize), 170, this))
    , m_stable(LampShape("sharpStable", this))
    , m_net(LampShape("sharpNet", this))
    , m_zero(LampShape("sharpZero", this))
{
    setObjectName("FrmComCalcWeight");
    setWindowTitle(Q(texts::kComCaption));

    const int captionSize = FontSize(kCaptionFontSize);
    auto *figures = new QGridLayout;
    figures->addWidget(Caption(texts::kPriceCaption, captionSize, this), 0, 0);
    figures->addWidget(Caption(texts::kWeightCaption, captionSize, this), 0, 1);
    figures->addWidget(Caption(texts::kMoneyCaption, captionSize, this), 0, 2);
    figures->addWidget(m_price, 1, 0);
    figures->addWidget(m_weight, 1, 1);
    figures->addWidget(m_money, 1, 2);

    auto *panel = new QFrame(this);
    panel->setObjectName("pnlSmart");
    panel->setFrameShape(QFrame::StyledPanel);
    auto *lamps = new QHBoxLayout(panel);
    // The lamps were made as children of the dialog. Adding them to a layout that belongs to the
    // panel makes them the panel's children, so they are drawn inside it and move with it.
    const std::pair<QFrame *, const char *> rows[] = {
        {m_stable, texts::kStableLamp}, {m_net, texts::kNetLamp}, {m_zero, texts::kZeroLamp}};
    for (const auto &[lamp, caption] : rows) {
        lamps->addWidget(lamp);
        lamps->addWidget(Caption(caption, captionSize, panel));
        lamps->addSpacing(18);
    }
    // Takes up the spare width, so the lamps stay together on the left.
    lamps->addStretch(1);

    // CancelFirst is left at its default, false, so OK stands left of cancel.
    QHBoxLayout *buttons = WeighButtons({[this] { m_model.Tare(); },
                                         [this] { m_model.Zero(); },
                                         [this] { PressOk(); },
                                         [this] { reject(); }},
                                        FontSize(kComButtonFontSize),
                                        this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(figures);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    Refresh();
    InstallKeyRouting();
}

QColor TFrmComCalcWeight::LampColour(Lamp lamp)
{
    // There is no default case, which lets a compiler warn when a new lamp state is added. Off
    // leaves the switch and gets yellow, as would any value outside the three.
    switch (lamp) {
    case Lamp::On:
        return Qt::red;
    case Lamp::Black:
        return Qt::black;
    case Lamp::Off:
        break;
    }
    return Qt::yellow;
}

void TFrmComCalcWeight::Refresh()
{
    m_price->setText(Q(m_model.PriceText));
    m_weight->setText(Q(m_model.WeightText));
    m_money->setText(Q(m_model.MoneyText));
    Paint(*m_stable, m_model.StableLamp);
    Paint(*m_net, m_model.NetLamp);
    Paint(*m_zero, m_model.ZeroLamp);
}

void TFrmComCalcWeight::reject()
{
    m_model.Cancel();
    // When the model answers with another Result the dialog stays open, and the cashier can go on
    // or press cancel again.
    if (m_model.Result == DialogResult::Cancel)
        TouchDialog::reject();
}

} // namespace devices
