/*
 * Runs two modal dialogs: a number pad for an amount, and the entry of other income and expense
 * with reference bill, operator, amount, item, payment and memo. Both keep their data in a model.
 * Typed text is pushed into it before an action runs, and the result is written back to the
 * controls afterwards. In the larger dialog that round trip is Run: Take, the action, then Render.
 * Closing is decided by the model, through its state in the pad and through a callback in the
 * larger dialog, except that Escape and F12 reject the pad directly.
 */
#include "checkout/views/OtherInOutDialogs.h"

#include "core/Format.h"
#include "ui/TouchKeyboard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace checkout {

namespace {

//! The pad's keys by index at their row and column; 确定 two rows high.
struct PadPlace
{
    int Row;
    int Column;
    int Rows;
};
// Keys 0 to 11 fill the left three columns row by row. The fourth column holds key 14 at the top,
// key 12 below it and key 13 over rows 2 and 3. The position in this list is the index given to
// the model, so reordering it moves keys on screen without changing what they do.
constexpr std::array<PadPlace, kPadKeyCount> kPadPlaces = {{
    {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}, {2, 0, 1}, {2, 1, 1},
    {2, 2, 1}, {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {1, 3, 1}, {2, 3, 2}, {0, 3, 1},
}};

} // namespace

// --- the amount pad --------------------------------------------------------------------------

TFrmSpecialNumberInput::TFrmSpecialNumberInput(SpecialNumberPadModel &model,
                                               const ui::DialogContext &context,
                                               QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(model)
    , m_edit(new QLineEdit(this))
{
    setObjectName("FrmSpecialNumberInput");
    setWindowTitle(ui::Q(SpecialNumberPadModel::Caption()));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_edit->setObjectName("edtStr");
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->setText(ui::Q(m_model.Text()));
    // the box takes the number keys only, as the model does
    ui::InstallCharFilter(m_edit, [](char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-'; });
    // textEdited fires for typing but not for setText, so writing the model's text back in Press
    // doesn't loop into the model.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetText(ui::S(text)); });
    auto *unit = new QLabel(ui::Q(SpecialNumberPadModel::UnitText()), this);
    unit->setObjectName("lblUnit");

    auto *grid = new QGridLayout;
    for (int i = 0; i < kPadKeyCount; ++i) {
        auto *key = new QPushButton(ui::Q(m_model.KeyText(i)), this);
        key->setObjectName(QString("TouchKey%1").arg(i));
        // Touching a key leaves the focus in the edit, so pad and keyboard can be mixed.
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(70, 70);
        // Disabled until OnTick finds the model ready; a touch before that has no effect.
        key->setEnabled(false);
        const PadPlace &place = kPadPlaces[static_cast<std::size_t>(i)];
        grid->addWidget(key, place.Row, place.Column, place.Rows, 1);
        connect(key, &QPushButton::clicked, this, [this, i] { Press(i); });
        m_keys[static_cast<std::size_t>(i)] = key;
    }
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_edit);
    row->addWidget(unit);
    layout->addLayout(row);
    layout->addLayout(grid);
    InstallKeyRouting();
}

// The old amount is selected, so the first typed digit replaces it.
void TFrmSpecialNumberInput::OnShown()
{
    m_model.Shown();
    m_edit->setFocus();
    m_edit->selectAll();
}

void TFrmSpecialNumberInput::OnTick()
{
    for (QPushButton *key : m_keys)
        key->setEnabled(m_model.KeyboardEnabled());
}

// The edit's text is handed over first so that the key acts on what is shown, then the model's new
// text goes back. The key may also have ended the input, which Finish checks.
void TFrmSpecialNumberInput::Press(int index)
{
    m_model.SetText(ui::S(m_edit->text()));
    m_model.PressKey(index);
    m_edit->setText(ui::Q(m_model.Text()));
    Finish();
}

// Any state other than Ok or Cancel leaves the pad open, so an OK that the model doesn't accept
// lets the user correct the number.
void TFrmSpecialNumberInput::Finish()
{
    if (m_model.State() == SpecialNumberPadModel::Result::Ok)
        accept();
    else if (m_model.State() == SpecialNumberPadModel::Result::Cancel)
        reject();
}

bool TFrmSpecialNumberInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Enter) {
        m_model.SetText(ui::S(m_edit->text()));
        m_model.Ok();
        Finish();
        return true;
    }
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        reject();
        return true;
    }
    return false;
}

