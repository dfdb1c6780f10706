#include "checkout/views/TenderInputDialogs.h"

#include "ui/TouchKeyboard.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

constexpr std::int64_t kKeypadDelayMs = 200;

bool AmountChar(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-';
}

} // namespace

std::vector<QString> TAmountInputDialog::KeypadCaptions()
{
    return {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace", ui::Q("确定"), ui::Q("取消")};
}

TAmountInputDialog::TAmountInputDialog(const char *objectName, const char *caption, const char *title,
                                       const char *okCaption, int okKey, const ui::DialogContext &context,
                                       QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_okKey(okKey)
    , m_keypadGuard(context.Clock(), kKeypadDelayMs)
    , m_title(new QLabel(ui::Q(title), this))
    , m_due(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_ok(new QPushButton(ui::Q(okCaption), this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
{
    setObjectName(objectName);
    setWindowTitle(ui::Q(caption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_title->setObjectName("lblTitle");
    m_due->setObjectName("edtDue");
    m_edit->setObjectName("edtMoney");
    m_ok->setObjectName("btnOK");
    m_cancel->setObjectName("btnCancel");
    QFont big = m_edit->font();
    big.setPointSize(FontSize(16));
    m_edit->setFont(big);
    m_due->setFont(big);
    ui::InstallCharFilter(m_edit, &AmountChar);

    std::vector<ui::KeypadKey> keys = ui::DigitKeys({{ui::KeypadKey::Kind::Char, ".", QChar('.')},
                                                     {ui::KeypadKey::Kind::Back, "Backspace", QChar()},
                                                     {ui::KeypadKey::Kind::Ok, ui::Q("确定"), QChar()},
                                                     {ui::KeypadKey::Kind::Cancel, ui::Q("取消"), QChar()}});
    m_keypad = new ui::TouchKeypad(m_edit, keys, 3, m_keypadGuard, this);
    m_keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        if (kind == ui::KeypadKey::Kind::Ok)
            PressOk();
        else if (kind == ui::KeypadKey::Kind::Cancel)
            reject();
    };
    connect(m_ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    auto *due = new QGridLayout;
    due->addWidget(new QLabel(ui::Q("应付现金"), this), 0, 0);
    due->addWidget(m_due, 0, 1);
    due->addWidget(m_edit, 1, 0, 1, 2);
    layout->addLayout(due);
    layout->addWidget(m_keypad);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    InstallKeyRouting();
}

void TAmountInputDialog::ShowTexts(const std::string &due, const std::string &edit)
{
    m_due->setText(ui::Q(due));
    m_edit->setText(ui::Q(edit));
    m_edit->selectAll();
}

void TAmountInputDialog::OnShown()
{
    m_keypadGuard.Start();
    m_keypad->Refresh();
    m_edit->setFocus();
    m_edit->selectAll();
}

void TAmountInputDialog::OnTick()
{
    m_keypad->Refresh();
}

void TAmountInputDialog::PressOk()
{
    if (RunOk(ui::S(m_edit->text())) == AmountOk::Closed) {
        accept();
        return;
    }
    m_edit->setFocus();
    m_edit->selectAll();
}

bool TAmountInputDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Enter || event.key() == m_okKey) {
        PressOk();
        return true;
    }
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        reject();
        return true;
    }
    return false;
}

void TAmountInputDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == m_okKey) {
        PressOk();
        return;
    }
    TouchDialog::keyPressEvent(event);
}

TCashInputDlg::TCashInputDlg(CashInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : TAmountInputDialog("CashInputDlg", CashInputModel::kCaption, CashInputModel::kTitle, CashInputModel::kOkCaption,
                         Qt::Key_F8, context, parent)
    , m_model(model)
{
    m_model.Show();
    ShowTexts(m_model.DueText(), m_model.EditText());
}

TBankCardInputDlg::TBankCardInputDlg(BankCardInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : TAmountInputDialog("BankCardInputDlg", BankCardInputModel::kCaption, BankCardInputModel::kTitle,
                         BankCardInputModel::kOkCaption, Qt::Key_F2, context, parent)
    , m_model(model)
{
    m_model.Show();
    ShowTexts(m_model.DueText(), m_model.EditText());
}

QtTenderDialogs::QtTenderDialogs(ui::DialogContext context, QWidget *parent)
    : m_context(std::move(context))
    , m_parent(parent)
{}

bool QtTenderDialogs::ShowCashInput(CashInputModel &model)
{
    TCashInputDlg dialog(model, m_context, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtTenderDialogs::ShowBankCardInput(BankCardInputModel &model)
{
    TBankCardInputDlg dialog(model, m_context, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace checkout
