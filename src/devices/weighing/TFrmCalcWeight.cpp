/*
 * Builds the weighing window from labels, large figures and a button row, and mirrors a model into
 * them. State runs from the model to the widgets: a change calls Refresh, which copies the whole
 * state again, so no widget holds anything of its own. Button clicks and the function keys go the
 * other way, straight to the model, and show up once it reports a change. The constructor ends
 * with one Refresh by hand, because the change hook brings only what happens later.
 */
#include "devices/weighing/TFrmCalcWeight.h"

#include "devices/weighing/WeighingTexts.h"
#include "devices/weighing/WeighingWidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace devices {

namespace {

namespace texts = weighing_texts;
using ui::Q;

constexpr int kButtonFontSize = 14;
constexpr int kFigureFontSize = 28;
constexpr int kTextFontSize = 12;

//! An indicator text whose background turns green while it is on.
QLabel *Indicator(const char *name, const char *text, int pointSize, QWidget *parent)
{
    QLabel *label = WeighText(name, text, pointSize, parent);
    // A label does not fill its own background by default, so without this the colour Light puts
    // into the palette would not be seen.
    label->setAutoFillBackground(true);
    label->setMargin(4);
    return label;
}

void Light(QLabel &indicator, bool on)
{
    // Off is read back from the Button role, which Light never writes. Going green and dark again
    // therefore needs no remembered colour.
    QPalette palette = indicator.palette();
    palette.setColor(QPalette::Window,
                     on ? QColor(Qt::green) : indicator.palette().color(QPalette::Button));
    indicator.setPalette(palette);
}

} // namespace

// The base hooks Refresh to the model before the label members exist. Nothing in the member list
// may change the model, or Refresh would write through pointers that are not set yet.
TFrmCalcWeight::TFrmCalcWeight(TCalcWeightModel &model,
                               const ui::DialogContext &context,
                               QWidget *parent)
    : TWeighingDialog(model, context, parent, [this] { Refresh(); })
    , m_display(WeighFigure("LEDDisplay", FontSize(kFigureFontSize), 260, this))
    , m_money(WeighFigure("LEDMoney", FontSize(kFigureFontSize), 260, this))
    , m_kg(WeighText("WTLabel", texts::kKg, FontSize(kTextFontSize), this))
    , m_reading(new QFrame(this))
    , m_line1(WeighText("Label1", "", FontSize(kTextFontSize), this))
    , m_status(WeighText("Label5", "", FontSize(kTextFontSize), this))
    , m_tare(Indicator("Label3", texts::kTareIndicator, FontSize(kTextFontSize), this))
    , m_zero(Indicator("Label4", texts::kZeroIndicator, FontSize(kTextFontSize), this))
{
    setObjectName("FrmCalcWeight");
    setWindowTitle(Q(texts::kLowCaption));
    const int textSize = FontSize(kTextFontSize);

    m_reading->setObjectName("Image3");
    m_reading->setFixedSize(20, 20);
    m_reading->setStyleSheet("QFrame { background: #38ff5a; border-radius: 10px; }");

    auto *figures = new QGridLayout;
    figures->addWidget(WeighText("lblWeightCaption", texts::kWeight, textSize, this), 0, 0);
    figures->addWidget(m_display, 0, 1);
    figures->addWidget(m_kg, 0, 2);
    figures->addWidget(m_reading, 0, 3);
    figures->addWidget(WeighText("lblMoneyCaption", texts::kMoney, textSize, this), 1, 0);
    figures->addWidget(m_money, 1, 1);
    // The "Kg" mark and the reading picture come and go with the model. Fixed minimum widths keep
    // their columns open, so the figures do not shift when they hide.
    figures->setColumnMinimumWidth(2, 40);
    figures->setColumnMinimumWidth(3, 24);

    auto *lines = new QHBoxLayout;
    lines->addWidget(m_line1, 1);
    lines->addWidget(m_status, 1);
    lines->addWidget(m_tare);
    lines->addWidget(m_zero);

    // The last value, true, is CancelFirst: cancel stands left of OK here.
    QHBoxLayout *buttons = WeighButtons({[this] { m_model.Tare(); },
                                         [this] { m_model.Zero(); },
                                         [this] { PressOk(); },
                                         [this] { reject(); },
                                         true},
                                        FontSize(kButtonFontSize),
                                        this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(figures);
    layout->addLayout(lines);
    layout->addLayout(buttons);

    Refresh();
    InstallKeyRouting();
}

void TFrmCalcWeight::Refresh()
{
    m_display->setText(Q(m_model.DisplayText));
    m_money->setText(Q(m_model.MoneyText));
    m_kg->setVisible(m_model.KgShown);
    m_reading->setVisible(m_model.ReadingShown);
    m_line1->setText(Q(m_model.Line1));
    m_status->setText(Q(m_model.StatusText));
    Light(*m_tare, m_model.TareOn);
    Light(*m_zero, m_model.ZeroOn);
}

// Cancels the model and then closes without asking for its Result, unlike the serial dialog, which
// may stay open.
void TFrmCalcWeight::reject()
{
    m_model.Cancel();
    TouchDialog::reject();
}

void TFrmCalcWeight::keyPressEvent(QKeyEvent *event)
{
    // The three function keys end here and do not reach the base class; every other key is left to
    // it.
    switch (event->key()) {
    case Qt::Key_F1:
        m_model.Key(DialogKey::F1);
        return;
    case Qt::Key_F3:
        m_model.Key(DialogKey::F3);
        return;
    case Qt::Key_F5:
        m_model.Key(DialogKey::F5);
        return;
    default:
        TouchDialog::keyPressEvent(event);
    }
}

} // namespace devices
