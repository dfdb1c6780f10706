// The other cash income and expense dialog (TFrmTouchOtherInOut, "其他收支") and its amount pad
// (TFrmSpecialNumberInput, "请输入"): thin views of their models. The dialog's edits, boxes and
// side buttons ("..." or F3 to F7), the memo and the footer; Ctrl+D opens the report's design
// entry. The pad is borderless and on top, its 15 keys in four columns.
#pragma once

#include "checkout/otherinout/OtherInOutModel.h"
#include "checkout/otherinout/SpecialNumberPadModel.h"
#include "ui/TouchDialog.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace checkout {

class TFrmSpecialNumberInput final : public ui::TouchDialog
{
public:
    TFrmSpecialNumberInput(SpecialNumberPadModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit() const noexcept { return m_edit; }
    QPushButton *Key(int index) const { return m_keys.at(static_cast<std::size_t>(index)); }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void OnTick() override;

private:
    void Press(int index);
    void Finish();

    SpecialNumberPadModel &m_model;
    QLineEdit *m_edit;
    std::array<QPushButton *, kPadKeyCount> m_keys{};
};

//! The pad on `value` over the scheduler: true on OK (the value then taken).
bool InputSpecialNumber(double &value,
                        core::IScheduler &scheduler,
                        bool shortcuts,
                        const ui::DialogContext &context,
                        QWidget *parent = nullptr);

class TFrmTouchOtherInOut final : public ui::TouchDialog
{
public:
    TFrmTouchOtherInOut(OtherInOutModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLineEdit *RefBill() const noexcept { return m_refBill; }
    QLineEdit *Operator() const noexcept { return m_operator; }
    QLineEdit *Money() const noexcept { return m_money; }
    QComboBox *FeeItems() const noexcept { return m_feeItems; }
    QComboBox *PaymentTypes() const noexcept { return m_payments; }
    QLineEdit *Memo() const noexcept { return m_memo; }
    QPushButton *OkButton() const noexcept { return m_ok; }
    QPushButton *SideButton(int index) const { return m_side.at(static_cast<std::size_t>(index)); }
    //! The model's fields and state on the controls.
    void Render();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void OnTick() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! The typed fields into the model.
    void Take();
    void Run(void (OtherInOutModel::*action)());

    OtherInOutModel &m_model;
    QLineEdit *m_refBill;
    QLineEdit *m_operator;
    QLineEdit *m_money;
    QComboBox *m_feeItems;
    QComboBox *m_payments;
    QLineEdit *m_memo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::array<QPushButton *, 5> m_side{};
};

//! Shows the dialog modally; true when it closed with OK (a document was saved).
bool RunOtherInOutDialog(OtherInOutModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace checkout
