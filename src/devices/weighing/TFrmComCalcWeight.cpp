#include "devices/weighing/TFrmComCalcWeight.h"

#include "devices/weighing/WeighingTexts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace devices {

namespace {

namespace texts = weighing_texts;
using ui::Q;

constexpr int kButtonFontSize = 14;
constexpr int kFigureFontSize = 26;
constexpr int kCaptionFontSize = 12;

QLabel *Caption(const char *text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(Q(text), parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

//! A figure in the style of a segment display: light digits on black, right-aligned.
QLabel *Figure(const char *name, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumSize(170, 64);
    label->setStyleSheet("QLabel { background: #101010; color: #38ff5a; padding: 0 8px; }");
    return label;
}

QFrame *LampShape(const char *name, QWidget *parent)
{
    auto *lamp = new QFrame(parent);
    lamp->setObjectName(name);
    lamp->setFixedSize(16, 16);
    lamp->setAutoFillBackground(true);
    return lamp;
}

QPushButton *Button(const char *name, const char *caption, int pointSize, QWidget *parent)
{
    auto *button = new QPushButton(Q(caption), parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setPointSize(pointSize);
    button->setFont(font);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(100, 56);
    return button;
}

void Paint(QFrame &lamp, Lamp state)
{
    QPalette palette = lamp.palette();
    palette.setColor(QPalette::Window, TFrmComCalcWeight::LampColour(state));
    lamp.setPalette(palette);
}

} // namespace

TFrmComCalcWeight::TFrmComCalcWeight(TComCalcWeightModel &model,
                                     const ui::DialogContext &context,
                                     QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_chainedChanged(std::move(model.Changed))
    , m_price(Figure("lblPrice", FontSize(kFigureFontSize), this))
    , m_weight(Figure("lblWeight", FontSize(kFigureFontSize), this))
    , m_money(Figure("lblMoney", FontSize(kFigureFontSize), this))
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
    const std::pair<QFrame *, const char *> rows[] = {
        {m_stable, texts::kStableLamp}, {m_net, texts::kNetLamp}, {m_zero, texts::kZeroLamp}};
    for (const auto &[lamp, caption] : rows) {
        lamps->addWidget(lamp);
        lamps->addWidget(Caption(caption, captionSize, panel));
        lamps->addSpacing(18);
    }
    lamps->addStretch(1);

    QPushButton *tare = Button("btnUdeTare", texts::kTare, FontSize(kButtonFontSize), this);
    QPushButton *zero = Button("btnZero", texts::kZero, FontSize(kButtonFontSize), this);
    QPushButton *ok = Button("btnOk", texts::kOk, FontSize(kButtonFontSize), this);
    QPushButton *cancel = Button("btnCancel", texts::kCancel, FontSize(kButtonFontSize), this);
    connect(tare, &QPushButton::clicked, this, [this] { m_model.Tare(); });
    connect(zero, &QPushButton::clicked, this, [this] { m_model.Zero(); });
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tare);
    buttons->addWidget(zero);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(figures);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    m_model.Changed = [this] {
        if (m_chainedChanged)
            m_chainedChanged();
        Refresh();
    };
    Refresh();
    InstallKeyRouting();
}

TFrmComCalcWeight::~TFrmComCalcWeight()
{
    m_model.Changed = std::move(m_chainedChanged);
}

QColor TFrmComCalcWeight::LampColour(Lamp lamp)
{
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

void TFrmComCalcWeight::PressOk()
{
    m_model.Ok();
    if (m_model.Result == DialogResult::Ok)
        accept();
}

void TFrmComCalcWeight::reject()
{
    m_model.Cancel();
    if (m_model.Result == DialogResult::Cancel)
        TouchDialog::reject();
}

void TFrmComCalcWeight::done(int result)
{
    m_model.Close();
    TouchDialog::done(result);
}

bool TFrmComCalcWeight::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

} // namespace devices
