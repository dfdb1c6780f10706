#include "cards/input/TFrmCardUserInput.h"

#include "cards/dialogs/DialogKeys.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

constexpr std::int64_t kCardInputKeypadDelayMs = 100;

QString QInput(const std::string &text)
{
    return QString::fromStdString(text);
}


} // namespace

TFrmCardUserInput::TFrmCardUserInput(CardUserInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_keypadGuard(context.Clock(), kCardInputKeypadDelayMs)
    , m_tips(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    const bool large = model.LargeLayout();
    const int grow = large ? 1 : 0;
    setObjectName("FrmCardUserInput");
    setWindowTitle(QInput(inputtexts::kCaption));
    setFixedSize(367 + 120 * grow, 425 + 180 * grow);

    static const char *names[4] = {"pnlCardNo", "pnlPhone", "pnlBCode", "pnlICCard"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(names[i]);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setFixedSize(82 + 30 * grow, 50 + 30 * grow);
        const auto medium = static_cast<InputMedium>(i);
        connect(button, &QPushButton::clicked, this, [this, medium] {
            m_model.SelectMedium(medium);
            m_edit->setFocus();
            Refresh();
        });
        m_media[i] = button;
    }
    const int top = 70 + 30 * grow;
    m_tips->setObjectName("lblTips");
    m_tips->setGeometry(8, top, width() - 16, 24);
    m_edit->setObjectName("edtPrintedNum");
    m_edit->setGeometry(8, top + 28, width() - 16, 36 + 10 * grow);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);

    auto *pad = new QWidget(this);
    pad->setObjectName("TouchKey");
    pad->setGeometry(8, top + 72 + 10 * grow, width() - 16, height() - top - 80 - 10 * grow);
    auto *keys = new QGridLayout(pad);
    keys->setContentsMargins(0, 0, 0, 0);
    const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *key = new QPushButton(QInput(rows[r][c]), pad);
            keys->addWidget(key, r, c);
            m_keys.push_back(key);
        }
    auto *ok = new QPushButton(QInput("确定"), pad);
    auto *cancel = new QPushButton(QInput("取消"), pad);
    keys->addWidget(ok, 0, 3, 2, 1);
    keys->addWidget(cancel, 2, 3, 2, 1);
    m_keys.push_back(ok);
    m_keys.push_back(cancel);
    for (QPushButton *key : m_keys) {
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // the keypad is off until the dialog has shown for a moment
        key->setEnabled(false);
        connect(key, &QPushButton::clicked, this, [this, key] {
            const std::string caption = key->text().toStdString();
            m_model.TouchKey(caption == "←" ? "Backspace" : caption);
            m_edit->setFocus();
            Refresh();
        });
    }
    InstallKeyRouting();
    Refresh();
}

QPushButton *TFrmCardUserInput::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

void TFrmCardUserInput::Refresh()
{
    for (int i = 0; i < 4; ++i) {
        const auto medium = static_cast<InputMedium>(i);
        const MediumButton &state = m_model.Button(medium);
        QPushButton *button = m_media[i];
        button->setText(QInput(m_model.Caption(medium)));
        button->setVisible(state.Visible);
        button->move(state.Left, 8);
        button->setStyleSheet(m_model.Selected() == medium ? "background: yellow; border: 2px inset gray;"
                                                           : "");
    }
    m_tips->setText(QInput(m_model.Prompt()));
    m_edit->setText(QInput(m_model.Edit()));
    if (m_model.EditSelected())
        m_edit->selectAll();
    m_edit->setContextMenuPolicy(m_model.EditMenuAllowed() ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    if (m_model.State() == CardUserInputModel::Outcome::Ok)
        accept();
    else if (m_model.State() == CardUserInputModel::Outcome::Cancelled)
        reject();
}

void TFrmCardUserInput::Forward(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_F5:
        m_model.SelectMedium(InputMedium::CardNo);
        break;
    case Qt::Key_F6:
        m_model.SelectMedium(InputMedium::Phone);
        break;
    case Qt::Key_F7:
        m_model.SelectMedium(InputMedium::PayCode);
        break;
    case Qt::Key_F8:
        m_model.SelectMedium(InputMedium::IcCard);
        break;
    case Qt::Key_Escape:
        m_model.Cancel();
        break;
    default:
        if (const int code = DialogCharCode(event))
            m_model.KeyPress(code);
        break;
    }
    Refresh();
}

bool TFrmCardUserInput::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Enter || key == core::PromptKey::Escape) {
        Forward(event);
        return true;
    }
    return false;
}

void TFrmCardUserInput::OnTick()
{
    const bool enabled = m_keypadGuard.Passed();
    for (QPushButton *key : m_keys)
        key->setEnabled(enabled);
}

void TFrmCardUserInput::OnShown()
{
    m_keypadGuard.Start();
    m_edit->setFocus();
    Refresh();
}

bool TFrmCardUserInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        Forward(*static_cast<QKeyEvent *>(event));
        return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

void RunCardUserInputDialog(CardUserInputModel &model, const ui::DialogContext &context)
{
    TFrmCardUserInput dialog(model, context);
    dialog.exec();
}

} // namespace cards
