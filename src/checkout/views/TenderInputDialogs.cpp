/*
 * Runs the amount dialogs of the tenders on one shared base. A derived constructor lets the base
 * build the widgets, runs its model's Show and copies the model's texts in. OK by button, pad or
 * key ends in PressOk, which hands the edit's text to the model through RunOk; the dialog closes
 * only when the model answers Closed, otherwise it stays open with the text selected.
 * QtTenderDialogs runs each dialog modally and returns whether it was accepted, while the entered
 * data stays in the model.
 */
#include "checkout/views/TenderInputDialogs.h"

#include "checkout/views/ViewTexts.h"
#include "core/prompt/IPrompt.h"
#include "ui/TouchKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Looks at one character at a time, so a text such as "1.2-" gets through; only RunOk sees the
// text as a whole.
bool AmountChar(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-';
}

} // namespace

// This list is written out apart from the keys the constructor builds, so a key changed in one
// place has to be changed in the other.
std::vector<QString> TAmountInputDialog::KeypadCaptions()
{
    return {"7",
            "8",
            "9",
            "4",
            "5",
            "6",
            "1",
            "2",
            "3",
            "0",
            ".",
            "Backspace",
            ui::Q("确定"),
            ui::Q("取消")};
}

// The base knows no model: a derived class binds its m_model only after this constructor has
// finished, so the texts stay empty here and are filled from the derived constructor's body.
TAmountInputDialog::TAmountInputDialog(const Look &look,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_okKey(look.okKey)
    , m_keypadGuard(context.Clock(), look.padDelayMs)
    , m_title(new QLabel(ui::Q(look.title), this))
    , m_due(new QLabel(this))
    , m_fields(new QGridLayout)
    , m_edit(new QLineEdit(this))
    , m_ok(new QPushButton(ui::Q(look.okCaption), this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
{
    setObjectName(look.objectName);
    setWindowTitle(ui::Q(look.caption));
    // Set while the dialog is still hidden, because changing window flags on a visible widget
    // hides it.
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

    std::vector<ui::KeypadKey> keys =
        ui::DigitKeys({{ui::KeypadKey::Kind::Char, ".", QChar('.')},
                       {ui::KeypadKey::Kind::Back, "Backspace", QChar()},
                       {ui::KeypadKey::Kind::Ok, ui::Q("确定"), QChar()},
                       {ui::KeypadKey::Kind::Cancel, ui::Q("取消"), QChar()}});
    m_keypad = new ui::TouchKeypad(m_edit, keys, 3, m_keypadGuard, this);
    // PressOk calls the pure virtual RunOk. That works from these handlers because they fire on
    // user input, when the derived object is complete; calling PressOk directly in this
    // constructor would not.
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
    // The due amount takes row 0 of the grid, and AddField counts on that when it appends below
    // it.
    m_fields->addWidget(new QLabel(ui::Q(look.dueLabel), this), 0, 0);
    m_fields->addWidget(m_due, 0, 1);
    layout->addLayout(m_fields);
    layout->addWidget(m_edit);
    layout->addWidget(m_keypad);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    InstallKeyRouting();
}

// Selecting the text lets the first typed character replace the proposed amount: with "12.50"
// selected, typing 8 gives "8", not "12.508".
void TAmountInputDialog::ShowTexts(const std::string &due, const std::string &edit)
{
    m_due->setText(ui::Q(due));
    m_edit->setText(ui::Q(edit));
    m_edit->selectAll();
}

QLabel *TAmountInputDialog::AddField(const char *caption, QWidget *field)
{
    // rowCount is the first free row: 1 after the due amount alone. The on-account dialog's four
    // calls therefore fill rows 1 to 4 in the order they are made.
    const int row = m_fields->rowCount();
    auto *label = new QLabel(ui::Q(caption), this);
    m_fields->addWidget(label, row, 0);
    m_fields->addWidget(field, row, 1);
    return label;
}

// An empty style sheet takes the red away again and gives the label back its inherited colour.
void TAmountInputDialog::SetTitle(const std::string &text, bool red)
{
    m_title->setText(ui::Q(text));
    m_title->setStyleSheet(red ? "color: red;" : "");
}

void TAmountInputDialog::SetEditText(const std::string &text)
{
    m_edit->setText(ui::Q(text));
    m_edit->selectAll();
}

// The guard starts here and not in the constructor, so that its delay counts from the moment the
// dialog appears. The Refresh after it brings the pad in line with the freshly started guard.
void TAmountInputDialog::OnShown()
{
    m_keypadGuard.Start();
    m_keypad->Refresh();
    m_edit->setFocus();
    m_edit->selectAll();
}

// The end of the delay raises no event of its own here; the pad is brought up to date by
// refreshing it on each tick.
void TAmountInputDialog::OnTick()
{
    m_keypad->Refresh();
}

// After a refusal the derived class first shows what the model changed, then the edit takes the
// focus back with its text selected, so the next entry overwrites the refused one.
void TAmountInputDialog::PressOk()
{
    if (RunOk(ui::S(m_edit->text())) == AmountOk::Closed) {
        accept();
        return;
    }
    AfterRefusal();
    m_edit->setFocus();
    m_edit->selectAll();
}

// Returns true for the keys used up here and false for the rest. The OK key is tested in
// keyPressEvent as well, since it may arrive by either way.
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

// F8 is the OK key here, where the other amount dialogs use F2. Show has to run before DueText and
// EditText are read.
TCashInputDlg::TCashInputDlg(CashInputModel &model,
                             const ui::DialogContext &context,
                             QWidget *parent)
    : TAmountInputDialog({"CashInputDlg",
                          CashInputModel::kCaption,
                          CashInputModel::kTitle,
                          "应付现金",
                          CashInputModel::kOkCaption,
                          Qt::Key_F8},
                         context,
                         parent)
    , m_model(model)
{
    m_model.Show();
    ShowTexts(m_model.DueText(), m_model.EditText());
}

TBankCardInputDlg::TBankCardInputDlg(BankCardInputModel &model,
                                     const ui::DialogContext &context,
                                     QWidget *parent)
    : TAmountInputDialog({"BankCardInputDlg",
                          BankCardInputModel::kCaption,
                          BankCardInputModel::kTitle,
                          "应付现金",
                          BankCardInputModel::kOkCaption,
                          Qt::Key_F2},
                         context,
                         parent)
    , m_model(model)
{
    m_model.Show();
    ShowTexts(m_model.DueText(), m_model.EditText());
}

TOtherPayInputDlg::TOtherPayInputDlg(OtherPayInputModel &model,
                                     const ui::DialogContext &context,
                                     QWidget *parent)
    : TAmountInputDialog({"OtherPayInputDlg",
                          OtherPayInputModel::kCaption,
                          OtherPayInputModel::kTitle,
                          OtherPayInputModel::kDueLabel,
                          OtherPayInputModel::kOkCaption,
                          Qt::Key_F2},
                         context,
                         parent)
    , m_model(model)
    , m_choice(new QComboBox(this))
    , m_choose(new QPushButton(ButtonCaption(OtherPayInputModel::kChooseCaption), this))
{
    m_choice->setObjectName("cbbOtherPay");
    // the edit's own button clears it
    Edit()->setClearButtonEnabled(true);
    m_choice->setPlaceholderText(ui::Q(OtherPayInputModel::kChoiceHint));
    m_choose->setObjectName("btnSelect");
    // Without focus of its own the button leaves the cursor in the edit, so typing can go on after
    // a click.
    m_choose->setFocusPolicy(Qt::NoFocus);
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(m_choice, 1);
    rowLayout->addWidget(m_choose);
    // The row is a child of the dialog in both cases. When it gets no place in the grid it has to
    // be hidden, or it would be drawn over the dialog's top left corner.
    if (m_model.ChoiceVisible()) {
        AddField("支付方式", row);
    } else {
        // A tender of its own key: named where the choice would be.
        row->hide();
        auto *fixed = new QLabel(ui::Q(m_model.FixedName()), this);
        fixed->setObjectName("lblPaymentType");
        AddField("支付方式", fixed);
    }
    m_model.Show();
    // The items go in before ShowChoice, because setCurrentIndex can select only an entry that
    // exists.
    for (const std::string &name : m_model.Choices())
        m_choice->addItem(ui::Q(name));
    ShowTexts(m_model.DueText(), m_model.EditText());
    ShowChoice();
    // activated fires on the user's choice only, not on setCurrentIndex, so ShowChoice can set the
    // index from inside this handler without calling it again.
    connect(m_choice, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_model.Choose(index);
        ShowChoice();
    });
    connect(m_choose, &QPushButton::clicked, this, [this] { ChooseFromList(); });
    // The base constructor made this call before the choice and its button existed, so it is
    // repeated now that they do.
    InstallKeyRouting();
}

bool TOtherPayInputDlg::ChoiceRed() const
{
    return m_choice->palette().color(QPalette::Text) == QColor(Qt::red);
}

// The placeholder is coloured too, since a combo box without a current item shows that text. When
// the model no longer asks for red, each role returns to the application's own colour.
void TOtherPayInputDlg::ShowChoice()
{
    m_choice->setCurrentIndex(m_model.Selected());
    QPalette palette = m_choice->palette();
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(
            role, m_model.ChoiceRed() ? QColor(Qt::red) : QApplication::palette().color(role));
    m_choice->setPalette(palette);
}

void TOtherPayInputDlg::ChooseFromList()
{
    // F4 gets here even when the row with the button is hidden, so a fixed tender has to be turned
    // away at this point.
    if (!m_model.ChoiceVisible())
        return;
    m_model.ChooseFromList();
    ShowChoice();
}

void TOtherPayInputDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4) {
        ChooseFromList();
        return;
    }
    TAmountInputDialog::keyPressEvent(event);
}

