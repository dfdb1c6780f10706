/*
 * Builds four modal touch dialogs for the life cycle of a card (recycle, renewal, lost card with
 * replacement, reissue) and a run function for each. Each constructor fills the widgets from a
 * model; the main buttons and their keys end in the same Press methods. These ask the model, or
 * for a replacement a callback, to do the work, and then close the dialog or bring the widgets
 * back in line with the model. A dialog holds its model by reference, so the model must outlive
 * it. The modal result, 1 for accepted and 2 otherwise, tells the caller how the screen ended.
 */
#include "cards/lifecycle/LifeCycleViews.h"

#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "ui/TouchKeyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cards {
namespace {

// Decodes UTF-8, so the Chinese captions here and the texts from the models take the same way to
// the screen.
QString QLife(const std::string &text)
{
    return QString::fromStdString(text);
}

// The object name is how a field can be found with findChild, as many of these fields are kept in
// no member. Read-only and NoFocus together keep the Tab order to the widgets that take input. The
// parent owns the field.
QLineEdit *LifeField(const std::string &text, QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(QLife(text), parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

QPushButton *LifeButton(const char *caption, const char *name, QWidget *parent, QLayout *row)
{
    auto *button = new QPushButton(QLife(caption), parent);
    button->setObjectName(name);
    // In a QDialog, Enter presses an auto-default button. With this off, Enter is left to the
    // dialog's key handling, which on the lost-card screen starts a query.
    button->setAutoDefault(false);
    // A click leaves the focus in the input box. The lost-card screen relies on the focus to
    // choose the box its keypad works on.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    return button;
}

//! A fee the card parameters fix is read-only and takes no focus: the screen opens on the
//! payment type, not in a box the cashier cannot type in. It is drawn on the window's ground,
//! not on an input box's, so that it does not look like one.
void SetFeeEditable(QLineEdit &money, bool editable)
{
    money.setReadOnly(!editable);
    money.setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    // palette() gives read access only, hence the copy that is changed and set back.
    QPalette palette = money.palette();
    if (!editable)
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    money.setPalette(palette);
}

//! The fee field and the payment-type choice of a screen that takes a card fee, both handed
//! to its model as the cashier changes them.
template <class Model>
void AddFeeRows(QFormLayout *form, const char *feeLabel, Model &model, QLineEdit *&money,
                QComboBox *&paymentType, QWidget *parent)
{
    // The format drops trailing zeros: a fee of 12.5 shows as 12.5 and one of 12 as 12.
    money = new QLineEdit(QLife(core::FormatFloat("0.##", model.Fee())), parent);
    money->setObjectName("edtMoney");
    SetFeeEditable(*money, model.FeeEditable());
    // textEdited fires for typing but not for setText or clear, so code that changes the box
    // itself must call SetFee as well, as the renewal screen's clear key does. A text that is no
    // number, the empty one included, reaches the model as 0.
    QObject::connect(money, &QLineEdit::textEdited, parent,
                     [&model](const QString &text) { model.SetFee(text.toDouble()); });
    form->addRow(QLife(feeLabel), money);
    paymentType = new QComboBox(parent);
    paymentType->setObjectName("cbbPaymentType");
    for (const std::string &name : model.PaymentTypes())
        paymentType->addItem(QLife(name));
    // Connected after the box is filled: the first item added becomes the current one, and that
    // change would otherwise call SelectPaymentType before the cashier has chosen anything.
    QObject::connect(paymentType, &QComboBox::currentTextChanged, parent,
                     [&model](const QString &text) { model.SelectPaymentType(text.toStdString()); });
    form->addRow(QLife("收款方式："), paymentType);
}

// A value of 0 counts as "no date" and gives an empty text instead of a formatted day.
std::string DayText(core::TDateTime value)
{
    return value.Value() == 0 ? std::string() : core::FormatDateTime("yyyy-mm-dd", value);
}

// Two decimals and grouped thousands: 1234.5 becomes 1,234.50 and 0 becomes 0.00.
std::string MoneyText(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

//! A picture of the screen; a named panel where the pictures are not installed.
QLabel *LifePicture(const char *name, const char *text, QWidget *parent)
{
    auto *picture = new QLabel(QLife(text), parent);
    picture->setObjectName(name);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

//! A page of read-only fields, label and value a row.
QWidget *FieldPage(const std::vector<std::pair<const char *, std::string>> &rows, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *form = new QFormLayout(page);
    // The label is also the field's object name, so labels must differ within a page. Across pages
    // they may repeat: "累计存款" stands on both tabs of the recycle screen, and a findChild for it
    // has to start from the page meant.
    for (const auto &[label, value] : rows)
        form->addRow(QLife(label), LifeField(value, page, label));
    return page;
}

//! The clear key (its twelfth) after the digits and the decimal point.
std::vector<ui::KeypadKey> FeeKeys()
{
    // Clear and Back carry a null QChar because they type no character. The screens with a keypad
    // handle Clear in their onCommand.
    return ui::DigitKeys({{ui::KeypadKey::Kind::Char, ".", QChar('.')},
                          {ui::KeypadKey::Kind::Clear, QLife("清除"), QChar()},
                          {ui::KeypadKey::Kind::Back, QLife("退格"), QChar()}});
}

} // namespace

// --- recycle ------------------------------------------------------------------------------------

TFrmCardRevoke::TFrmCardRevoke(CardRevokeModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    // The fields of the single-card page are filled once, here, and Refresh does not touch them:
    // they show the card as it was when the screen opened. The widgets Refresh does touch must all
    // exist before the call at the end.
    setObjectName("FrmCardRevoke");
    setWindowTitle(QLife("消费卡回收"));
    auto *form = new QFormLayout;
    // CardUser() may be null and CardData() may be empty, independently of each other, so each
    // value below tests its source before reading it and ends in an empty text or 0.
    const model::TCardUser *card = model.CardUser();
    form->addRow(QLife("会员编号"), LifeField(card ? std::to_string(card->CardUserNum) : "", this, "edtCardUserNum"));
    std::string printed = card ? card->CardUserPrintedNum : "";
    // For the printed number the card's own data wins over the card user's, the reverse of the
    // order used for the other values.
    if (model.CardData())
        printed = model.CardData()->CenterData.PrintedNum;
    form->addRow(QLife("表面卡号"), LifeField(printed, this, "edtPrintedNum"));
    form->addRow(QLife("卡介质"), LifeField(model.Medium(), this, "edtStorage"));
    form->addRow(QLife("会员姓名"), LifeField(card ? card->CardUserCustName : "", this, "edtName"));
    form->addRow(QLife("联系电话"), LifeField(card ? card->CardUserPhone : "", this, "edtPhone"));
    form->addRow(QLife("初始化时间"),
                 LifeField(DayText(card ? card->CardUserInitTime
                                        : (model.CardData() ? model.CardData()->CenterData.InitTime : core::TDateTime())),
                           this, "edtInitTime"));

    // the wallet and the card's counts: the card user's, else the card's own
    const platform::TCardData *onCard = model.CardData() ? &*model.CardData() : nullptr;
    // This is null without a card user, and also when the card user has no balance to peek at; the
    // card's purse then steps in. So a card user without a balance, on a card whose purse has a
    // total deposit of 500, shows 500.00 on the first tab, while the counts on the second still
    // come from the card user.
    const model::TCardBalance *balance = card ? card->PeekCardBalance() : nullptr;
    const double deposited = balance ? balance->CardBalanceTotalDeposit : (onCard ? onCard->PurseData.TotalDeposit : 0);
    const double consumed = balance ? balance->CardBalanceTotalConsume : (onCard ? onCard->PurseData.TotalConsume : 0);
    // Picks the card user's count, else the card's, else 0. Both arguments are evaluated before
    // the call, so each caller must guard its own pointers; the test in here comes too late to
    // prevent a null access.
    const auto count = [&](std::int32_t fromUser, std::int32_t fromCard) {
        return std::to_string(card ? fromUser : (onCard ? fromCard : 0));
    };
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName("pgcCard");
    tabs->addTab(FieldPage({{"累计消费", MoneyText(consumed)},
                            {"累计存款", MoneyText(deposited)},
                            {"当前余额", MoneyText(model.Balance())}},
                           tabs),
                 QLife("电子钱包"));
    tabs->addTab(
        FieldPage({{"累计发票", MoneyText(card ? card->CardUserTotalInvoice : (onCard ? onCard->TotalData.TotalInvoice : 0))},
                   {"刷卡总次数", count(card ? card->CardUserBalanceCount : 0, onCard ? onCard->TotalData.BalanceCount : 0)},
                   {"卡存款次数", count(card ? card->CardUserDepositCount : 0, onCard ? onCard->TotalData.DepositCount : 0)},
                   {"卡消费次数", count(card ? card->CardUserConsumeCount : 0, onCard ? onCard->TotalData.ConsumeCount : 0)},
                   {"卡发票次数", count(card ? card->CardUserInvoiceCount : 0, onCard ? onCard->TotalData.InvoiceCount : 0)},
                   {"累计存款", MoneyText(card ? card->CardUserTotalCash : (onCard ? onCard->TotalData.TotalCash : 0))}},
                  tabs),
        QLife("消费卡统计"));
    m_replacedPicture = LifePicture("imgReplaced", "已换卡", this);
    auto *single = new QWidget(this);
    auto *singleLayout = new QVBoxLayout(single);
    // The form was made without a parent and is adopted by the page here. Its fields, created as
    // children of the dialog, move under the page with it and so disappear with the page in batch
    // mode.
    singleLayout->addLayout(form);
    singleLayout->addWidget(tabs);
    singleLayout->addWidget(m_replacedPicture);

    auto *batchPage = new QWidget(this);
    batchPage->setObjectName("tsBatch");
    auto *batchLayout = new QVBoxLayout(batchPage);
    auto *batchCaption = new QLabel(QLife("卡操作提示"), batchPage);
    m_tip = new QLabel(batchPage);
    m_tip->setObjectName("lblTip");
    m_successPicture = LifePicture("imgSuccess", "成功", batchPage);
    m_failurePicture = LifePicture("imgFailure", "失败", batchPage);
    batchLayout->addWidget(batchCaption);
    batchLayout->addWidget(m_tip);
    batchLayout->addWidget(m_successPicture);
    batchLayout->addWidget(m_failurePicture);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName("pgcPages");
    // Refresh selects the pages by number, 0 for the single card and 1 for the batch. The order of
    // these two calls fixes those numbers.
    m_pages->addWidget(single);
    m_pages->addWidget(batchPage);
    m_batch = new QCheckBox(QLife("连续回收并初始化"), this);
    m_batch->setObjectName("chkBatch");
    // For the medium "磁条卡" (magnetic stripe card) the box is hidden, so the cashier is offered no
    // batch.
    m_batch->setVisible(model.Medium() != "磁条卡");
    connect(m_batch, &QCheckBox::toggled, this, &TFrmCardRevoke::SetBatch);
    auto *buttons = new QHBoxLayout;
    m_recycle = LifeButton("回收(F2)", "btnRevoke", this, buttons);
    m_recycleInit = LifeButton("回收并初始化(F3)", "btnRevokeInit", this, buttons);
    auto *cancel = LifeButton("取消(F12)", "btnCancel", this, buttons);
    connect(m_recycle, &QPushButton::clicked, this, &TFrmCardRevoke::PressRecycle);
    connect(m_recycleInit, &QPushButton::clicked, this, &TFrmCardRevoke::PressRecycleAndInit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_batch);
    layout->addLayout(buttons);
    InstallKeyRouting();
    Refresh();
}

// The dialog closes only when the model reports success; otherwise it stays open for another try
// or a cancel. The batch test is needed although Refresh hides the button in batch mode, because
// F2 comes here without passing the button.
void TFrmCardRevoke::PressRecycle()
{
    if (!m_model.Batch() && m_model.Recycle())
        accept();
}

// Works as PressRecycle does, with the batch test there for F3, which keyPressEvent sends here
// even while the button is hidden.
void TFrmCardRevoke::PressRecycleAndInit()
{
    if (!m_model.Batch() && m_model.RecycleAndInit())
        accept();
}

void TFrmCardRevoke::SetBatch(bool on)
{
    // The model is switched first, since Refresh reads the mode back from it.
    m_model.SetBatch(on);
    Refresh();
}

// Runs after a mode change and on each OnTick, so a tip or picture that changes in the model
// appears without a key press. It should therefore stay cheap and only read from the model.
void TFrmCardRevoke::Refresh()
{
    const bool batch = m_model.Batch();
    m_recycle->setVisible(!batch);
    m_recycleInit->setVisible(!batch);
    m_recycle->setEnabled(!batch);
    m_recycleInit->setEnabled(!batch);
    m_pages->setCurrentIndex(batch ? 1 : 0);
    // The three pictures belong to one mode each: the replaced mark to the single card, success
    // and failure to the batch. Testing the mode as well keeps a flag left set in the model from
    // showing in the wrong one.
    m_replacedPicture->setVisible(!batch && m_model.ReplacedCard());
    m_tip->setText(QLife(m_model.Tip()));
    m_successPicture->setVisible(batch && m_model.SuccessPicture());
    m_failurePicture->setVisible(batch && m_model.FailurePicture());
}

bool TFrmCardRevoke::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // F2 is taken before the common routing, and the OK action passed on below is empty. A key
    // that RouteOkCancel treats as OK thus starts no recycling, and only F2 or the button does.
    if (key == core::PromptKey::F2) {
        PressRecycle();
        return true;
    }
    return RouteOkCancel(key, [] {});
}

void TFrmCardRevoke::keyPressEvent(QKeyEvent *event)
{
    // F3 is read from the raw key event here; other keys go on to the base class.
    if (event->key() == Qt::Key_F3) {
        PressRecycleAndInit();
        return;
    }
    TouchDialog::keyPressEvent(event);
}

int RunCardRevokeScreen(CardRevokeModel &model, const ui::DialogContext &context)
{
    TFrmCardRevoke dialog(model, context);
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    // The model outlives the dialog, so batch mode is switched off however the screen was closed;
    // otherwise the model would stay in it after the screen is gone. The result is taken before
    // this.
    model.SetBatch(false);
    return result;
}

// --- renewal ------------------------------------------------------------------------------------

TFrmTouchRelatCard::TFrmTouchRelatCard(RenewalModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_keypadGuard(context.Clock(), 0)
{
    setObjectName("FrmTouchRelatCard");
    setWindowTitle(QLife("续卡"));
    auto *form = new QFormLayout;
    form->addRow(QLife("表面卡号："), LifeField(model.PrintedNum(), this, "edtPrintedNum"));
    form->addRow(QLife("会员姓名："), LifeField(model.HolderName(), this, "edtUserName"));
    form->addRow(QLife("原有效期："), LifeField(DayText(model.OldDeadline()), this, "EdtOldDate"));
    // the new date is the card type's: its date button stays hidden
    auto *deadline = new QHBoxLayout;
    auto *newDeadline = LifeField(DayText(model.NewDeadline()), this, "edtNewDeadline");
    newDeadline->setEnabled(false);
    deadline->addWidget(newDeadline);
    LifeButton("...", "btnNewDeadline", this, deadline)->setVisible(false);
    form->addRow(QLife("续卡期到："), deadline);
    form->addRow(QLife("操 作 人："), LifeField(model.OperatorName(), this, "edtOpertor"));
    // Must come before the keypad is built, as this call creates the m_money box that the keypad
    // is given as its target.
    AddFeeRows(form, "续 卡 费：", m_model, m_money, m_paymentType, this);
    m_billRef = new QLineEdit(this);
    m_billRef->setObjectName("edtBillRef");
    // Typed text goes to the model letter by letter. The setText after AskBillRef does not fire
    // textEdited, so a reference that came from the model is not sent back to it.
    connect(m_billRef, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.SetBillRef(text.toStdString()); });
    auto *billRef = new QHBoxLayout;
    billRef->addWidget(m_billRef);
    // When AskBillRef returns false, the text in the box is left as it was.
    connect(LifeButton("...", "btnBillRef", this, billRef), &QPushButton::clicked, this, [this] {
        if (m_model.AskBillRef())
            m_billRef->setText(QLife(m_model.BillRef()));
    });
    form->addRow(QLife("参考单据："), billRef);
    auto *keypad = new ui::TouchKeypad(m_money, FeeKeys(), 3, m_keypadGuard, this);
    keypad->setObjectName("pnlKeypad");
    keypad->SetCaretToEnd(true);
    keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        // Editability is asked at each press and not remembered, because PressRenew may find it
        // changed after a confirmation that did not go through.
        if (kind == ui::KeypadKey::Kind::Clear && m_model.FeeEditable()) {
            m_money->clear();
            // clear() does not fire textEdited. Without this line the box would be empty while the
            // model still held the old fee.
            m_model.SetFee(0);
        }
    };
    // the pad types only the fee: with a fixed fee it has nothing to type into
    keypad->SetUsable(m_model.FeeEditable());
    m_keypadGuard.Start();
    keypad->Refresh();
    auto *buttons = new QHBoxLayout;
    m_renew = LifeButton("续卡(F2)", "btnRelatCard", this, buttons);
    auto *cancel = LifeButton("取消(F12)", "btnCancel", this, buttons);
    connect(m_renew, &QPushButton::clicked, this, &TFrmTouchRelatCard::PressRenew);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(keypad);
    layout->addLayout(buttons);
    InstallKeyRouting();
}

// Has three ways out: a successful Confirm closes with OK, a failure after which the model wants
// the screen gone (Closes) closes with cancel, and any other failure leaves the screen open.
// Closes is asked only after Confirm has returned false.
void TFrmTouchRelatCard::PressRenew()
{
    if (m_model.Confirm()) {
        accept();
        return;
    }
    if (m_model.Closes()) {
        reject();
        return;
    }
    // The screen stays open, but the attempt may have changed what is still allowed, so the button
    // and the fee box are set again from the model.
    m_renew->setEnabled(m_model.ConfirmEnabled());
    SetFeeEditable(*m_money, m_model.FeeEditable());
}

bool TFrmTouchRelatCard::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Here the OK action is the renewal itself, so the key and the button run the same steps.
    return RouteOkCancel(key, [this] { PressRenew(); });
}

void TFrmTouchRelatCard::keyPressEvent(QKeyEvent *event)
{
    // the voucher's designer is not part of this till
    if (event->key() == Qt::Key_D && (event->modifiers() & Qt::ControlModifier)) {
        ShowRefusal("报表设计器不可用");
        return;
    }
    TouchDialog::keyPressEvent(event);
}

int RunRelatCardScreen(RenewalModel &model, const ui::DialogContext &context)
{
    TFrmTouchRelatCard dialog(model, context);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

// --- lost card and replacement -------------------------------------------------------------------

TFrmTouchReplaceCard::TFrmTouchReplaceCard(LostCardModel &model,
                                           std::function<TReplaceOutcome(const TReplaceRequest &)> replace,
                                           std::function<void(const model::TCardUser &)> details,
                                           const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_replace(std::move(replace))
    , m_details(std::move(details))
    , m_keypadGuard(context.Clock(), 0)
{
    // The card shown changes with queries and paging, so its texts are left to Refresh, unlike the
    // fields of the other screens, which are filled once. Refresh may be called only after all the
    // widgets it writes to have been created.
    setObjectName("FrmTouchReplaceCard");
    setWindowTitle(QLife("门店换卡"));
    auto *form = new QFormLayout;
    m_phone = new QLineEdit(this);
    m_phone->setObjectName("edtPhone");
    form->addRow(QLife("联系电话："), m_phone);
    m_money = new QLineEdit(this);
    m_money->setObjectName("edtMoney");
    m_money->setReadOnly(!model.FeeEditable());
    // A fee the card parameters fix is shown as fixed: it takes no focus and no key, and the
    // keypad's digits go to the phone.
    m_money->setEnabled(model.FeeEditable());
    form->addRow(QLife("换 卡 费："), m_money);
    // Neither the fee box nor this choice is connected to the model on this screen: PressReplace
    // reads both when the replacement starts.
    m_paymentType = new QComboBox(this);
    m_paymentType->setObjectName("cbbPaymentType");
    for (const std::string &name : model.PaymentTypes())
        m_paymentType->addItem(QLife(name));
    form->addRow(QLife("收款方式："), m_paymentType);
    auto *deadline = new QHBoxLayout;
    m_newDeadline = LifeField("", this, "edtNewDeadline");
    deadline->addWidget(m_newDeadline);
    // AskNewDeadline puts the new date into the model and Refresh brings it to the field. A false
    // answer changes nothing on the screen.
    connect(LifeButton("...", "btnNewDeadline", this, deadline), &QPushButton::clicked, this, [this] {
        if (m_model.AskNewDeadline())
            Refresh();
    });
    form->addRow(QLife("有 效 期："), deadline);
    m_fields = new QLabel(this);
    m_fields->setObjectName("lblCard");
    // the digits go to the phone or, when it has the focus and takes input, to the fee; the
    // clear key empties the one with the focus
    auto *keypad = new ui::TouchKeypad(m_phone, FeeKeys(), 3, m_keypadGuard, this);
    keypad->setObjectName("pnlKeyboard");
    keypad->SetCaretToEnd(true);
    // Only an editable fee box that has the focus gets the digits. In any other case, for instance
    // with the focus on the payment type, they go to the phone.
    keypad->targetOf = [this] { return m_money->hasFocus() && !m_money->isReadOnly() ? m_money : m_phone; };
    keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        if (kind != ui::KeypadKey::Kind::Clear)
            return;
        // Clearing is stricter than typing: with the focus in neither box nothing is emptied,
        // whereas a digit would still go to the phone.
        if (m_phone->hasFocus())
            m_phone->clear();
        else if (m_money->hasFocus() && !m_money->isReadOnly())
            m_money->clear();
    };
    m_keypadGuard.Start();
    keypad->Refresh();
    auto *paging = new QHBoxLayout;
    auto *previous = m_previous = LifeButton("上一张", "btnPrior", this, paging);
    auto *next = m_next = LifeButton("下一张", "btnNext", this, paging);
    auto *buttons = new QHBoxLayout;
    auto *query = m_query = LifeButton("查询(F7)", "btnQuery", this, buttons);
    m_replaceButton = LifeButton("换卡(F2)", "btnReplace", this, buttons);
    m_detailsButton = LifeButton("查看卡明细(F3)", "btnDetail", this, buttons);
    auto *loss = LifeButton("挂失(F4)", "btnLoss", this, buttons);
    auto *unloss = LifeButton("解挂(F5)", "btnUnLoss", this, buttons);
    auto *cancel = LifeButton("取消(F12)", "btnCancel", this, buttons);
    // With no details callback there is nothing to open, so the button is hidden. The click and F3
    // handlers test the callback again, because the key works without the button, and they need a
    // card user to pass on.
    m_detailsButton->setVisible(static_cast<bool>(m_details));
    connect(query, &QPushButton::clicked, this, &TFrmTouchReplaceCard::PressQuery);
    connect(m_replaceButton, &QPushButton::clicked, this, &TFrmTouchReplaceCard::PressReplace);
    connect(loss, &QPushButton::clicked, this, &TFrmTouchReplaceCard::PressLoss);
    connect(unloss, &QPushButton::clicked, this, &TFrmTouchReplaceCard::PressUnloss);
    connect(m_detailsButton, &QPushButton::clicked, this, [this] {
        if (m_details && m_model.CardUser())
            m_details(*m_model.CardUser());
    });
    connect(previous, &QPushButton::clicked, this, [this] {
        m_model.Previous();
        Refresh();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        m_model.Next();
        Refresh();
    });
    // reject is virtual, so this connection reaches the override of this class, and a cancel after
    // a reported loss ends as OK.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_fields);
    layout->addWidget(keypad);
    layout->addLayout(paging);
    layout->addLayout(buttons);
    InstallKeyRouting();
    Refresh();
    m_phone->setFocus();
}

// Brings every changing widget in line with the model. It is called after each step that may
// change the card shown, the mode of the buttons or the new deadline.
void TFrmTouchReplaceCard::Refresh()
{
    // This puts the model's fee back into the box, so a typed fee lasts only until the next
    // Refresh. PressReplace therefore reads the box before it refreshes.
    m_money->setText(QLife(core::FormatFloat("0.##", m_model.Fee())));
    // Only the loss days are held back when there is no card user. The other texts are asked for
    // in any case, so the model must be able to answer them with no card shown.
    m_fields->setText(QLife("会员卡余额：" + core::FormatFloat("#,##0.00", m_model.Balance()) + "\n会员卡积分值："
                            + m_model.ShownPointText() + "\n表面卡号：" + m_model.PrintedNum()
                            + "\n消费卡类型：" + m_model.CardTypeName() + "\n会员姓名：" + m_model.HolderName()
                            + "\n挂失天数：" + (m_model.CardUser() ? m_model.LossDaysText() : std::string())
                            + "\n会员卡状态：" + m_model.StateName()));
    // while the centre is asked nothing else is pressed; after it, paging only through
    // several cards
    const bool querying = m_model.Querying();
    m_query->setEnabled(!querying);
    // m_replaceUsed outlasts queries and paging: once a replacement has failed, the button stays
    // off until the screen is closed.
    m_replaceButton->setEnabled(!querying && m_model.ReplaceEnabled() && !m_replaceUsed);
    m_previous->setEnabled(!querying && m_model.PagingEnabled());
    m_next->setEnabled(!querying && m_model.PagingEnabled());
    m_newDeadline->setText(QLife(DayText(m_model.NewDeadline())));
}

void TFrmTouchReplaceCard::PressQuery()
{
    // F7 and Enter come here without passing the button, so its disabled state alone would not
    // stop a second query during the first.
    if (m_model.Querying())
        return;
    for (QPushButton *button : {m_query, m_replaceButton, m_previous, m_next})
        button->setEnabled(false);
    // the buttons come back as the query leaves the card shown, also when the centre failed
    struct Refreshed
    {
        TFrmTouchReplaceCard &Screen;
        ~Refreshed() { Screen.Refresh(); }
    } refreshed{*this};
    // An exception from Query still goes on to the caller, after the guard object above has
    // refreshed the screen.
    m_model.Query(m_phone->text().toStdString());
}

void TFrmTouchReplaceCard::PressReplace()
{
    // Repeats the conditions of the button, because F2 also leads here, and adds the callback,
    // which may be empty.
    if (!m_model.ReplaceEnabled() || m_replaceUsed || !m_replace)
        return;
    TReplaceRequest request;
    request.Card = m_model.CardUser();
    request.LossDays = m_model.LossDays();
    // Taken from the box and not from the model, so that a fee the cashier typed counts. An empty
    // box gives 0.
    request.Fee = m_money->text().toDouble();
    request.PaymentType = m_paymentType->currentText().toStdString();
    request.NewDeadline = m_model.NewDeadline();
    request.Point = m_model.CardPoint();
    // Only a refusal leaves the way open for another try. A failure keeps the screen open but uses
    // up the replacement, and the two remaining outcomes close the dialog and skip the Refresh
    // below.
    switch (m_replace(request)) {
    case TReplaceOutcome::Refused: break;
    case TReplaceOutcome::Failed: m_replaceUsed = true; break;
    // If a loss was reported before, reject() turns into accept(), and RunReplaceCardScreen
    // returns 1 in spite of the failed payment.
    case TReplaceOutcome::PaymentFailed: reject(); return;
    case TReplaceOutcome::Replaced: accept(); return;
    }
    Refresh();
}

// When the model returns false, the screen and its later result stay unchanged.
void TFrmTouchReplaceCard::PressLoss()
{
    if (m_model.ReportLoss())
        Reported();
}

void TFrmTouchReplaceCard::PressUnloss()
{
    if (m_model.CancelLoss())
        Reported();
}

void TFrmTouchReplaceCard::Reported()
{
    m_reported = true;
    // The model has to show the card again before Refresh, which only copies what the model holds,
    // so that the new state and loss days appear.
    m_model.ShowAgain();
    Refresh();
}

// A loss or its cancel has already taken effect and cannot be undone by closing, so the caller
// must hear OK even if no replacement followed. m_reported is never reset while the dialog lives.
void TFrmTouchReplaceCard::reject()
{
    if (m_reported)
        accept();
    else
        TouchDialog::reject();
}

void TFrmTouchReplaceCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F3:
        if (m_details && m_model.CardUser())
            m_details(*m_model.CardUser());
        // F3 is used up here even when there are no details or no card user, and does not reach
        // the base class.
        return;
    case Qt::Key_F4: PressLoss(); return;
    case Qt::Key_F5: PressUnloss(); return;
    case Qt::Key_F7: PressQuery(); return;
    default: TouchDialog::keyPressEvent(event);
    }
}

