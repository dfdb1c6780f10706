#include "cards/member/TFrmVipCustomerInput.h"

#include "cards/dialogs/DialogKeys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

constexpr std::int64_t kMemberKeypadDelayMs = 100;

QString QMember(const std::string &text)
{
    return QString::fromStdString(text);
}


} // namespace

TFrmVipCustomerInput::TFrmVipCustomerInput(MemberInputModel &model, const ui::DialogContext &context,
                                           QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_keypadGuard(context.Clock(), kMemberKeypadDelayMs)
    , m_tips(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    const bool large = model.LargeLayout();
    const int grow = large ? 1 : 0;
    setObjectName("FrmVipCustomerInput");
    setWindowTitle(QMember(membertexts::kCaption));
    setFixedSize(460 + 120 * grow, 425 + 180 * grow);

    static const char *names[5] = {"pnlAll", "pnlCardNo", "pnlPhone", "pnlBCode", "pnlIcCard"};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QPushButton(this);
        panel->setObjectName(names[i]);
        panel->setFocusPolicy(Qt::NoFocus);
        panel->setAutoDefault(false);
        panel->setFixedSize(81 + 22 * grow, 50 + 22 * grow);
        const auto medium = static_cast<MemberMedium>(i - 1);
        connect(panel, &QPushButton::clicked, this, [this, medium] {
            m_model.SelectMedium(medium);
            m_edit->setFocus();
            Refresh();
        });
        m_panels[i] = panel;
    }
    const int top = 70 + 30 * grow;
    m_tips->setObjectName("lblTips");
    m_tips->setGeometry(10, top, width() - 20, 24);
    m_edit->setObjectName("edtPrintedNum");
    m_edit->setGeometry(10, top + 28, width() - 20, 36 + 10 * grow);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);

    auto *pad = new QWidget(this);
    pad->setObjectName("TouchKey");
    const int keyW = large ? 140 : 110;
    const int keyH = large ? 122 : 90;
    const int padTop = top + 72 + 45 * grow;
    pad->setGeometry(10, padTop, keyW * 4, keyH * 4);
    const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
    auto addKey = [&](const char *caption, int x, int y, int w, int h) {
        auto *key = new QPushButton(QMember(caption), pad);
        key->setGeometry(x, y, w, h);
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        key->setEnabled(false);
        connect(key, &QPushButton::clicked, this, [this, key] {
            const std::string text = key->text().toStdString();
            m_model.TouchKey(text == "←" ? "Backspace" : text);
            m_edit->setFocus();
            Refresh();
        });
        m_keys.push_back(key);
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            addKey(rows[r][c], c * keyW, r * keyH, keyW, keyH);
    addKey("确定", 3 * keyW, 0, keyW, 2 * keyH);
    addKey("取消", 3 * keyW, 2 * keyH, keyW, 2 * keyH);
    setFixedHeight(std::max(height(), padTop + 4 * keyH + 10));
    InstallKeyRouting();
    Refresh();
}

QPushButton *TFrmVipCustomerInput::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

void TFrmVipCustomerInput::Refresh()
{
    for (int i = 0; i < 5; ++i) {
        const auto medium = static_cast<MemberMedium>(i - 1);
        const MemberPanel &state = m_model.Panel(medium);
        QPushButton *panel = m_panels[i];
        panel->setText(QMember(m_model.Caption(medium)));
        panel->setVisible(state.Visible);
        panel->move(state.Left, 8);
        panel->setStyleSheet(m_model.Selected() == medium ? "background: yellow; border: 2px inset gray;" : "");
    }
    m_tips->setText(QMember(m_model.Prompt()));
    m_edit->setText(QMember(m_model.Edit()));
    if (m_model.EditSelected())
        m_edit->selectAll();
    m_edit->setContextMenuPolicy(m_model.EditMenuAllowed() ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    if (m_model.State() == MemberInputModel::Outcome::Ok)
        accept();
    else if (m_model.State() == MemberInputModel::Outcome::Cancelled)
        reject();
}

void TFrmVipCustomerInput::Forward(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_F5:
        m_model.SelectMedium(MemberMedium::All);
        break;
    case Qt::Key_F6:
        m_model.SelectMedium(MemberMedium::CardNo);
        break;
    case Qt::Key_F7:
        m_model.SelectMedium(MemberMedium::Phone);
        break;
    case Qt::Key_F8:
        m_model.SelectMedium(MemberMedium::PayCode);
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

bool TFrmVipCustomerInput::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Enter || key == core::PromptKey::Escape) {
        Forward(event);
        return true;
    }
    return false;
}

void TFrmVipCustomerInput::OnTick()
{
    const bool enabled = m_keypadGuard.Passed();
    for (QPushButton *key : m_keys)
        key->setEnabled(enabled);
}

void TFrmVipCustomerInput::OnShown()
{
    m_keypadGuard.Start();
    m_edit->setFocus();
    Refresh();
}

bool TFrmVipCustomerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        Forward(*static_cast<QKeyEvent *>(event));
        return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

void RunVipCustomerInputDialog(MemberInputModel &model, const ui::DialogContext &context)
{
    TFrmVipCustomerInput dialog(model, context);
    dialog.exec();
}

} // namespace cards
