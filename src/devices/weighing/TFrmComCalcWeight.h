// The serial weighing dialog as the cashier sees it: the unit price, the weight and the money in
// large figures, the lamp panel (stable, net, zero) and the tare, zero, OK and cancel buttons.
// It shows TComCalcWeightModel and forwards clicks and keys (F2/Enter OK, F12/Esc cancel);
// every rule, the close rule included, is the model's.
#pragma once

#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/WeighingDialog.h"

#include <QColor>

class QFrame;
class QLabel;
class QPushButton;

namespace devices {

class TFrmComCalcWeight : public TWeighingDialog<TComCalcWeightModel>
{
public:
    //! The model outlives the view; the view follows its changes until it goes.
    TFrmComCalcWeight(TComCalcWeightModel &model,
                      const ui::DialogContext &context,
                      QWidget *parent = nullptr);

    //! Copies what the model shows into the widgets.
    void Refresh();
    //! Red when on, yellow when off, black for the scales whose off lamp is black.
    static QColor LampColour(Lamp lamp);

    //! Cancel, Esc and the close box: closes only when the model lets the dialog close.
    void reject() override;

private:
    QLabel *m_price;
    QLabel *m_weight;
    QLabel *m_money;
    QFrame *m_stable;
    QFrame *m_net;
    QFrame *m_zero;
};

} // namespace devices
