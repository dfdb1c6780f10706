/*
 * Shows a CardDeliverModel in a modal touch dialog and feeds the operator's input back into it.
 * The model holds the state and the decisions: handlers push box contents or a choice into it, and
 * Refresh then rewrites the widgets from what it now says. TakeFields is the opposite direction,
 * so it has to run before a model call followed by Refresh, or text not yet taken would be
 * overwritten. The m_refreshing flag stops the text that Refresh sets from being read back as
 * typing. The dialog ends when Refresh finds a model result of 1 or 2, or when it is cancelled.
 * The model is held by reference and must outlive the dialog.
 */
#include "cards/issue/TFrmTouchCardDeliver.h"

#include "core/Codec.h"
#include "core/TDateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace cards {

namespace {

using ui::Q;
using ui::S;

// Display-only box: it takes no focus, so Tab and clicks leave the cursor in the field being
// edited. The object name is what findChild looks widgets up by.
QLineEdit *ShownField(const std::string &text, QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(Q(text), parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// The limit also cuts text set by the program, not just typing. The date boxes pass 10, exactly
// the length of "2030-06-01".
QLineEdit *EditField(QWidget *parent, const char *name, int maxLength)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    return field;
}

// A value of 0 stands for "no date" and shows as an empty box, the counterpart of TakeDate, which
// turns an empty box back into a default TDateTime. The time of day is not shown.
std::string DateText(core::TDateTime date)
{
    return date.Value() == 0 ? std::string() : core::FormatDateTime("yyyy-mm-dd", date);
}

//! A typed date: empty is no date; a text that is no date keeps the field's value.
void TakeDate(const QLineEdit *field, core::TDateTime &date)
{
    // The trimmed copy only decides whether the box counts as empty; the parser gets the text as
    // typed.
    const std::string text = S(field->text());
    if (core::TrimControl(text).empty()) {
        date = core::TDateTime();
        return;
    }
    if (const std::optional<core::TDateTime> typed = core::TryStrToDateTime(text))
        date = *typed;
}

// An empty style sheet gives the button back its inherited look. Refresh calls this for both sex
// buttons with opposite flags, so one of the two is coloured at a time.
void PaintChosen(QPushButton *button, bool chosen)
{
    button->setStyleSheet(chosen ? "background-color: rgb(255, 128, 64);" : "");
}

} // namespace

// The input widgets are made in the initialiser list, while m_query, m_oriButton, m_oriBalance,
// m_oriPoint and m_depositMore start as null and are filled in the body. Refresh uses all of them
// without a null check, so it can't be called before they are set.
TFrmTouchCardDeliver::TFrmTouchCardDeliver(CardDeliverModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_printed(ShownField(model.PrintedNum(), this, "fldPrintedNum"))
    , m_type(ShownField(model.CardTypeName(), this, "fldCardType"))
    , m_name(EditField(this, "edtUserName", 50))
    , m_phone(EditField(this, "edtPhone", 15))
    , m_idNum(EditField(this, "edtUserIdNum", 20))
    , m_address(EditField(this, "edtuserAdress", 200))
    , m_firm(EditField(this, "edtUserFirm", 50))
    , m_birth(EditField(this, "dedtUserBirth", 10))
    , m_deadline(EditField(this, "dedtCardDeadline", 10))
    , m_info(EditField(this, "edtInfo", 50))
    , m_coupon(EditField(this, "edtCoupon", 20))
    , m_client(ShownField("", this, "bedtClient"))
    , m_payment(EditField(this, "edtDepositCash", 9))
    , m_credited(EditField(this, "edtDepositMoney", 9))
    , m_types(new QComboBox(this))
    , m_accounts(new QComboBox(this))
    , m_male(new QPushButton(Q("男"), this))
    , m_female(new QPushButton(Q("女"), this))
    , m_continue(new QCheckBox(Q("连续发卡"), this))
    , m_password(new QCheckBox(Q("发卡后设置密码"), this))
    , m_keepCard(new QCheckBox(Q("记住生日性别证件信息"), this))
    , m_change(new QCheckBox(Q("开启零钱包"), this))
    , m_ori(new QGroupBox(Q("老会员转卡"), this))
    , m_oriNumber(EditField(this, "edtPrintedNum", 50))
    , m_deliver(new QPushButton(Q("确定(F2)"), this))
{
    setObjectName("FrmTouchCardDeliver");
    setWindowTitle(Q("前台发卡"));
    // The pattern accepts an empty box, digits and hyphens: "0571-123" can be typed, while the
    // plus of "+86" is refused. Validators act on typed and pasted input; setText bypasses them.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9-]*"), m_phone));
    m_name->setValidator(new QRegularExpressionValidator(QRegularExpression("[^'=]*"), m_name));
    m_oriNumber->setValidator(new QRegularExpressionValidator(QRegularExpression("[^'=]*"), m_oriNumber));
    m_types->setObjectName("cbbPaymentType");
    m_accounts->setObjectName("cbbAccoutBank");
    m_male->setObjectName("btnMan");
    m_female->setObjectName("btnFeMan");
    m_continue->setObjectName("chkContinue");
    m_password->setObjectName("chkSetPassword");
    m_keepCard->setObjectName("chkCard");
    m_change->setObjectName("chkChange");
    m_birth->setPlaceholderText(Q("yyyy-mm-dd"));
    m_deliver->setObjectName("btnDeliver");

    auto *member = new QGroupBox(Q("会员信息"), this);
    auto *form = new QFormLayout(member);
    // a field with its "..." button, which opens the field's touch input
    const auto withInput = [this](QLineEdit *field, const char *button) {
        auto *row = new QHBoxLayout;
        auto *more = new QPushButton(Q("..."), this);
        more->setObjectName(button);
        // Push buttons in a QDialog are auto-default, so without this Enter could click one of
        // these helper buttons.
        more->setAutoDefault(false);
        // A click leaves the focus in the field. That also means editingFinished does not fire for
        // a date being typed, which is why the click handler calls TakeFields itself before
        // Refresh rewrites the boxes.
        more->setFocusPolicy(Qt::NoFocus);
        row->addWidget(field, 1);
        row->addWidget(more);
        // The lambda keeps only the pointer to the button name, so callers must pass string
        // literals or other storage that outlives the dialog. The same name tells the model which
        // field to enter.
        connect(more, &QPushButton::clicked, this, [this, button] {
            TakeFields();
            m_model.EnterField(button);
            Refresh();
        });
        return row;
    };
    // the old card's number with its touch input and query, then what the old card holds
    auto *oriColumn = new QVBoxLayout(m_ori);
    auto *oriRow = withInput(m_oriNumber, "btn1");
    auto *query = new QPushButton(Q("读取卡信息"), m_ori);
    query->setObjectName("btnQuery");
    // Kept as a member because Refresh enables it and eventFilter moves the focus to it.
    m_query = query;
    oriRow->addWidget(query);
    oriColumn->addLayout(oriRow);
    auto *oriAmounts = new QFormLayout;
    m_oriBalance = ShownField(model.OriBalanceText(), m_ori, "fsBalance");
    m_oriPoint = ShownField(model.OriPointText(), m_ori, "fsPoint");
    oriAmounts->addRow(Q("会员卡余额"), m_oriBalance);
    oriAmounts->addRow(Q("会员卡积分值"), m_oriPoint);
    oriColumn->addLayout(oriAmounts);

    form->addRow(Q("表面卡号"), m_printed);
    auto *typeRow = new QHBoxLayout;
    auto *cardType = new QPushButton(Q("..."), this);
    cardType->setObjectName("btnCardType");
    cardType->setAutoDefault(false);
    cardType->setFocusPolicy(Qt::NoFocus);
    cardType->setVisible(model.CardTypeShown());
    typeRow->addWidget(m_type, 1);
    typeRow->addWidget(cardType);
    connect(cardType, &QPushButton::clicked, this, [this] {
        m_model.ChooseCardType();
        Refresh();
    });
    form->addRow(Q("消费卡类型"), typeRow);
    form->addRow(Q("客户姓名"), withInput(m_name, "btnName"));
    form->addRow(Q("联系电话"), withInput(m_phone, "btnPhone"));
    auto *sex = new QHBoxLayout;
    sex->addWidget(m_male);
    sex->addWidget(m_female);
    form->addRow(Q("性别"), sex);
    form->addRow(Q("出生日期"), withInput(m_birth, "btnBirthDate"));
    form->addRow(Q("证件编号"), withInput(m_idNum, "btnCard"));
    form->addRow(Q("有效日期"), withInput(m_deadline, "btnValidDate"));
    form->addRow(Q("地址"), withInput(m_address, "btnAddress"));
    form->addRow(Q("企业名称"), withInput(m_firm, "btnCompany"));
    form->addRow(QString(), m_change);

    auto *deposit = new QGroupBox(Q("卡存款"), this);
    auto *amounts = new QFormLayout;
    amounts->addRow(Q("收款方式"), m_types);
    amounts->addRow(Q("现金银行"), m_accounts);
    amounts->addRow(Q("付款金额"), withInput(m_payment, "btnPay"));
    amounts->addRow(Q("存款金额"), withInput(m_credited, "btnDepositMoney"));
    // withInput returns just the row, so its button is fetched by object name. This has to follow
    // the line that builds the row, otherwise the pointer would be null when Refresh uses it.
    m_depositMore = findChild<QPushButton *>("btnDepositMoney");
    amounts->addRow(Q("储值券号"), withInput(m_coupon, "btnString"));
    auto *branchRow = new QHBoxLayout;
    auto *branches = new QComboBox(deposit);
    branches->setObjectName("cbbBranch");
    for (const std::string &name : model.Branches())
        branches->addItem(Q(name));
    branches->setCurrentIndex(model.SelectedBranch());
    // The combo box only displays the branch; the choice is made through the button beside it,
    // which is enabled by BranchEditable.
    branches->setEnabled(false);
    auto *branchButton = new QPushButton(Q("..."), deposit);
    branchButton->setObjectName("btnBranch");
    branchButton->setEnabled(model.BranchEditable());
    branchRow->addWidget(branches, 1);
    branchRow->addWidget(branchButton);
    // Refresh does not touch the branch box, so the handler updates the index itself.
    connect(branchButton, &QPushButton::clicked, this, [this, branches] {
        m_model.ChooseBranch();
        branches->setCurrentIndex(m_model.SelectedBranch());
    });
    if (model.BranchShown())
        amounts->addRow(Q("存款门店"), branchRow);
    else {
        // Both widgets are children of the deposit group even when their row is not added to the
        // form, so they must be hidden or they would be drawn there without a place in the layout.
        branches->hide();
        branchButton->hide();
    }
    auto *sellerRow = new QHBoxLayout;
    auto *seller = ShownField(model.Seller(), deposit, "bedtSeller");
    auto *sellerButton = new QPushButton(Q("..."), deposit);
    sellerButton->setObjectName("btnSeller");
    sellerRow->addWidget(seller, 1);
    sellerRow->addWidget(sellerButton);
    // The seller box is a local that Refresh does not know, so its text is set here; Refresh then
    // updates the rest.
    connect(sellerButton, &QPushButton::clicked, this, [this, seller] {
        m_model.ChooseSeller();
        seller->setText(Q(m_model.Seller()));
        Refresh();
    });
    if (model.SellerShown())
        amounts->addRow(Q("推卡人"), sellerRow);
    else {
        seller->hide();
        sellerButton->hide();
    }
    auto *clientRow = new QHBoxLayout;
    auto *clientButton = new QPushButton(Q("..."), deposit);
    clientButton->setObjectName("btnClient");
    clientButton->setAutoDefault(false);
    clientButton->setFocusPolicy(Qt::NoFocus);
    clientRow->addWidget(m_client, 1);
    clientRow->addWidget(clientButton);
    connect(clientButton, &QPushButton::clicked, this, [this] {
        m_model.ChooseClient();
        Refresh();
    });
    auto *clientLabel = new QLabel(Q("签单客户"), deposit);
    clientLabel->setObjectName("lblClient");
    amounts->addRow(clientLabel, clientRow);
    // Visibility comes from the model, not from the index. When the user picks a type, this signal
    // comes before activated, so the model still has the old type; the activated handler then
    // selects the new one and Refresh refills the list, which fires this again with the right
    // answer. The first fill, at the end of the constructor, sets the starting visibility in the
    // same way.
    connect(m_types, &QComboBox::currentIndexChanged, this, [this, clientLabel, clientButton] {
        const bool shown = m_model.ClientShown();
        clientLabel->setVisible(shown);
        m_client->setVisible(shown);
        clientButton->setVisible(shown);
    });
    amounts->addRow(Q("操作信息"), withInput(m_info, "btnInfo"));
    auto *keys = new QGridLayout;
    for (int i = 0; i < deliverkey::Count; ++i) {
        auto *key = new QPushButton(Q(model.KeyLabel(i)), deposit);
        key->setAutoDefault(false);
        // Without focus on the keys, tapping an amount does not pull the cursor out of the field
        // in use.
        key->setFocusPolicy(Qt::NoFocus);
        // first row 100 to 500 and "CE", second row 50 to 450
        keys->addWidget(key, i < 5 || i == deliverkey::Clear ? 0 : 1, i == deliverkey::Clear ? 5 : i % 5);
        // The model gets the key's index, not its label. Indexes 0 to 4 fill the first row; a
        // later one other than Clear goes to the second row at index modulo 5, so 7 lands in
        // column 2.
        connect(key, &QPushButton::clicked, this, [this, i] {
            m_model.KeyClick(i);
            Refresh();
        });
        // Pushed in index order, which Key(index) relies on.
        m_keys.push_back(key);
    }
    auto *depositColumn = new QVBoxLayout(deposit);
    depositColumn->addLayout(amounts);
    depositColumn->addLayout(keys);

    auto *bottom = new QHBoxLayout;
    auto *cancel = new QPushButton(Q("取消(F12)"), this);
    auto *ori = new QPushButton(Q("老会员转卡(F1)"), this);
    ori->setObjectName("btnOri");
    m_oriButton = ori;
    bottom->addWidget(m_continue);
    bottom->addWidget(m_password);
    bottom->addWidget(m_keepCard);
    bottom->addStretch(1);
    bottom->addWidget(ori);
    bottom->addWidget(m_deliver);
    bottom->addWidget(cancel);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_ori);
    column->addWidget(member);
    column->addWidget(deposit);
    column->addLayout(bottom);

    // These texts are set before the textChanged handlers are connected. With the handlers in
    // place, setting the name would run TakeFields and copy the still empty phone and ID boxes
    // over the model's values.
    m_name->setText(Q(model.UserName));
    m_phone->setText(Q(model.Phone));
    m_idNum->setText(Q(model.IdNum));
    // the member fields follow every change, so that a refresh shows what was typed
    for (QLineEdit *field : {m_name, m_phone, m_idNum, m_address, m_firm, m_info, m_coupon})
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            // Refresh fills the boxes one after another. Without this guard its new name would
            // trigger TakeFields, which would copy the old phone text still in its box over the
            // model's new phone.
            if (m_refreshing)
                return;
            TakeFields();
            if (field == m_name || field == m_phone)
                m_model.MemberChanged();
        });
    // Only the number is passed on while typing; the lookup itself waits for Enter or the query
    // button.
    connect(m_oriNumber, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_refreshing)
            m_model.SetOriNumber(S(text));
    });
    // a date is taken when its field is left, so that half-typed dates are not read
    for (QLineEdit *field : {m_birth, m_deadline})
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // Leaving the field or pressing Enter gets here. The Refresh below writes the model's
            // date back, so a text that could not be parsed is replaced by the last accepted date,
            // or by an empty box if there was none.
            if (m_refreshing)
                return;
            TakeFields();
            if (field == m_birth)
                m_model.MemberChanged();
            Refresh();
        });
    // The check boxes use clicked, which setChecked does not emit, so Refresh can set them without
    // calling back into the model.
    connect(m_keepCard, &QCheckBox::clicked, this, [this](bool on) { m_model.SetKeepCardInfo(on); });
    connect(m_change, &QCheckBox::clicked, this, [this](bool on) { m_model.SetChangeChecked(on); });
    connect(m_male, &QPushButton::clicked, this, [this] {
        TakeFields();
        m_model.ChooseSex(true);
        Refresh();
    });
    connect(m_female, &QPushButton::clicked, this, [this] {
        TakeFields();
        m_model.ChooseSex(false);
        Refresh();
    });
    // textEdited fires for user edits and not for setText, so Refresh may write the amounts
    // without a loop. It is run here so that the other widgets follow the new payment.
    connect(m_payment, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.SetPaymentText(S(text));
        Refresh();
    });
    // No Refresh here: it sets this box unconditionally, and setText would throw the cursor to the
    // end on each keystroke.
    connect(m_credited, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetCreditedText(S(text)); });
    connect(m_types, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        // The index is valid for PaymentTypes because Refresh fills the combo from that list in
        // the same order.
        m_model.SelectPaymentType(m_model.PaymentTypes()[static_cast<std::size_t>(index)]);
        Refresh();
    });
    // Ticking is one-way: SetContinuous takes no state, and Refresh disables the box once the
    // model reports Continuous.
    connect(m_continue, &QCheckBox::clicked, this, [this] {
        m_model.SetContinuous();
        Refresh();
    });
    connect(m_password, &QCheckBox::clicked, this, [this](bool on) { m_model.SetSetPassword(on); });
    connect(query, &QPushButton::clicked, this, [this] { QueryOriCard(); });
    connect(ori, &QPushButton::clicked, this, [this] {
        m_model.ToggleTransfer();
        Refresh();
    });
    connect(m_deliver, &QPushButton::clicked, this, [this] { Deliver(); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        m_model.ToggleTransfer();
        Refresh();
    });
    // The model is told first, so it already knows of the cancel when exec returns.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    // Runs once all widgets and connections exist; it gives the boxes, the lists and the enabled
    // states their first values.
    Refresh();
    InstallKeyRouting();
}

