// The weighing dialog of the default scale family as the cashier sees it: the weight and the
// money in large figures, the "Kg" mark and the reading picture, the scale library's text and
// status lines, the tare and zero indicators (green when on) and the tare, zero, cancel and OK
// buttons. It shows TCalcWeightModel and forwards clicks and keys (F1 opens the port again, F3
// the scale's function key, F5 zero; F2/Enter OK, F12/Esc cancel).
#pragma once

#include "devices/weighing/CalcWeightModel.h"
#include "ui/TouchDialog.h"

#include <functional>

class QFrame;
class QLabel;

namespace devices {

class TFrmCalcWeight : public ui::TouchDialog
{
public:
    //! The model outlives the view; the view follows its changes until it goes.
    TFrmCalcWeight(TCalcWeightModel &model,
                   const ui::DialogContext &context,
                   QWidget *parent = nullptr);
    ~TFrmCalcWeight() override;

    //! Copies what the model shows into the widgets.
    void Refresh();

    void reject() override;
    //! Closing stops the model's clear timer and its message hand-over.
    void done(int result) override;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void PressOk();

    TCalcWeightModel &m_model;
    std::function<void()> m_chainedChanged;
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
