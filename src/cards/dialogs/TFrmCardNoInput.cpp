/*
 * Shows a card number model in a small fixed window and closes once the model reaches an outcome.
 * Keyboard presses, touch keys and the IC panel button each change the model first; Refresh then
 * copies its number into the field and accepts or rejects the dialog. As the model can also change
 * without any input here, the constructor registers Refresh as its change callback and the
 * destructor removes it.
 */
#include "cards/dialogs/TFrmCardNoInput.h"
#include "ui/TouchDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cards {

namespace {

using ui::Q;

//! The key as the character code the model takes; 0 for a key that types nothing.
int CharCode(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CardNoInputModel::kEnter;
    case Qt::Key_Backspace:
        return CardNoInputModel::kBackspace;
    default:
        break;
    }
    const QString text = event.text();
    // Text that is not exactly one UTF-16 unit gives 0, which Forward drops. The key "7" gives 55.
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

} // namespace

TFrmCardNoInput::TFrmCardNoInput(CardNoInputModel &model, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_model(model)
    , m_label(new QLabel(Q(model.Label()), this))
    , m_field(new QLineEdit(this))
    , m_icPanel(new QPushButton(Q(cardnotexts::kIcPanel), this))
{
    setObjectName("FrmCardNoInput");
    setWindowTitle(Q(model.Caption()));
    setFixedSize(282, 375);
    m_label->setObjectName("RzLabel1");
    m_field->setObjectName("edtPrintedNum");
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The field shows the number; the keys reach the model through the filter.
    m_field->setReadOnly(true);
    m_field->installEventFilter(this);
    m_icPanel->setObjectName("pnlICCard");
    m_icPanel->setVisible(model.IcPanelVisible());
    m_icPanel->setCheckable(true);

    auto *keys = new QGridLayout;
    const char *const pad[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "查找", "Backspace"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *key = new QPushButton(Q(pad[r][c]), this);
            key->setMinimumHeight(48);
            keys->addWidget(key, r, c);
        }
    auto *ok = new QPushButton(Q("确定"), this);
    auto *cancel = new QPushButton(Q("取消"), this);
    // OK covers the upper two rows of the fourth column, cancel the lower two.
    keys->addWidget(ok, 0, 3, 2, 1);
    keys->addWidget(cancel, 2, 3, 2, 1);
    // This has to run after the buttons are created, as findChildren sees only existing ones. The
    // IC panel is a child too and gets its own handler below.
    for (QPushButton *key : findChildren<QPushButton *>()) {
        if (key == m_icPanel)
            continue;
        key->setAutoDefault(false);
        // Keys that take no focus leave it on the field, whose filter handles the keyboard.
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(key, &QPushButton::clicked, this, [this, key] {
            // The caption is itself the command sent to the model, so changing a button's text
            // changes what it does.
            m_model.TouchKey(key->text().toStdString());
            m_field->setFocus();
            Refresh();
        });
    }
    connect(m_icPanel, &QPushButton::clicked, this, [this] {
        m_model.IcPanelClick();
        // The click checks this checkable button; clearing it lets the panel spring back.
        m_icPanel->setChecked(false);
        Refresh();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    layout->addWidget(m_icPanel);
    layout->addLayout(keys, 1);
    Refresh();
    m_field->setFocus();
    // A swipe arrives without a key press: the view shows it and closes on its own.
    m_model.SetChanged([this] { Refresh(); });
}

TFrmCardNoInput::~TFrmCardNoInput()
{
    // The callback captures this dialog, while the model belongs to the caller and lives on. Left
    // in place, it would call into a destroyed object.
    m_model.SetChanged({});
}

QPushButton *TFrmCardNoInput::TouchKey(const QString &text) const
{
    // Gives null when no key has the text; the IC panel is skipped even if its caption matches.
    for (QPushButton *key : findChildren<QPushButton *>())
        if (key != m_icPanel && key->text() == text)
            return key;
    return nullptr;
}

void TFrmCardNoInput::Refresh()
{
    m_field->setText(Q(m_model.Field()));
    if (m_model.State() == CardNoInputModel::Outcome::Ok)
        accept();
    else if (m_model.State() == CardNoInputModel::Outcome::Cancelled)
        reject();
}

void TFrmCardNoInput::Forward(const QKeyEvent &event)
{
    // Tested by key before the text is looked at, so these two cancel and never reach KeyPress as
    // characters.
    if (event.key() == Qt::Key_Escape || event.key() == Qt::Key_F12)
        m_model.Cancel();
    else if (const int code = CharCode(event))
        m_model.KeyPress(code);
    Refresh();
}

void TFrmCardNoInput::keyPressEvent(QKeyEvent *event)
{
    // QDialog's handler is not called, which keeps its own Escape and Enter behaviour out; closing
    // is left to Refresh.
    Forward(*event);
}

bool TFrmCardNoInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        Forward(*static_cast<QKeyEvent *>(event));
        // Consuming the event keeps it from travelling on to keyPressEvent, where the same key
        // would be forwarded twice.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RunCardNoInputDialog(CardNoInputModel &model)
{
    TFrmCardNoInput dialog(model);
    dialog.exec();
}

} // namespace cards
