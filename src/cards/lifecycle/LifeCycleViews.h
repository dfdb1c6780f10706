// The views of the card life-cycle screens over their models: the recycle screen
// ("消费卡回收": "回收(F2)", "回收并初始化(F3)", the batch check box), the renewal screen
// ("续卡": "续卡(F2)", Ctrl+D), the lost-card screen ("门店换卡": "查询(F7)", "换卡(F2)",
// "查看卡明细(F3)", "挂失(F4)", "解挂(F5)", the paging buttons) and the reissue screen
// ("补发实体卡": "确定(F2)"); F12 and Esc cancel each of them.
#pragma once

#include "cards/recycle/CardRevokeModel.h"
#include "cards/renewal/RenewalModel.h"
#include "cards/replace/CardReplaceRun.h"
#include "cards/replace/LostCardModel.h"
#include "cards/replace/ReissueCardModel.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace ui {
class TouchKeypad;
}

namespace cards {

class TFrmCardRevoke : public ui::TouchDialog
{
public:
    TFrmCardRevoke(CardRevokeModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    void PressRecycle();
    void PressRecycleAndInit();
    void SetBatch(bool on);
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void OnTick() override { Refresh(); }

private:
    CardRevokeModel &m_model;
    QPushButton *m_recycle;
    QPushButton *m_recycleInit;
    QCheckBox *m_batch;
    QLabel *m_tip;
    //! The single card's page (its fields, "电子钱包" and "消费卡统计") or the batch's ("卡操作提示").
    QStackedWidget *m_pages;
    QLabel *m_replacedPicture;
    QLabel *m_successPicture;
    QLabel *m_failurePicture;
};

class TFrmTouchRelatCard : public ui::TouchDialog
{
public:
    TFrmTouchRelatCard(RenewalModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    void PressRenew();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    RenewalModel &m_model;
    QLineEdit *m_money;
    QComboBox *m_paymentType;
    QLineEdit *m_billRef;
    QPushButton *m_renew;
    core::InputGuard m_keypadGuard;
};

class TFrmTouchReplaceCard : public ui::TouchDialog
{
public:
    //! `replace` runs the replacement of the card shown; `details` opens its records (empty:
    //! "查看卡明细(F3)" hidden).
    TFrmTouchReplaceCard(LostCardModel &model, std::function<TReplaceOutcome(const TReplaceRequest &)> replace,
                         std::function<void(const model::TCardUser &)> details, const ui::DialogContext &context,
                         QWidget *parent = nullptr);
    QLineEdit *Phone() const { return m_phone; }
    void PressQuery();
    void PressReplace();
    void PressLoss();
    void PressUnloss();
    void Refresh();
    //! Closing: OK once a loss or its cancel was done here, else Cancel.
    void reject() override;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    //! A loss or its cancel done: the screen stays open on the card as it now stands, for the
    //! replacement that usually follows, and closes with OK.
    void Reported();

    LostCardModel &m_model;
    bool m_reported = false;
    std::function<TReplaceOutcome(const TReplaceRequest &)> m_replace;
    std::function<void(const model::TCardUser &)> m_details;
    QLineEdit *m_phone;
    QLineEdit *m_money;
    QComboBox *m_paymentType;
    QLineEdit *m_newDeadline;
    QLabel *m_fields;
    core::InputGuard m_keypadGuard;
    QPushButton *m_replaceButton;
    QPushButton *m_detailsButton;
    QPushButton *m_query = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    bool m_replaceUsed = false;
};

class TFrmTouchReplaceNewCard : public ui::TouchDialog
{
public:
    TFrmTouchReplaceNewCard(ReissueCardModel &model, const model::TCardUser &card, const ui::DialogContext &context,
                            QWidget *parent = nullptr);
    void PressConfirm();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    ReissueCardModel &m_model;
    QComboBox *m_paymentType;
    QLineEdit *m_money;
    QPushButton *m_confirm;
};

//! Modal runs of the screens: the modal result (1 OK, 2 cancel).
int RunCardRevokeScreen(CardRevokeModel &model, const ui::DialogContext &context);
int RunRelatCardScreen(RenewalModel &model, const ui::DialogContext &context);
int RunReplaceCardScreen(LostCardModel &model, const std::function<TReplaceOutcome(const TReplaceRequest &)> &replace,
                         const std::function<void(const model::TCardUser &)> &details,
                         const ui::DialogContext &context);
int RunReissueCardScreen(ReissueCardModel &model, const model::TCardUser &card, const ui::DialogContext &context);

} // namespace cards
