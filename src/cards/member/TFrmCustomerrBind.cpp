#include "cards/member/TFrmCustomerrBind.h"

#include "cards/dialogs/DialogKeys.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

QString QBind(const std::string &text)
{
    return QString::fromStdString(text);
}


} // namespace

TFrmCustomerrBind::TFrmCustomerrBind(BindCustomerCardModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_phone(new QLineEdit(this))
    , m_repeat(new QLineEdit(this))
{
    setObjectName("FrmCustomerrBind");
    setWindowTitle(QBind(bindtexts::kCaption));
    setFixedSize(367, 520);
    auto *printed = new QLineEdit(QBind(model.PrintedNum()), this);
    printed->setObjectName("edtCardPrint");
    printed->setEnabled(false);
    printed->setGeometry(130, 10, 227, 36);
    auto label = [this](const char *text, int y) {
        auto *l = new QLabel(QBind(text), this);
        l->setGeometry(8, y, 120, 36);
    };
    label("卡号：", 10);
    label(bindtexts::kPhone, 54);
    label(bindtexts::kRepeat, 98);
    m_phone->setObjectName("edtCardPhone");
    m_phone->setGeometry(130, 54, 227, 36);
    m_repeat->setObjectName("edtRepPhone");
    m_repeat->setGeometry(130, 98, 227, 36);
    for (QLineEdit *edit : {m_phone, m_repeat}) {
        edit->setReadOnly(true);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->installEventFilter(this);
    }
    auto *pad = new QWidget(this);
    pad->setObjectName("TouchKey");
    pad->setGeometry(8, 142, 351, 370);
    auto *keys = new QGridLayout(pad);
    keys->setContentsMargins(0, 0, 0, 0);
    const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *key = new QPushButton(QBind(rows[r][c]), pad);
            keys->addWidget(key, r, c);
            m_keys.push_back(key);
        }
    auto *ok = new QPushButton(QBind("确定"), pad);
    auto *cancel = new QPushButton(QBind("取消"), pad);
    keys->addWidget(ok, 0, 3, 2, 1);
    keys->addWidget(cancel, 2, 3, 2, 1);
    m_keys.push_back(ok);
    m_keys.push_back(cancel);
    for (QPushButton *key : m_keys) {
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(key, &QPushButton::clicked, this, [this, key] {
            const std::string caption = key->text().toStdString();
            m_model.TouchKey(caption == "←" ? "Backspace" : caption);
            Refresh();
        });
    }
    InstallKeyRouting();
    Refresh();
}

QPushButton *TFrmCustomerrBind::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

void TFrmCustomerrBind::Refresh()
{
    m_phone->setText(QBind(m_model.Text(BindCustomerCardModel::Field::Phone)));
    m_repeat->setText(QBind(m_model.Text(BindCustomerCardModel::Field::Repeat)));
    (m_model.Focused() == BindCustomerCardModel::Field::Phone ? m_phone : m_repeat)->setFocus();
    if (m_model.State() == BindCustomerCardModel::Outcome::Ok)
        accept();
    else if (m_model.State() == BindCustomerCardModel::Outcome::Cancelled)
        reject();
}

bool TFrmCustomerrBind::OnDialogKey(core::PromptKey key, const QKeyEvent &)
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

bool TFrmCustomerrBind::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_phone || watched == m_repeat) && event->type() == QEvent::FocusIn)
        m_model.Focus(watched == m_phone ? BindCustomerCardModel::Field::Phone : BindCustomerCardModel::Field::Repeat);
    if ((watched == m_phone || watched == m_repeat) && event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        if (key.key() == Qt::Key_Escape)
            m_model.Cancel();
        else if (const int code = DialogCharCode(key))
            m_model.KeyPress(code);
        Refresh();
        return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

void RunCustomerBindDialog(BindCustomerCardModel &model, const ui::DialogContext &context)
{
    TFrmCustomerrBind dialog(model, context);
    dialog.exec();
}

} // namespace cards
