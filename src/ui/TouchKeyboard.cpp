/*
 * Builds the touch boards and turns their taps into queued key events for a line edit. A button's
 * click runs a lambda or Tap, which ends in PostKeyTo; the character reaches the edit only when
 * the event loop serves the posted press, so its text is unchanged right after a tap. The keypad
 * also asks its guard and its usable switch before it acts, and hands command keys to a callback.
 * CharFilter stands at the receiving end and judges real and posted presses alike by their text.
 */
#include "ui/TouchKeyboard.h"

#include "core/prompt/StringInputModel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace ui {

namespace {

// The object name is what both Key() lookups search for, so the prefix must stay the same there.
// Without focus or auto-default a button neither takes the caret from the edit nor gets clicked by
// an Enter in the dialog.
QPushButton *MakeKey(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName("key_" + caption);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(40, 48);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

// The key code ignores case: 'c' gives Key_A + 2, which is Key_C, and a capital is told only by
// the event's text. A character not listed here falls through to Key_Space, though the text posted
// with it still names the real one.
int QtKeyOfChar(char c)
{
    if (c >= 'a' && c <= 'z')
        return Qt::Key_A + (c - 'a');
    if (c >= '0' && c <= '9')
        return Qt::Key_0 + (c - '0');
    if (c == ',')
        return Qt::Key_Comma;
    if (c == '.')
        return Qt::Key_Period;
    if (c == '-')
        return Qt::Key_Minus;
    return Qt::Key_Space;
}

} // namespace

void PostKeyTo(QLineEdit *target, int key, const QString &text, bool caretToEnd)
{
    if (target == nullptr)
        return;
    target->setFocus();
    // Moving without marking also drops a selection, so the key is appended instead of replacing
    // the selected text.
    if (caretToEnd)
        target->end(false);
    // Posted, not sent: the key joins the event queue behind anything already typed.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    // The queue owns and deletes each posted event, so press and release need an object of their
    // own.
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

TouchKeyboard::TouchKeyboard(QLineEdit *target, bool showComma, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
{
    setObjectName("Keyboard");
    auto *grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(2, 2, 2, 2);
    // The next free grid column of each row; a key definition's row must therefore lie in 0 to 4.
    // Space takes four columns, so a key after it in the same row starts four further on.
    int column[5] = {0, 0, 0, 0, 0};
    for (const core::TouchKeyDef &def : core::TouchKeyboardKeys()) {
        QPushButton *button = MakeKey(QString::fromUtf8(def.caption), this);
        const int span = def.kind == core::TouchKeyDef::Kind::Space ? 4 : 1;
        grid->addWidget(button, def.row, column[def.row], 1, span);
        column[def.row] += span;
        // The row's column was already advanced, so the keys after the comma keep their places
        // whether it shows or not. The hidden button still exists and Key(",") still finds it.
        if (def.kind == core::TouchKeyDef::Kind::Comma && !showComma) {
            // The comma key is left out of code boxes that do not take commas.
            button->setFixedSize(0, 0);
            button->hide();
        }
        // The definition is captured by copy, since the loop variable is gone by the time of a
        // tap; Shift and Ctrl are read at the tap.
        connect(button, &QPushButton::clicked, this, [this, def] {
            using Kind = core::TouchKeyDef::Kind;
            const Qt::KeyboardModifiers mods = m_ctrl ? Qt::ControlModifier : Qt::NoModifier;
            switch (def.kind) {
            case Kind::Char: {
                // With Shift on, 'q' is 16 past 'a' and becomes 'A' + 16, 'Q'. Digits and
                // punctuation stay as they are.
                const char c = m_shift && def.ch >= 'a' && def.ch <= 'z'
                                   ? static_cast<char>(def.ch - 'a' + 'A')
                                   : def.ch;
                if (mods == Qt::NoModifier)
                    PostKeyTo(m_target, QtKeyOfChar(def.ch), QString(QChar(c)));
                else
                    PostKeyTo(m_target, QtKeyOfChar(def.ch), QString());
                m_ctrl = false;
                break;
            }
            case Kind::Comma:
                PostKeyTo(m_target, Qt::Key_Comma, ",");
                break;
            case Kind::Space:
                PostKeyTo(m_target, Qt::Key_Space, " ");
                break;
            case Kind::Back:
                PostKeyTo(m_target, Qt::Key_Backspace, QString(QChar(8)));
                break;
            case Kind::PageUp:
                PostKeyTo(m_target, Qt::Key_PageUp, QString());
                break;
            case Kind::PageDown:
                PostKeyTo(m_target, Qt::Key_PageDown, QString());
                break;
            case Kind::Shift:
                // Shift stays on until it is tapped again; a character key does not release it.
                m_shift = !m_shift;
                break;
            case Kind::Ctrl:
                m_ctrl = !m_ctrl;
                break;
            }
        });
    }
}

QPushButton *TouchKeyboard::Key(const QString &caption) const
{
    return findChild<QPushButton *>("key_" + caption);
}

// The keys are copied, but the guard is kept by reference and must outlive the pad. The column
// count must be above zero, as the placing divides by it.
TouchKeypad::TouchKeypad(QLineEdit *target,
                         const std::vector<KeypadKey> &keys,
                         int columns,
                         const core::InputGuard &guard,
                         QWidget *parent)
    : QWidget(parent)
    , m_target(target)
    , m_keys(keys)
    , m_guard(guard)
{
    setObjectName("TouchKey");
    auto *grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(2, 2, 2, 2);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const KeypadKey key = m_keys[i];
        QPushButton *button = MakeKey(key.caption, this);
        const int index = static_cast<int>(i);
        // With three columns, index 10 lands in row 3, column 1.
        grid->addWidget(button, index / columns, index % columns);
        connect(button, &QPushButton::clicked, this, [this, key] { Tap(key); });
    }
    Refresh();
}

QPushButton *TouchKeypad::Key(const QString &caption) const
{
    return findChild<QPushButton *>("key_" + caption);
}

// Called here only at construction and by SetUsable. A guard that passes later changes nothing on
// the screen until the owner calls this again.
void TouchKeypad::Refresh()
{
    setEnabled(m_usable && m_guard.Passed());
}

void TouchKeypad::SetUsable(bool usable)
{
    m_usable = usable;
    Refresh();
}

void TouchKeypad::Tap(const KeypadKey &key)
{
    // The tap that opened the dialog must not type into it.
    if (!m_usable || !m_guard.Passed())
        return;
    // Asked anew at each tap; the result may be null, in which case a character is dropped and a
    // command still runs.
    QLineEdit *target = targetOf ? targetOf() : m_target;
    switch (key.kind) {
    case KeypadKey::Kind::Char:
        PostKeyTo(target, QtKeyOfChar(key.ch.toLatin1()), QString(key.ch), m_caretToEnd);
        break;
    case KeypadKey::Kind::Back:
    case KeypadKey::Kind::Delete:
        // Delete acts as Backspace too: it removes the character before the caret, or the
        // selection. The text is character 8, below 32, so CharFilter lets it through.
        PostKeyTo(target, Qt::Key_Backspace, QString(QChar(8)), m_caretToEnd);
        break;
    case KeypadKey::Kind::Clear:
    case KeypadKey::Kind::Ok:
    case KeypadKey::Kind::Cancel:
    case KeypadKey::Kind::Double:
        // Focus returns to the edit before the command runs, so a command that moves the focus
        // elsewhere has the last word.
        if (target != nullptr)
            target->setFocus();
        if (onCommand)
            onCommand(key.kind);
        break;
    }
}

// The order suits three columns: 0 is the tenth key and opens the fourth row, so two extra keys
// complete it.
std::vector<KeypadKey> DigitKeys(const std::vector<KeypadKey> &extra)
{
    std::vector<KeypadKey> keys;
    for (const char c : {'7', '8', '9', '4', '5', '6', '1', '2', '3', '0'})
        keys.push_back({KeypadKey::Kind::Char, QString(QChar(c)), QChar(c)});
    keys.insert(keys.end(), extra.begin(), extra.end());
    return keys;
}

} // namespace ui

namespace ui {

namespace {

class CharFilter : public QObject
{
public:
    CharFilter(std::function<bool(char32_t)> accepts, QObject *parent)
        : QObject(parent)
        , m_accepts(std::move(accepts))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<const QKeyEvent *>(event);
            const QString text = key->text();
            if (!text.isEmpty()) {
                // Only the first UTF-16 unit of the text is judged. A refused character from 32
                // up, other than 127, is swallowed here and never reaches the edit.
                const char32_t ch = text.at(0).unicode();
                if (ch >= 32 && ch != 127 && !m_accepts(ch))
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(char32_t)> m_accepts;
};

} // namespace

// The predicate must be callable, as it is invoked without a check. A second call adds another
// filter beside the first, and a character then has to pass both.
void InstallCharFilter(QLineEdit *edit, std::function<bool(char32_t)> accepts)
{
    edit->installEventFilter(new CharFilter(std::move(accepts), edit));
}

} // namespace ui
