#include "ui/TouchDialog.h"

#include "ui/KeysAhead.h"
#include "ui/TFrmConfirmDialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace ui {

const core::IClock &DialogContext::Clock() const
{
    static const core::SystemClock wallClock;
    return clock != nullptr ? *clock : wallClock;
}

int DialogContext::ScreenWidth() const
{
    if (screenWidth > 0)
        return screenWidth;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

core::PromptKey ToPromptKey(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return core::PromptKey::Enter;
    case Qt::Key_Escape:
        return core::PromptKey::Escape;
    case Qt::Key_F2:
        return core::PromptKey::F2;
    case Qt::Key_F12:
        return core::PromptKey::F12;
    case Qt::Key_A:
        if (event.modifiers().testFlag(Qt::ControlModifier))
            return core::PromptKey::CtrlA;
        return core::PromptKey::Other;
    default:
        return core::PromptKey::Other;
    }
}

QString Q(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string S(const QString &text)
{
    return text.toUtf8().toStdString();
}

TouchDialog::TouchDialog(const DialogContext &context, QWidget *parent, bool frameless)
    : QDialog(parent)
    , m_context(context)
    , m_tick(new QTimer(this))
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint;
    if (frameless)
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    setModal(true);
    m_tick->setInterval(50);
    connect(m_tick, &QTimer::timeout, this, [this] { OnTick(); });
}

TouchDialog::~TouchDialog()
{
    if (m_keysAhead)
        m_keysAhead->Close();
}

void TouchDialog::InstallKeyRouting()
{
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void TouchDialog::ShowRefusal(const std::string &text)
{
    if (m_context.showMessage) {
        m_context.showMessage(text);
        return;
    }
    TFrmConfirmDialog box(core::ConfirmVariant::Message, text, false, m_context, this);
    box.exec();
}

int TouchDialog::FontSize(int designSize) const
{
    return core::DialogFontSize(m_context.ScreenWidth(), designSize);
}

void TouchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // the dialog takes the stamp of the input before it first, then the keys typed ahead of it
    OnShown();
    if (!m_keysAhead)
        m_keysAhead = TKeysAhead::Over(*this, TakesKeysTypedAhead());
    m_tick->start();
}

void TouchDialog::hideEvent(QHideEvent *event)
{
    // Closed: the guards stop and the window leaves the top-most layer with it.
    m_tick->stop();
    if (m_keysAhead)
        m_keysAhead->Close();
    m_keysAhead = nullptr;
    QDialog::hideEvent(event);
}

bool TouchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &keyEvent = static_cast<const QKeyEvent &>(*event);
        const core::PromptKey key = ToPromptKey(keyEvent);
        // A drop-down list takes its own Esc and Enter: they close the list (Enter with the item
        // picked), never the dialog behind it. The list may already have closed itself by the
        // time the key gets here.
        const bool listKey = key == core::PromptKey::Escape || key == core::PromptKey::Enter;
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (listKey && widget && widget->window()->windowType() == Qt::Popup)
            return QDialog::eventFilter(watched, event);
        if (key == core::PromptKey::Other && !keyEvent.text().isEmpty())
            OnTypedKey();
        if (key != core::PromptKey::Other) {
            if (OnDialogKey(key, keyEvent))
                return true;
            // An Enter or Ctrl+A the dialog does not take is the focused control's (an edit's
            // Enter runs its returnPressed: a scanner ends every code with one; Ctrl+A is its
            // select-all). It goes to that control alone: handed on up to the dialog, Qt's own
            // Enter would close the dialog behind the model's back, and every parent on the way
            // would offer it to OnDialogKey again. A declined Esc, F2 or F12 goes nowhere.
            const bool controls = key == core::PromptKey::Enter || key == core::PromptKey::CtrlA;
            if (controls && watched != this && watched->isWidgetType())
                watched->event(event);
            event->accept(); // whatever the control made of it, it goes no further
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TouchDialog::RouteOkCancel(core::PromptKey key, const std::function<void()> &ok)
{
    switch (key) {
    case core::PromptKey::Enter:
    case core::PromptKey::F2:
        ok();
        return true;
    case core::PromptKey::Escape:
    case core::PromptKey::F12:
        reject();
        return true;
    default:
        return false;
    }
}

} // namespace ui