// Looks up the old card by the number in its box. The focus and selection come after Refresh,
// since setting a text would drop the selection; an empty box is left alone, as there is nothing
// to replace.
void TFrmTouchCardDeliver::QueryOriCard()
{
    m_model.SetOriNumber(S(m_oriNumber->text()));
    m_model.QueryOriCard();
    Refresh();
    // a number refused waits selected in its box: the next swipe replaces it
    if (!m_model.OriCardUser() && !m_oriNumber->text().isEmpty()) {
        m_oriNumber->setFocus();
        m_oriNumber->selectAll();
    }
}

// Copies the boxes into the model without any check beyond the date parsing. The payment and
// credited amounts are absent because their own textEdited handlers pass them on. It must not run
// while Refresh is half done, when some boxes still hold old text.
void TFrmTouchCardDeliver::TakeFields()
{
    TakeDate(m_birth, m_model.Birth);
    TakeDate(m_deadline, m_model.Deadline);
    m_model.Info = S(m_info->text());
    m_model.Coupon = S(m_coupon->text());
    m_model.UserName = S(m_name->text());
    m_model.Phone = S(m_phone->text());
    m_model.IdNum = S(m_idNum->text());
    m_model.Address = S(m_address->text());
    m_model.Firm = S(m_firm->text());
    m_model.SetOriNumber(S(m_oriNumber->text()));
}

