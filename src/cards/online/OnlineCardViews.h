// The two electronic-card dialogs' views ("电子卡", borderless, 400 x 430): the kind panels (the
// selected one yellow and lowered), the prompt, the field and the keypad (digits, "退格",
// "清除", "确定", "取消"). F2 confirms and F12 cancels, as Enter and Esc do; the plain dialog's
// panels answer F3 (QR code) and F4 (phone), the member-centre dialog's F3 (phone), F4 (QR code)
// and F5 (card number). Every key goes to the model.
#pragma once

#include "cards/online/OnlineCardModel.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TOnlineCardView : public ui::TouchDialog
{
public:
    QLineEdit *Edit() const { return m_edit; }
    QLabel *Tips() const { return m_tips; }
    QPushButton *PanelOf(OnlineCardKind kind) const;
    //! The keypad key of that caption.
    QPushButton *Key(const QString &caption) const;
    void Refresh();

protected:
    struct PanelDef
    {
        OnlineCardKind Kind;
        const char *Name;
        int FunctionKey;
    };
    TOnlineCardView(OnlineCardInputBase &model, const std::vector<PanelDef> &panels, const ui::DialogContext &context,
                    QWidget *parent);
    //! Where and whether a panel shows, and its caption.
    virtual void PlacePanel(OnlineCardKind kind, QPushButton &panel) = 0;

    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Forward(const QKeyEvent &event);

    OnlineCardInputBase &m_model;
    std::vector<PanelDef> m_defs;
    std::vector<QPushButton *> m_panels;
    QLabel *m_tips;
    QLineEdit *m_edit;
    std::vector<QPushButton *> m_keys;
};

class TFrmOnlineCard final : public TOnlineCardView
{
public:
    TFrmOnlineCard(OnlineCardModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

private:
    void PlacePanel(OnlineCardKind kind, QPushButton &panel) override;
    OnlineCardModel &m_online;
};

class TFrmCrmOnlineCard final : public TOnlineCardView
{
public:
    TFrmCrmOnlineCard(CrmOnlineCardModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

private:
    void PlacePanel(OnlineCardKind kind, QPushButton &panel) override;
    CrmOnlineCardModel &m_crm;
};

//! Run the dialogs modally over their models (the `run` of InputOnlineCard / InputCrmOnlineCard).
void RunOnlineCardDialog(OnlineCardModel &model, const ui::DialogContext &context);
void RunCrmOnlineCardDialog(CrmOnlineCardModel &model, const ui::DialogContext &context);

} // namespace cards