// `value` is both the starting amount and the result, and is left untouched on cancel. The model
// is declared before the pad, so it is destroyed after the pad that refers to it.
bool InputSpecialNumber(double &value,
                        core::IScheduler &scheduler,
                        bool shortcuts,
                        const ui::DialogContext &context,
                        QWidget *parent)
{
    SpecialNumberPadModel model(scheduler, value, shortcuts);
    TFrmSpecialNumberInput pad(model, context, parent);
    if (pad.exec() != QDialog::Accepted)
        return false;
    value = model.Value();
    return true;
}

// --- the dialog ------------------------------------------------------------------------------

TFrmTouchOtherInOut::TFrmTouchOtherInOut(OtherInOutModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_refBill(new QLineEdit(this))
    , m_operator(new QLineEdit(this))
    , m_money(new QLineEdit(this))
    , m_feeItems(new QComboBox(this))
    , m_payments(new QComboBox(this))
    , m_memo(new QLineEdit(this))
    , m_ok(new QPushButton(ui::Q("确定(F2)"), this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
{
    setObjectName("FrmTouchOtherInOut");
    setWindowTitle(ui::Q(OtherInOutModel::Caption()));
    m_refBill->setObjectName("edtRefBill");
    m_operator->setObjectName("edtOperator");
    m_money->setObjectName("numedtMoney");
    // The amount can't be typed here. A touch on it is caught by the event filter and opens the
    // model's amount input instead.
    m_money->setReadOnly(true);
    m_money->setAlignment(Qt::AlignRight);
    m_money->installEventFilter(this);
    m_money->setCursor(Qt::PointingHandCursor);
    m_feeItems->setObjectName("cbbOtherInoutKind");
    m_payments->setObjectName("cbbPaymentType");
    m_memo->setObjectName("edtMemo");
    m_ok->setObjectName("btnOK");
    m_cancel->setObjectName("btnCancel");
    m_refBill->setMaxLength(static_cast<int>(kRefBillMaxBytes));
    m_operator->setMaxLength(static_cast<int>(kOperatorMaxBytes));
    m_memo->setMaxLength(static_cast<int>(kMemoMaxBytes));
    // Entries are added in the model's order, so a combo index is also the model's index.
    for (const std::string &entry : m_model.FeeItemEntries())
        m_feeItems->addItem(ui::Q(entry));
    for (const std::string &entry : m_model.PaymentEntries())
        m_payments->addItem(ui::Q(entry));

    using Action = void (OtherInOutModel::*)();
    // These arrays and m_side share one index: entry i gives the action, button name, label and
    // field of row i. A new row needs an entry in each of them, and the memo row 5 has to move
    // down.
    const std::array<Action, 5> actions = {&OtherInOutModel::OrderNo, &OtherInOutModel::OrderMan,
                                           &OtherInOutModel::OrderMoney, &OtherInOutModel::OrderItem,
                                           &OtherInOutModel::OrderPayment};
    const std::array<const char *, 5> names = {"btnOrderNo", "btnOrderMan", "btnOrderMoney", "btnOrderItem",
                                               "btnOrderPayment"};
    const std::array<const char *, 5> labels = {"原始单号", "经 手 人", "金    额", "收支项目", "支付方式"};
    const std::array<QWidget *, 5> fields = {m_refBill, m_operator, m_money, m_feeItems, m_payments};
    auto *grid = new QGridLayout;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto *side = new QPushButton(ui::Q(m_model.SideCaption(static_cast<int>(i))), this);
        side->setObjectName(names[i]);
        side->setFocusPolicy(Qt::NoFocus);
        connect(side, &QPushButton::clicked, this, [this, action = actions[i]] { Run(action); });
        if (context.shortcutsShown || m_model.SideCaption(0) != "...") {
            // Row 0 gets F3 and row 4 gets F7, in the order of the actions.
            auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F3 + static_cast<int>(i)), this);
            connect(shortcut, &QShortcut::activated, this, [this, action = actions[i]] { Run(action); });
        }
        m_side[i] = side;
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(ui::Q(labels[i]), this), row, 0);
        grid->addWidget(fields[i], row, 1);
        grid->addWidget(side, row, 2);
    }
    grid->addWidget(new QLabel(ui::Q("备注"), this), 5, 0);
    grid->addWidget(m_memo, 5, 1, 1, 2);
    auto *design = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(design, &QShortcut::activated, this, [this] { m_model.DesignPrint(); });
    // activated reports only a choice by the user, so setCurrentIndex in Render doesn't write back
    // to the model.
    connect(m_feeItems, &QComboBox::activated, this, [this](int index) { m_model.SetFeeItemIndex(index); });
    connect(m_payments, &QComboBox::activated, this, [this](int index) { m_model.SetPaymentIndex(index); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Run(&OtherInOutModel::Ok); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Run(&OtherInOutModel::Cancel); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(ui::Q(OtherInOutModel::FooterText()), this));
    footer->addStretch();
    footer->addWidget(m_ok);
    footer->addWidget(m_cancel);
    layout->addLayout(footer);
    // The buttons and keys only run model actions; the dialog closes when the model reports its
    // result here.
    m_model.OnClosed([this](OtherInOutResult result) {
        if (result == OtherInOutResult::Ok)
            accept();
        else
            reject();
    });
    InstallKeyRouting();
    Render();
}

