// The weighing dialog of the default scale family as the cashier sees it: the weight and the
// money in large figures, the "Kg" mark and the reading picture, the scale library's text and
// status lines, the tare and zero indicators (green when on) and the tare, zero, cancel and OK
// buttons. It shows TCalcWeightModel and forwards clicks and keys (F1 opens the port again, F3
// the scale's function key, F5 zero; F2/Enter OK, F12/Esc cancel).
#pragma once

#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/WeighingDialog.h"

class QFrame;
class QLabel;

namespace devices {

class TFrmCalcWeight : public TWeighingDialog<TCalcWeightModel>
{
public:
    //! The model outlives the view; the view follows its changes until it goes.
    TFrmCalcWeight(TCalcWeightModel &model,
                   const ui::DialogContext &context,
                   QWidget *parent = nullptr);

    //! Copies what the model shows into the widgets.
    void Refresh();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_display;
    QLabel *m_money;
    QLabel *m_kg;
    QFrame *m_reading;
    QLabel *m_line1;
    QLabel *m_status;
    QLabel *m_tare;
    QLabel *m_zero;
};

} // namespace devices
