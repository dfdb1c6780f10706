// The view both phone dialogs share (the card binding and the phone re-binding): an optional
// disabled line at the top (the card's printed number), the phone and its confirmation, and the
// keypad (digits, "00", backspace, "确定", "取消"). Every key goes to the model, which has the
// fields Phone and Repeat, the focus between them, its key filter and its outcome.
#pragma once

#include "cards/dialogs/DialogKeys.h"
#include "ui/TouchDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace cards {

// Read only while the view is constructed, which copies the strings into widgets, so a temporary
// will do. Caption, PhoneLabel and RepeatLabel go through std::string and must not be null;
// TopText is ignored unless TopLabel is set.
struct PhonePairTexts
{
    const char *ObjectName;
    const char *Caption;
    //! The label and text of the disabled top line; null: none.
    const char *TopLabel = nullptr;
    std::string TopText;
    const char *PhoneLabel;
    const char *RepeatLabel;
};

// Holds no input of its own: a key or focus change is passed to the model, and Refresh() copies
// the model's text, focus and outcome back into the widgets. The model is kept by reference and
// must outlive the view. As a template the class cannot carry Q_OBJECT, so the buttons are
// connected through lambdas.
template <typename Model>
class TPhonePairView : public ui::TouchDialog
{
public:
    using Field = typename Model::Field;

    TPhonePairView(Model &model, const PhonePairTexts &texts, const ui::DialogContext &context, QWidget *parent)
        : TouchDialog(context, parent, false)
        , m_model(model)
        , m_phone(new QLineEdit(this))
        , m_repeat(new QLineEdit(this))
    {
        setObjectName(texts.ObjectName);
        setWindowTitle(QString::fromStdString(texts.Caption));
        // 44 is the distance between two rows (10 and 54). With a top line everything below moves
        // down by it: the height grows from 476 to 520 and the keypad starts at 142 instead of 98.
        const int top = texts.TopLabel ? 44 : 0;
        setFixedSize(367, 476 + top);
        auto label = [this](const char *text, int y) {
            auto *l = new QLabel(QString::fromStdString(text), this);
            l->setGeometry(8, y, 120, 36);
        };
        if (texts.TopLabel) {
            auto *line = new QLineEdit(QString::fromStdString(texts.TopText), this);
            line->setObjectName("edtCardPrint");
            line->setEnabled(false);
            line->setGeometry(130, 10, 227, 36);
            label(texts.TopLabel, 10);
        }
        label(texts.PhoneLabel, 10 + top);
        label(texts.RepeatLabel, 54 + top);
        m_phone->setObjectName("edtCardPhone");
        m_phone->setGeometry(130, 10 + top, 227, 36);
        m_repeat->setObjectName("edtRepPhone");
        m_repeat->setGeometry(130, 54 + top, 227, 36);
        for (QLineEdit *edit : {m_phone, m_repeat}) {
            // Read-only, so the text changes only through Refresh(); the event filter takes the
            // keystrokes to the model instead.
            edit->setReadOnly(true);
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->installEventFilter(this);
        }
        auto *pad = new QWidget(this);
        pad->setObjectName("TouchKey");
        pad->setGeometry(8, 98 + top, 351, 370);
        auto *keys = new QGridLayout(pad);
        keys->setContentsMargins(0, 0, 0, 0);
        const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                auto *key = new QPushButton(QString::fromStdString(rows[r][c]), pad);
                keys->addWidget(key, r, c);
                m_keys.push_back(key);
            }
        auto *ok = new QPushButton(QString::fromStdString("确定"), pad);
        auto *cancel = new QPushButton(QString::fromStdString("取消"), pad);
        // OK and cancel share the fourth column, each two rows high.
        keys->addWidget(ok, 0, 3, 2, 1);
        keys->addWidget(cancel, 2, 3, 2, 1);
        m_keys.push_back(ok);
        m_keys.push_back(cancel);
        for (QPushButton *key : m_keys) {
            // An auto-default button in a dialog would be clicked by Enter, past the model.
            key->setAutoDefault(false);
            // Without NoFocus a tap could take the focus from the phone field being filled.
            key->setFocusPolicy(Qt::NoFocus);
            // A push button has a fixed height by default; Expanding lets the keys fill their grid
            // cells.
            key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            connect(key, &QPushButton::clicked, this, [this, key] {
                const std::string caption = key->text().toStdString();
                // The arrow is only the caption; the model knows this key as "Backspace". Other
                // captions, "00" included, are passed unchanged as one key.
                m_model.TouchKey(caption == "←" ? "Backspace" : caption);
                Refresh();
            });
        }
        InstallKeyRouting();
        // Shows any text the model already holds. The model should still be undecided here, or the
        // dialog would be accepted or rejected before it is shown.
        Refresh();
    }

    QLineEdit *PhoneEdit() const { return m_phone; }
    QLineEdit *RepeatEdit() const { return m_repeat; }
    // Finds a key by the caption shown, so backspace is "←" here, not "Backspace"; null when no
    // key has it.
    QPushButton *Key(const QString &caption) const
    {
        for (QPushButton *key : m_keys)
            if (key->text() == caption)
                return key;
        return nullptr;
    }
    // Must follow each call that may change the model, since the model does not notify the view.
    // Moving the focus here comes back through eventFilter as Focus() with the same field, which
    // does not call Refresh() again, so there is no loop.
    void Refresh()
    {
        m_phone->setText(QString::fromStdString(m_model.Text(Field::Phone)));
        m_repeat->setText(QString::fromStdString(m_model.Text(Field::Repeat)));
        (m_model.Focused() == Field::Phone ? m_phone : m_repeat)->setFocus();
        if (m_model.State() == Model::Outcome::Ok)
            accept();
        else if (m_model.State() == Model::Outcome::Cancelled)
            reject();
    }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &) override
    {
        if (key == core::PromptKey::Escape) {
            m_model.Cancel();
            Refresh();
            return true;
        }
        if (key == core::PromptKey::Enter) {
            m_model.Ok();
            Refresh();
            return true;
        }
        return false;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool edit = watched == m_phone || watched == m_repeat;
        // Keeps the model's field in step when the user taps the other edit. The event is not
        // consumed, so the edit still handles its own focus change.
        if (edit && event->type() == QEvent::FocusIn)
            m_model.Focus(watched == m_phone ? Field::Phone : Field::Repeat);
        if (edit && event->type() == QEvent::KeyPress) {
            const auto &key = *static_cast<QKeyEvent *>(event);
            if (key.key() == Qt::Key_Escape)
                m_model.Cancel();
            else if (const int code = DialogCharCode(key))
                m_model.KeyPress(code);
            Refresh();
            // Consumed even when DialogCharCode gives 0 and the model was told nothing, so the
            // line edit never acts on a key itself.
            return true;
        }
        return TouchDialog::eventFilter(watched, event);
    }

private:
    Model &m_model;
    QLineEdit *m_phone;
    QLineEdit *m_repeat;
    std::vector<QPushButton *> m_keys;
};

} // namespace cards
