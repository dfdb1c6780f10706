/*
 * Ties the partner payment window to its model. The constructor lays out the controls and fills
 * them once; from then on edit text goes into the model through LookUp and Ok, a chosen company
 * through ChooseCompany, and ShowModel repaints the texts and colours the model derives from them.
 * The pay code and the amount travel separately: LookUp passes only the code, Ok only the amount.
 * The touch keypad starts locked and is opened by a timer begun in OnShown, so the destructor has
 * to withdraw that timer.
 */
#include "checkout/views/PartnerPayDialog.h"

#include "ui/TouchKeyboard.h"

#include <chrono>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace checkout {

namespace {

//! The pay code's characters as the model takes them, however they come: typed, tapped on the
//! keypad, pasted or from an input method.
class PayCodeValidator final : public QValidator
{
public:
    PayCodeValidator(const PartnerPayInputModel &model, QObject *parent)
        : QValidator(parent)
        , m_model(model)
    {}

    // One refused character makes the whole change Invalid, so a paste holding a single bad
    // character leaves the edit as it was. Empty text passes the loop and is Acceptable, which
    // lets the edit be cleared. Accepted text must be Acceptable rather than Intermediate, because
    // QLineEdit emits returnPressed only then and Enter would no longer look the code up.
    State validate(QString &input, int &) const override
    {
        // UCS-4 gives the model whole code points; iterating the QString would hand it surrogate
        // halves.
        for (const char32_t c : input.toUcs4())
            if (!m_model.PayCodeTakes(c))
                return Invalid;
        return Acceptable;
    }

private:
    const PartnerPayInputModel &m_model;
};

//! A button beside an edit: a tap leaves the focus where it is, so the keypad keeps its edit.
QPushButton *SideButton(const char *caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(ui::Q(caption), parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so Enter pressed in an edit could otherwise
    // click one of these.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFrmPartnerPayInput::TFrmPartnerPayInput(PartnerPayInputModel &model,
                                         const ui::DialogContext &context,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_keypadGuard(context.Clock(), PartnerPayInputModel::kKeypadDelayMs)
    , m_title(new QLabel(ui::Q(model.Texts().Title), this))
    , m_due(new QLabel(this))
    , m_cardBalance(new QLabel(this))
    , m_companies(new QComboBox(this))
    , m_company(SideButton(PartnerPayInputModel::kCompanyCaption, "btnCompnay", this))
    , m_payCode(new QLineEdit(this))
    , m_lookUp(SideButton(PartnerPayInputModel::kLookUpCaption, "btnPayCode", this))
    , m_amount(new QLineEdit(this))
    , m_clear(SideButton(PartnerPayInputModel::kClearCaption, "btnClearMoney", this))
    , m_keypad(nullptr)
    , m_ok(new QPushButton(ui::Q(PartnerPayInputModel::kOkCaption), this))
    , m_cancel(new QPushButton(ui::Q(PartnerPayInputModel::kCancelCaption), this))
{
    setObjectName("TFrmPartnerPayInput");
    setWindowTitle(ui::Q(model.Texts().Caption));
    m_title->setObjectName("lblTitle");
    m_due->setObjectName("fsBalanceMoney");
    m_cardBalance->setObjectName("fsCardBalance");
    m_companies->setObjectName("cbbComPany");
    m_payCode->setObjectName("edtPayCode");
    m_amount->setObjectName("bedtBankCardMoney");
    m_ok->setObjectName("btnOK");
    m_cancel->setObjectName("btnCancel");
    m_amount->setAlignment(Qt::AlignRight);
    m_payCode->setValidator(new PayCodeValidator(m_model, m_payCode));
    QFont big = m_amount->font();
    big.setPointSize(FontSize(16));
    for (QWidget *widget : std::initializer_list<QWidget *>{m_due, m_cardBalance, m_payCode, m_amount})
        widget->setFont(big);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(ui::Q("应付金额"), this), 0, 0);
    grid->addWidget(m_due, 0, 1, 1, 2);
    grid->addWidget(new QLabel(ui::Q(model.Texts().BalanceLabel), this), 1, 0);
    grid->addWidget(m_cardBalance, 1, 1, 1, 2);
    auto *companyLabel = new QLabel(ui::Q(PartnerPayInputModel::kCompanyLabel), this);
    grid->addWidget(companyLabel, 2, 0);
    grid->addWidget(m_companies, 2, 1);
    grid->addWidget(m_company, 2, 2);
    grid->addWidget(new QLabel(ui::Q(PartnerPayInputModel::kPayCodeLabel), this), 3, 0);
    grid->addWidget(m_payCode, 3, 1);
    grid->addWidget(m_lookUp, 3, 2);
    grid->addWidget(m_amount, 4, 1);
    grid->addWidget(m_clear, 4, 2);
    grid->setColumnStretch(1, 1);

    const std::vector<ui::KeypadKey> padKeys =
        ui::DigitKeys({{ui::KeypadKey::Kind::Char, ".", QChar('.')},
                       {ui::KeypadKey::Kind::Back, "Backspace", QChar()},
                       {ui::KeypadKey::Kind::Ok, ui::Q(PartnerPayInputModel::kPadOk), QChar()},
                       {ui::KeypadKey::Kind::Cancel, ui::Q(PartnerPayInputModel::kPadCancel), QChar()}});
    m_keypad = new ui::TouchKeypad(m_payCode, padKeys, 3, m_keypadGuard, this);
    // The target is resolved by callback because the focus moves between the two edits after
    // construction.
    m_keypad->targetOf = [this] { return FocusedEdit(); };
    // The pad's OK takes the same path as the button and F2. Cancelling just rejects; the model is
    // not told.
    m_keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        if (kind == ui::KeypadKey::Kind::Ok)
            Ok();
        else if (kind == ui::KeypadKey::Kind::Cancel)
            reject();
    };

    auto *fields = new QVBoxLayout;
    fields->addWidget(m_title);
    fields->addLayout(grid);
    fields->addStretch();
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    fields->addLayout(keys);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(m_keypad);

    const bool companies = model.CompanyVisible();
    companyLabel->setVisible(companies);
    m_companies->setVisible(companies);
    m_company->setVisible(companies);
    // Show comes before the names, the selection and the amount are read, so the controls start
    // from the state it leaves.
    m_model.Show();
    m_companies->setPlaceholderText(ui::Q(PartnerPayInputModel::kCompanyText));
    for (const std::string &name : m_model.CompanyNames())
        m_companies->addItem(ui::Q(name));
    // The index is set before currentIndexChanged is connected, so filling the box does not reach
    // ChooseCompany as if the user had picked.
    m_companies->setCurrentIndex(m_model.SelectedCompany());
    // The amount is copied from the model only here. ShowModel leaves the edit alone, so a typed
    // amount survives a look-up or a refused OK.
    m_amount->setText(ui::Q(m_model.AmountText()));
    connect(m_companies, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.ChooseCompany(index);
        ShowModel();
    });
    connect(m_payCode, &QLineEdit::returnPressed, this, [this] { LookUp(); });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { Ok(); });
    connect(m_lookUp, &QPushButton::clicked, this, [this] { LookUp(); });
    connect(m_company, &QPushButton::clicked, this, [this] { PickCompany(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { ClearAmount(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    ShowModel();
    InstallKeyRouting();
}

// The scheduler's callback captures this dialog, so it must not fire after the dialog is gone. The
// QTimer fallback needs no such step: this is its context object, and Qt drops the call when that
// is destroyed.
TFrmPartnerPayInput::~TFrmPartnerPayInput()
{
    if (m_padTimer != 0 && Context().scheduler)
        Context().scheduler->Cancel(m_padTimer);
}

void TFrmPartnerPayInput::OnShown()
{
    // The guard starts before the first Refresh, so the pad is drawn for a delay already running.
    m_keypadGuard.Start();
    m_keypad->Refresh();
    // The pad is switched on as its delay ends, not up to a tick later: a tap in between would
    // land on a disabled key and be lost.
    const std::chrono::milliseconds delay(PartnerPayInputModel::kKeypadDelayMs);
    if (core::IScheduler *scheduler = Context().scheduler)
        m_padTimer = scheduler->After(delay, [this] { m_keypad->Refresh(); });
    else
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] { m_keypad->Refresh(); });
    m_payCode->setFocus();
}

void TFrmPartnerPayInput::OnTick()
{
    m_keypad->Refresh();
}

QLineEdit *TFrmPartnerPayInput::FocusedEdit() const
{
    // focusWidget() is the dialog's own last focused child, so the answer holds even while another
    // window is active. With the focus on the company box, digits go to the pay code.
    return focusWidget() == m_amount ? m_amount : m_payCode;
}

void TFrmPartnerPayInput::ShowModel()
{
    m_due->setText(ui::Q(m_model.DueText()));
    m_cardBalance->setText(ui::Q(m_model.CardBalanceText()));
    // Both colours are written each time, so a red balance turns back once the model no longer
    // reports it.
    m_cardBalance->setStyleSheet(m_model.CardBalanceRed() ? "color: red;" : "color: black;");
    m_companies->setStyleSheet(m_model.CompanyRed() ? "color: red;" : QString());
}

void TFrmPartnerPayInput::LookUp()
{
    m_model.LookUp(ui::S(m_payCode->text()));
    ShowModel();
    // The code stays selected, so the next scan or typed code replaces it instead of being
    // appended.
    m_payCode->selectAll();
    m_payCode->setFocus();
}

void TFrmPartnerPayInput::PickCompany()
{
    if (!m_model.CompanyVisible() || !m_model.PickCompany())
        return;
    // A changed index also runs ChooseCompany through the signal. Picking the company already
    // selected emits nothing, hence the explicit ShowModel below.
    m_companies->setCurrentIndex(m_model.SelectedCompany());
    ShowModel();
}

void TFrmPartnerPayInput::ClearAmount()
{
    m_amount->clear();
    m_amount->setFocus();
}

// The model judges the amount, and any result but Closed keeps the dialog open with the amount
// selected for retyping. A code in the edit that was never looked up is not passed on here.
void TFrmPartnerPayInput::Ok()
{
    if (m_model.Ok(ui::S(m_amount->text())) == AmountOk::Closed) {
        accept();
        return;
    }
    ShowModel();
    m_amount->selectAll();
    m_amount->setFocus();
}

bool TFrmPartnerPayInput::eventFilter(QObject *watched, QEvent *event)
{
    // A combo box opens its own popup on F4, so the key is consumed here before it gets there.
    // Without a company box F4 takes the normal route.
    if (event->type() == QEvent::KeyPress
        && static_cast<const QKeyEvent *>(event)->key() == Qt::Key_F4 && m_model.CompanyVisible()) {
        PickCompany();
        return true;
    }
    return ui::TouchDialog::eventFilter(watched, event);
}

bool TFrmPartnerPayInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    if (key == core::PromptKey::F2) {
        Ok();
        return true;
    }
    // Enter is left unhandled because its meaning depends on the edit: look-up in the pay code, OK
    // in the amount.
    return false;
}

bool RunPartnerPayDialog(PartnerPayInputModel &model,
                         const ui::DialogContext &context,
                         QWidget *parent)
{
    TFrmPartnerPayInput dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace checkout
