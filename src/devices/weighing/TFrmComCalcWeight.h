// The serial weighing dialog as the cashier sees it: the unit price, the weight and the money in
// large figures, the lamp panel (stable, net, zero) and the tare, zero, OK and cancel buttons.
// It shows TComCalcWeightModel and forwards clicks and keys (F2/Enter OK, F12/Esc cancel);
// every rule, the close rule included, is the model's.
#pragma once

#include "devices/weighing/ComCalcWeightModel.h"
#include "ui/TouchDialog.h"

#include <QColor>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace devices {

class TFrmComCalcWeight : public ui::TouchDialog
{
public:
    //! The model outlives the view; the view follows its changes until it goes.
    TFrmComCalcWeight(TComCalcWeightModel &model,
                      const ui::DialogContext &context,
                      QWidget *parent = nullptr);
    ~TFrmComCalcWeight() override;

    //! Copies what the model shows into the widgets.
    void Refresh();
    //! Red when on, yellow when off, black for the scales whose off lamp is black.
    static QColor LampColour(Lamp lamp);

    //! Cancel, Esc and the close box: closes only when the model lets the dialog close.
    void reject() override;
    //! Closing stops the model's timers and detaches its receive handler.
    void done(int result) override;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void PressOk();

    TComCalcWeightModel &m_model;
    std::function<void()> m_chainedChanged;
    QLabel *m_price;
    QLabel *m_weight;
    QLabel *m_money;
    QFrame *m_stable;
    QFrame *m_net;
    QFrame *m_zero;
};

} // namespace devices
