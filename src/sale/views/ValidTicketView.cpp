/*
 * Shows the coupon check as a modal dialog and hands a passed coupon to the sale. Typed keys, from
 * the keyboard or the on-screen pad, land in the two fields; confirming copies both into the
 * model, whose answer decides whether the dialog accepts, rejects or stays open with a tip.
 * ShowValidTicketForm builds the model from the session, runs the dialog and takes the results out
 * of the model after acceptance.
 */
#include "sale/views/ValidTicketView.h"

#include "params/session/SessionState.h"
#include "sale/views/ItemPickerViews.h"
#include "services/context/HostContext.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace sale {

TFrmTouchValidTicket::TFrmTouchValidTicket(TValidTicketModel &model, bool shortcutsShown, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName("FrmTouchValidTicket");
    setWindowTitle(QString::fromUtf8(TValidTicketModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入消费券的编号和面值:"), this));
    auto *fields = new QGridLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName("edtPrintedNum");
    m_value = new QLineEdit(this);
    m_value->setObjectName("edtValue");
    // Decimals beyond the cent are typed as they are: the check allows a tenth of a cent.
    m_value->setValidator(new QDoubleValidator(0, 1e9, 4, m_value));
    fields->addWidget(new QLabel(QStringLiteral("编号"), this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("面值"), this), 1, 0);
    fields->addWidget(m_value, 1, 1);
    layout->addLayout(fields);
    m_tips = new QLabel(QStringLiteral("提示"), this);
    m_tips->setObjectName("lblTips");
    m_tips->setStyleSheet("color: red;");
    m_tips->hide();
    layout->addWidget(m_tips);

    auto *pad = new QGridLayout;
    const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace"};
    for (int i = 0; i < 12; ++i) {
        auto *key = new QPushButton(QString::fromLatin1(keys[i]), this);
        key->setFocusPolicy(Qt::NoFocus);
        // Push buttons in a QDialog are auto-default, so Enter in a field would also click one of
        // them. With that off, Enter runs just the returnPressed handlers: number to value, then
        // value to PressOk.
        key->setAutoDefault(false);
        key->setMinimumHeight(44);
        const QString text = QString::fromLatin1(keys[i]);
        connect(key, &QPushButton::clicked, this, [this, text] { Type(text); });
        // Three keys to a row: "0" is i = 9 and lands in row 3, column 0. Column 3 stays free for
        // the two tall buttons below.
        pad->addWidget(key, i / 3, i % 3);
    }
    auto *ok = new QPushButton(shortcutsShown ? QStringLiteral("确定(Enter)") : QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(shortcutsShown ? QStringLiteral("取消(ESC)") : QStringLiteral("取消"), this);
    for (QPushButton *key : {ok, cancel}) {
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        key->setMinimumHeight(92);
    }
    pad->addWidget(ok, 0, 3, 2, 1);
    pad->addWidget(cancel, 2, 3, 2, 1);
    layout->addLayout(pad);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_number, &QLineEdit::returnPressed, this, [this] { m_value->setFocus(); });
    connect(m_value, &QLineEdit::returnPressed, this, [this] { PressOk(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { reject(); });
    m_number->setFocus();
}

void TFrmTouchValidTicket::Type(const QString &key)
{
    // The keys take no focus, so the field last focused is the one typed into.
    QLineEdit *box = focusWidget() == m_value ? m_value : m_number;
    // The key's caption doubles as its command. insert() replaces a selection and goes through the
    // field's validator, so a second "." in the value field is dropped.
    if (key == QLatin1String("Backspace"))
        box->backspace();
    else
        box->insert(key);
}

void TFrmTouchValidTicket::PressOk()
{
    m_model.Number = m_number->text().toStdString();
    // Empty or unreadable text becomes 0 here, so judging such a value is left to the model.
    m_model.Value = m_value->text().toDouble();
    const TValidTicketModel::TState state = m_model.Ok();
    if (state == TValidTicketModel::TState::Passed) {
        accept();
        return;
    }
    if (state == TValidTicketModel::TState::Ended) {
        reject();
        return;
    }
    // Any other state keeps the dialog open with its fields as typed; an empty tip hides the label
    // again.
    m_tips->setText(QString::fromStdString(m_model.Tips()));
    m_tips->setVisible(!m_model.Tips().empty());
}

bool TTouchSaleDialogs::ShowValidTicketForm(std::shared_ptr<const model::TTicketParam> &type,
                                            std::unique_ptr<model::TTicketSendDetail> &coupon)
{
    TValidTicketEnv env;
    env.Prompt = &m_prompt;
    if (params::HasSession()) {
        env.BookCode = params::Session().BookCode();
        env.BranchNum = params::Session().BranchNum();
    }
    // Declared before the dialog, which holds it by reference, so the model outlives the dialog
    // and still has the results after exec().
    TValidTicketModel model(std::move(env));
    const bool shortcuts = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    TFrmTouchValidTicket dialog(model, shortcuts, m_parent);
    // On cancel both output arguments keep what the caller passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    coupon = model.TakeCoupon();
    type = model.Type();
    return coupon != nullptr;
}

} // namespace sale