bool TFrmTouchReplaceCard::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Enter belongs to the phone number and starts the query. It must be caught before
    // RouteOkCancel, whose OK action on this screen is the replacement.
    if (key == core::PromptKey::Enter) {
        PressQuery();
        return true;
    }
    return RouteOkCancel(key, [this] { PressReplace(); });
}

int RunReplaceCardScreen(LostCardModel &model, const std::function<TReplaceOutcome(const TReplaceRequest &)> &replace,
                         const std::function<void(const model::TCardUser &)> &details,
                         const ui::DialogContext &context)
{
    // The dialog keeps its own copies of both callbacks, but whatever they refer to must live
    // until exec returns.
    TFrmTouchReplaceCard dialog(model, replace, details, context);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

// --- reissue --------------------------------------------------------------------------------------

TFrmTouchReplaceNewCard::TFrmTouchReplaceNewCard(ReissueCardModel &model, const model::TCardUser &card,
                                                 const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("FrmTouchReplaceNewCard");
    setWindowTitle(QLife("补发实体卡"));
    auto *form = new QFormLayout;
    // The old card is read only while the constructor runs and no reference to it is kept; the
    // model is the only object the dialog goes on using.
    form->addRow(QLife("原表面卡号："), LifeField(card.CardUserPrintedNum, this, "edtPrintedNum"));
    form->addRow(QLife("手机号码："), LifeField(card.CardUserPhone, this, "edtPhone"));
    form->addRow(QLife("会员姓名："), LifeField(card.CardUserCustName, this, "edtName"));
    form->addRow(QLife("新表面卡号："), LifeField(model.NewPrintedNum(), this, "edtNewPrintNum"));
    AddFeeRows(form, "换 卡 费：", m_model, m_money, m_paymentType, this);
    auto *buttons = new QHBoxLayout;
    m_confirm = LifeButton("确定(F2)", "btnReplace", this, buttons);
    auto *cancel = LifeButton("取消(F12)", "btnCancel", this, buttons);
    connect(m_confirm, &QPushButton::clicked, this, &TFrmTouchReplaceNewCard::PressConfirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    InstallKeyRouting();
}

void TFrmTouchReplaceNewCard::PressConfirm()
{
    // The screen closes with OK when the card was replaced and with cancel when the payment
    // failed. Any other outcome keeps it open, and the model then decides whether the confirm
    // button may be pressed again.
    switch (m_model.Confirm()) {
    case TReplaceOutcome::Replaced: accept(); return;
    case TReplaceOutcome::PaymentFailed: reject(); return;
    default: break;
    }
    m_confirm->setEnabled(m_model.ConfirmEnabled());
}

bool TFrmTouchReplaceNewCard::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressConfirm(); });
}

int RunReissueCardScreen(ReissueCardModel &model, const model::TCardUser &card, const ui::DialogContext &context)
{
    TFrmTouchReplaceNewCard dialog(model, card, context);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace cards
