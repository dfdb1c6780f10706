// The base of the shared touch dialogs: top-most while shown, keys routed to the dialog before
// its controls see them (F2/Enter, F12/Esc and the like), a tick while shown that lets the
// timing guards act, and refusal messages shown through the context.
#pragma once

#include "core/prompt/PromptKeys.h"
#include "ui/DialogContext.h"

#include <QDialog>

#include <QPointer>

#include <functional>
#include <string>

class QKeyEvent;
class QTimer;

namespace ui {

class TKeysAhead;

//! The dialog key a key event stands for.
core::PromptKey ToPromptKey(const QKeyEvent &event);
//! QString from the UTF-8 std::string used everywhere below the views.
QString Q(const std::string &text);
std::string S(const QString &text);

class TouchDialog : public QDialog
{
public:
    TouchDialog(const DialogContext &context, QWidget *parent, bool frameless);
    ~TouchDialog() override;

    //! What a tick of the guard timer does; tests call it after moving their clock.
    void TickNow() { OnTick(); }
    const DialogContext &Context() const noexcept { return m_context; }

protected:
    //! Called for the dialog keys before any control sees them; true consumes the key, false
    //! hands it to the focused control alone (never to Qt's own Enter and Esc of the dialog).
    virtual bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) = 0;
    //! Called every 50 ms while shown, and by TickNow.
    virtual void OnTick() {}
    //! Called when the dialog is shown, before the first tick.
    virtual void OnShown() {}
    //! Called for a typed key that is none of the dialog keys, before the focused control gets it.
    virtual void OnTypedKey() {}
    //! Whether the keys typed while the work that opens the dialog ran, before it showed, are
    //! its own; a question's are not (nobody answers a question before it is asked): they are
    //! kept for the window after it.
    virtual bool TakesKeysTypedAhead() const { return true; }

    //! Routes the keys of this dialog and all its current children through OnDialogKey.
    void InstallKeyRouting();
    void ShowRefusal(const std::string &text);
    //! The keys of every OK/Cancel dialog: F2 and Enter call ok, F12 and Esc reject; true when
    //! the key was one of them.
    bool RouteOkCancel(core::PromptKey key, const std::function<void()> &ok);
    int FontSize(int designSize) const;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DialogContext m_context;
    QTimer *m_tick;
    //! From the show until the dialog hides: the keys typed while it was being opened, and those
    //! that still reach the window beneath, come to it.
    QPointer<TKeysAhead> m_keysAhead;
};

} // namespace ui
