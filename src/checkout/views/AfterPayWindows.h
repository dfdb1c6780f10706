// The two windows after a settled sale: the change display ("找零显示") with its large amounts
// and the close button counting down, and the customer's evaluation prompt ("提示窗体",
// borderless, centred). Both show their model and close when it does.
#pragma once

#include "checkout/afterpay/ChangeDisplayModel.h"
#include "checkout/afterpay/EvaluationPromptModel.h"
#include "ui/TouchDialog.h"

class QLabel;
class QPushButton;
class QWidget;

namespace checkout {

class TFrmAfterPayment final : public ui::TouchDialog
{
public:
    //! The window's size and the close button's top with the wallet line.
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 520;
    static constexpr int kCloseTop = 460;

    TFrmAfterPayment(ChangeDisplayModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmAfterPayment() override;

    void ShowState();
    QLabel *Due() const noexcept { return m_due; }
    QLabel *Paid() const noexcept { return m_paid; }
    QLabel *Change() const noexcept { return m_change; }
    QLabel *CardBalance() const noexcept { return m_cardBalance; }
    QPushButton *CloseButton() const noexcept { return m_close; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    ChangeDisplayModel &m_model;
    QLabel *m_due;
    QLabel *m_paid;
    QLabel *m_change;
    QLabel *m_cardBalanceCaption;
    QLabel *m_cardBalance;
    QPushButton *m_close;
};

class TFrmTipsDialog final : public ui::TouchDialog
{
public:
    TFrmTipsDialog(EvaluationPromptModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmTipsDialog() override;

    void ShowState();
    QLabel *Tips() const noexcept { return m_tips; }
    QWidget *ButtonPanel() const noexcept { return m_buttons; }
    QPushButton *CancelButton() const noexcept { return m_cancel; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void TypeKey(const QKeyEvent &event);

    EvaluationPromptModel &m_model;
    QLabel *m_tips;
    QWidget *m_buttons;
    QPushButton *m_cancel;
};

//! Shows the change display modally until it closes (by its countdown on `scheduler` or by the
//! cashier); nothing for an order without a "现金" payment.
void RunChangeWindow(const model::TPosOrder &order, core::IScheduler &scheduler, bool shortcutsEnabled,
                     const ui::DialogContext &context, QWidget *parent = nullptr);

//! Shows the evaluation prompt modally; an EvaluationAnswer.
int RunEvaluationPrompt(const std::string &text, ICheckoutDevices &devices, bool forceEvaluation,
                        const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace checkout