// Rewrites the view from the model and may close the dialog at its end. The flag covers the boxes
// whose handlers would write back to the model; the widgets set after it is cleared are connected
// through textEdited or clicked, which program changes do not emit.
void TFrmTouchCardDeliver::Refresh()
{
    m_refreshing = true;
    m_types->clear();
    for (const std::string &type : m_model.PaymentTypes())
        m_types->addItem(Q(type));
    // Adding the first item to the emptied combo selects index 0, so the first type stays shown if
    // none equals the model's. With equal names the last match wins, as the loop does not stop.
    const std::string current = m_model.PaymentType();
    for (std::size_t i = 0; i < m_model.PaymentTypes().size(); ++i)
        if (m_model.PaymentTypes()[i] == current)
            m_types->setCurrentIndex(static_cast<int>(i));
    m_accounts->clear();
    for (const std::string &account : m_model.Accounts())
        m_accounts->addItem(Q(account));
    m_accounts->setCurrentIndex(m_model.SelectedAccount());
    m_printed->setText(Q(m_model.PrintedNum()));
    m_type->setText(Q(m_model.CardTypeName()));
    m_name->setText(Q(m_model.UserName));
    m_phone->setText(Q(m_model.Phone));
    m_idNum->setText(Q(m_model.IdNum));
    m_address->setText(Q(m_model.Address));
    m_firm->setText(Q(m_model.Firm));
    m_birth->setText(Q(DateText(m_model.Birth)));
    m_deadline->setText(Q(DateText(m_model.Deadline)));
    m_info->setText(Q(m_model.Info));
    m_coupon->setText(Q(m_model.Coupon));
    // No client chosen means a null Client, shown as an empty box.
    m_client->setText(Q(m_model.Client() ? m_model.Client()->ClientName : std::string()));
    if (m_oriNumber->text() != Q(m_model.OriNumber()))
        m_oriNumber->setText(Q(m_model.OriNumber()));
    // From here on, user edits are taken again; leaving the flag set would make the text and date
    // handlers ignore all typing.
    m_refreshing = false;
    m_oriBalance->setText(Q(m_model.OriBalanceText()));
    m_oriPoint->setText(Q(m_model.OriPointText()));
    m_query->setEnabled(m_model.QueryEnabled());
    m_oriButton->setEnabled(m_model.OriToggleEnabled());
    m_deadline->setEnabled(m_model.DeadlineEnabled());
    // a known member's own data stays as the member centre holds it
    for (QLineEdit *field : {m_name, m_birth, m_idNum})
        field->setEnabled(m_model.MemberFieldsEnabled());
    m_keepCard->setVisible(m_model.KeepCardInfoShown());
    m_keepCard->setEnabled(m_model.KeepCardInfoEnabled());
    m_keepCard->setChecked(m_model.KeepCardInfo());
    m_change->setVisible(m_model.ChangeShown());
    m_change->setChecked(m_model.ChangeChecked());
    // Two conditions must both hold: the phone's own rule and the one that locks the member fields
    // above.
    m_phone->setEnabled(m_model.PhoneEnabled() && m_model.MemberFieldsEnabled());
    // Written only when different, so that the Refresh run on each typed character leaves the
    // cursor where it is.
    if (m_payment->text() != Q(m_model.PaymentText()))
        m_payment->setText(Q(m_model.PaymentText()));
    m_credited->setText(Q(m_model.CreditedText()));
    // Read-only and disabled are separate states: the box can be enabled and still refuse typing.
    // The button beside it follows only the enabled state.
    m_credited->setReadOnly(!m_model.CreditedEditable());
    m_credited->setEnabled(m_model.CreditedEnabled());
    m_depositMore->setVisible(m_model.DepositMoneyButtonShown());
    m_depositMore->setEnabled(m_model.CreditedEnabled());
    m_payment->setEnabled(m_model.AmountsEnabled());
    PaintChosen(m_male, m_model.Male());
    PaintChosen(m_female, !m_model.Male());
    m_continue->setVisible(m_model.ContinueShown());
    m_continue->setChecked(m_model.Continuous());
    m_continue->setEnabled(!m_model.Continuous());
    m_password->setVisible(m_model.SetPasswordShown());
    m_password->setChecked(m_model.SetPassword());
    m_ori->setVisible(m_model.TransferOpen());
    m_deliver->setEnabled(m_model.DeliverEnabled());
    for (QPushButton *key : m_keys) {
        key->setEnabled(m_model.KeypadEnabled());
        key->setVisible(m_model.KeypadShown());
    }
    // Polls the model: while one of its timers runs, a further Refresh follows after a second, so
    // states that change with time reach the widgets. It stops once both are idle, and a pending
    // call is dropped if the dialog is destroyed, because this is its context object.
    if (m_model.EnableTimerRunning() || m_model.ReadTimerRunning())
        QTimer::singleShot(1000, this, [this] { Refresh(); });
    // Any handler that ends in Refresh can therefore close the dialog; a result of 0 keeps it
    // open.
    if (m_model.Result() == 1)
        accept();
    else if (m_model.Result() == 2)
        reject();
}