TTouchSignInputDlg::TTouchSignInputDlg(SignInputModel &model,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TAmountInputDialog({"TouchSignInputDlg",
                          SignInputModel::kCaption,
                          SignInputModel::kTitle,
                          SignInputModel::kDueLabel,
                          SignInputModel::kOkCaption,
                          Qt::Key_F2,
                          SignInputModel::kPadDelay.count()},
                         context,
                         parent)
    , m_model(model)
    , m_date(new QPushButton(this))
    , m_credit(new QLabel(this))
    , m_client(new QLabel(this))
    , m_total(new QLabel(this))
{
    m_date->setObjectName("edtPaymentDate");
    m_date->setFocusPolicy(Qt::NoFocus);
    m_credit->setObjectName("edtCredit");
    m_client->setObjectName("edtClient");
    m_total->setObjectName("edtSignTotal");
    AddField("付款日期", m_date);
    AddField("信用额度", m_credit);
    AddField("签单客户", m_client);
    AddField("累计签单", m_total);
    // Credit, client and total are read once after Show; only the date is refreshed later, after
    // an edit.
    m_model.Show();
    ShowTexts(m_model.DueText(), m_model.EditText());
    m_credit->setText(ui::Q(m_model.CreditText()));
    m_client->setText(ui::Q(m_model.ClientName()));
    m_total->setText(ui::Q(m_model.SignTotalText()));
    ShowDate();
    connect(m_date, &QPushButton::clicked, this, [this] {
        m_model.EditPaymentDate();
        ShowDate();
    });
    InstallKeyRouting();
}

// Disabling the button is what keeps a click from reaching EditPaymentDate when the model does not
// allow a change.
void TTouchSignInputDlg::ShowDate()
{
    m_date->setText(ui::Q(core::FormatDateTime("yyyy-mm-dd", m_model.PaymentDate())));
    m_date->setEnabled(m_model.PaymentDateEditable());
}

QtTenderDialogs::QtTenderDialogs(ui::DialogContext context, QWidget *parent)
    : m_context(std::move(context))
    , m_parent(parent)
{}

// True only after accept. F12, Esc and the cancel keys end in reject and give false.
bool QtTenderDialogs::ShowCashInput(CashInputModel &model)
{
    return RunModal<TCashInputDlg>(model);
}

bool QtTenderDialogs::ShowBankCardInput(BankCardInputModel &model)
{
    return RunModal<TBankCardInputDlg>(model);
}

} // namespace checkout

namespace checkout {

bool QtTenderDialogs::ShowOtherPayInput(OtherPayInputModel &model)
{
    return RunModal<TOtherPayInputDlg>(model);
}

// The dialog is gone when this returns; the chosen payment date lives on in the model.
bool QtTenderDialogs::ShowSignInput(SignInputModel &model)
{
    return RunModal<TTouchSignInputDlg>(model);
}

} // namespace checkout