// Collects the three typed fields. The amount is read-only and the combos report their choice at
// once, so neither is needed here.
void TFrmTouchOtherInOut::Take()
{
    m_model.SetRefBill(ui::S(m_refBill->text()));
    m_model.SetOperator(ui::S(m_operator->text()));
    m_model.SetMemo(ui::S(m_memo->text()));
}

// Take comes first so the action sees the latest typing and the Render after it doesn't restore
// old text.
void TFrmTouchOtherInOut::Run(void (OtherInOutModel::*action)())
{
    Take();
    (m_model.*action)();
    // Skipped only when the action has closed the dialog, that is when it is hidden and its result
    // is no longer open.
    if (isVisible() || m_model.Result() == OtherInOutResult::Open)
        Render();
}

void TFrmTouchOtherInOut::Render()
{
    m_refBill->setText(ui::Q(m_model.RefBill()));
    m_operator->setText(ui::Q(m_model.Operator()));
    m_money->setText(ui::Q(core::Format("%.2f", m_model.Money())));
    m_memo->setText(ui::Q(m_model.Memo()));
    m_feeItems->setCurrentIndex(m_model.FeeItemIndex());
    m_payments->setCurrentIndex(m_model.PaymentIndex());
    // A locked entry disables the fields but leaves OK and cancel usable; a running payment
    // disables those two as well, so the dialog can't be ended through them meanwhile.
    const bool editable = !m_model.Locked() && !m_model.Paying();
    for (QWidget *field : std::initializer_list<QWidget *>{m_refBill, m_operator, m_feeItems, m_payments, m_memo})
        field->setEnabled(editable);
    m_money->setEnabled(editable && m_model.MoneyEnabled());
    for (QPushButton *side : m_side)
        side->setEnabled(editable);
    m_ok->setEnabled(!m_model.Paying());
    m_cancel->setEnabled(!m_model.Paying());
    // Focus is set after the enabling above, since a disabled field can't take it.
    switch (m_model.Focus()) {
    case OtherInOutFocus::RefBill: m_refBill->setFocus(); break;
    case OtherInOutFocus::Operator: m_operator->setFocus(); break;
    case OtherInOutFocus::Money: m_money->setFocus(); break;
    case OtherInOutFocus::FeeItem: m_feeItems->setFocus(); break;
    case OtherInOutFocus::PaymentType: m_payments->setFocus(); break;
    case OtherInOutFocus::Memo: m_memo->setFocus(); break;
    case OtherInOutFocus::OkButton: m_ok->setFocus(); break;
    case OtherInOutFocus::None: break;
    }
}

void TFrmTouchOtherInOut::OnShown()
{
    Render();
}

// Renders only when the OK button disagrees with the payment state: enabled while paying, or
// disabled when paying has ended. Rendering on each tick would wipe text not yet taken and move
// the focus.
void TFrmTouchOtherInOut::OnTick()
{
    // the answer of an online payment comes while the dialog shows
    const bool paying = m_model.Paying();
    if (m_ok->isEnabled() == paying)
        Render();
}

bool TFrmTouchOtherInOut::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Enter in the memo only moves on to the OK button; a second Enter then confirms. This test
    // must stay ahead of the general Enter below, which would confirm at once.
    if (key == core::PromptKey::Enter && m_memo->hasFocus()) {
        m_model.MemoEntered();
        m_ok->setFocus();
        return true;
    }
    if (key == core::PromptKey::Enter || key == core::PromptKey::F2) {
        Run(&OtherInOutModel::Ok);
        return true;
    }
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        Run(&OtherInOutModel::Cancel);
        return true;
    }
    return false;
}

bool TFrmTouchOtherInOut::eventFilter(QObject *watched, QEvent *event)
{
    // a touch on the amount opens the pad
    if (watched == m_money && event->type() == QEvent::MouseButtonRelease) {
        // The release is consumed, so the edit doesn't handle it as well.
        Run(&OtherInOutModel::OrderMoney);
        return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

// Returns true only when the model closed the dialog with Ok; the entered data stays in the
// caller's model.
bool RunOtherInOutDialog(OtherInOutModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmTouchOtherInOut dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace checkout
