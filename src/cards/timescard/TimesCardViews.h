// The windows of the times cards: the card input "次卡兑换" with its three medium panels and
// keypad, the card choice "次卡选择", and the goods "请选择商品" of an exchange. All behaviour
// is the models'.
#pragma once

#include "cards/timescard/TimesCardConsumptionModel.h"
#include "cards/timescard/TimesCardInput.h"
#include "cards/timescard/TimesCardPurchaseModel.h"
#include "ui/TouchDialog.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cards {

class TFrmExchangeCard final : public ui::TouchDialog
{
public:
    TFrmExchangeCard(TimesCardInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmExchangeCard() override;

    QLineEdit *Edit() const noexcept { return m_edit; }
    QPushButton *Panel(int medium) const { return m_panels.at(static_cast<std::size_t>(medium)); }
    QLabel *Tips() const noexcept { return m_tips; }
    void ChooseMedium(int medium);
    //! The keypad's keys: 0-9 digits, 11 clears, 12 OK, 13 cancels.
    void Key(int key);
    void Ok();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void ShowMedium();

    TimesCardInputModel &m_model;
    std::array<QPushButton *, 3> m_panels{};
    QLabel *m_tips;
    QLineEdit *m_edit;
};

class TFrmTouchSelectExchange final : public ui::TouchDialog
{
public:
    TFrmTouchSelectExchange(TimesCardChoiceModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmTouchSelectExchange() override;

    QTableWidget *Grid() const noexcept { return m_grid; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowSelection();

    TimesCardChoiceModel &m_model;
    QTableWidget *m_grid;
};

class TFrmTouchExchangeConsume final : public ui::TouchDialog
{
public:
    TFrmTouchExchangeConsume(TimesCardConsumptionModel &model, const ui::DialogContext &context,
                             QWidget *parent = nullptr);
    ~TFrmTouchExchangeConsume() override;

    QTableWidget *Grid() const noexcept { return m_grid; }
    QLabel *Name() const noexcept { return m_name; }
    void Ok();
    void Redraw();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    TimesCardConsumptionModel &m_model;
    QLabel *m_name;
    QTableWidget *m_grid;
};

class TFrmVipExchangeCard final : public ui::TouchDialog
{
public:
    TFrmVipExchangeCard(TimesCardPurchaseModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmVipExchangeCard() override;

    QComboBox *Types() const noexcept { return m_types; }
    QComboBox *Tenders() const noexcept { return m_tenders; }
    QLineEdit *Field(const char *name) const;
    void Deliver();
    void Redraw();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    TimesCardPurchaseModel &m_model;
    QComboBox *m_types;
    QComboBox *m_tenders;
    QPushButton *m_deliver;
    bool m_drawing = false;
};

//! Runs the input dialog modally: true when it closed with a card.
bool RunExchangeCardDialog(TimesCardInputModel &model, const ui::DialogContext &context, QWidget *parent);
//! Runs the choice modally: the chosen card, nothing on cancel.
std::optional<TExchangeCardDTO> RunSelectExchangeDialog(TimesCardChoiceModel &model, const ui::DialogContext &context,
                                                        QWidget *parent);
//! Runs the sale screen modally: true when a card was sold.
bool RunVipExchangeCardDialog(TimesCardPurchaseModel &model, const ui::DialogContext &context, QWidget *parent);
//! Runs the goods screen modally: true when the exchange was settled.
bool RunExchangeConsumeDialog(TimesCardConsumptionModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace cards
