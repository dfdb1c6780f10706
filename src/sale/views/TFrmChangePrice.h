// The line price dialog's view: the three mode panels, the prompt, the value box with its unit
// and the fifteen-key pad placed where the mode puts its keys. Taps, typed text and keys go to
// the model; the view shows what the model holds and closes when the model has decided.
#pragma once

#include "sale/dialogs/ChangePriceModel.h"
#include "ui/TouchDialog.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class QtScheduler;
}

namespace sale {

class TFrmChangePrice final : public ui::TouchDialog
{
public:
    TFrmChangePrice(ChangePriceModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmChangePrice() override;
    TFrmChangePrice(const TFrmChangePrice &) = delete;
    TFrmChangePrice &operator=(const TFrmChangePrice &) = delete;

    QLineEdit *Value() const { return m_value; }
    QLabel *Tips() const { return m_tips; }
    QLabel *UnitLabel() const { return m_unit; }
    //! The key of that index (0-14).
    QPushButton *Key(int index) const { return m_keys[static_cast<std::size_t>(index)]; }
    //! The panel of that mode.
    QPushButton *Panel(PriceEntryMode mode) const { return m_panels[static_cast<std::size_t>(mode)]; }
    //! Shows the model's state; closes when the model has decided.
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ChangePriceModel &m_model;
    std::unique_ptr<ui::QtScheduler> m_ownScheduler;
    std::array<QPushButton *, 3> m_panels{};
    QLabel *m_tips;
    QLineEdit *m_value;
    QLabel *m_unit;
    QWidget *m_keypad;
    std::array<QPushButton *, changeprice::kKeyCount> m_keys{};
    bool m_refreshing = false;
};

//! Runs the dialog modally over the model (the run of the till's line price dialog).
void RunChangePriceDialog(ChangePriceModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace sale