// Shared by the button and the OK key. The key does not go through the button, so the enabled
// state is checked again here.
void TFrmTouchCardDeliver::Deliver()
{
    if (!m_model.DeliverEnabled())
        return;
    // With the key, the focus may still be in a date box whose editingFinished has not fired; this
    // takes that date before the card is issued.
    TakeFields();
    m_model.Deliver();
    // Must precede the selection below, because rewriting the boxes would clear it.
    Refresh();
    // a text refused waits selected in its box: what is typed or swiped next replaces it
    if (m_model.Result() == 0 && !m_model.RefusedField().empty())
        if (auto *field = findChild<QWidget *>(Q(m_model.RefusedField()))) {
            // RefusedField is matched against the object names given in the constructor, so
            // renaming a widget there without the model would quietly lose this focus. A widget
            // that is not a line edit gets the focus alone.
            field->setFocus();
            if (auto *text = qobject_cast<QLineEdit *>(field))
                text->selectAll();
        }
}

bool TFrmTouchCardDeliver::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name or the old card's number queries the old card while its panel is shown
    if (event->type() == QEvent::KeyPress && (watched == m_name || watched == m_oriNumber)) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_model.TransferOpen()) {
                // The focus leaves the box before the query; if the number is refused,
                // QueryOriCard moves it to the number box.
                m_query->setFocus();
                QueryOriCard();
            }
            // Enter is consumed in these two boxes even with the panel closed, so it goes no
            // further to the base class.
            return true;
        }
    }
    return TouchDialog::eventFilter(watched, event);
}

bool TFrmTouchCardDeliver::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    (void)event;
    // Enter is reported as not handled here, so it does not issue the card; the other keys go to
    // the OK and cancel routing, with Deliver as the OK action.
    if (key == core::PromptKey::Enter)
        return false;
    return RouteOkCancel(key, [this] { Deliver(); });
}

// Blocks until the dialog closes and returns 1 or 2. A model result of 1 wins over the way the
// dialog was closed: if the card was issued and the dialog then ended by reject, the answer is
// still 1.
int RunCardDeliverScreen(CardDeliverModel &model, const ui::DialogContext &context)
{
    TFrmTouchCardDeliver screen(model, context);
    const int result = screen.exec() == QDialog::Accepted ? 1 : 2;
    return model.Result() == 1 ? 1 : result == 1 ? 1 : 2;
}

} // namespace cards
