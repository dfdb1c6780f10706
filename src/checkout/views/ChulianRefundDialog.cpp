/*
 * Collects the four numbers of a terminal transaction and passes them to the refund model, which
 * answers whether the window may close. The OK button, the keypad's OK key, and Enter or "=+" in
 * the return number all end in Ok. The runner then turns the dialog's result and the model's state
 * into one outcome. The keypad is not tied to one field: it asks FocusedEdit where to type.
 */
#include "checkout/views/ChulianRefundDialog.h"

#include "ui/TouchKeyboard.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace checkout {

namespace {

//! The main keyboard's "=+" key, with or without Shift (the number pad's "+" is another key).
bool IsOkAliasKey(const QKeyEvent &event)
{
    // On a US layout this key gives Key_Equal alone and Key_Plus with Shift, so both codes are
    // tested. The number pad's "+" can give Key_Plus as well and is told apart only by the keypad
    // modifier.
    return (event.key() == Qt::Key_Equal || event.key() == Qt::Key_Plus)
           && !event.modifiers().testFlag(Qt::KeypadModifier);
}

} // namespace

TFrmChulianInput::TFrmChulianInput(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_keypadGuard(context.Clock(), 200)
    , m_model(model)
    , m_billNo(new QLineEdit(this))
    , m_orderNo(new QLineEdit(this))
    , m_linkNo(new QLineEdit(this))
    , m_returnNo(new QLineEdit(this))
    , m_ok(new QPushButton(ui::Q(ChulianRefundInputModel::kOkCaption), this))
    , m_cancel(new QPushButton(ui::Q(ChulianRefundInputModel::kCancelCaption), this))
    , m_keypad(nullptr)
{
    setObjectName("TFrmChulianInput");
    setWindowTitle(ui::Q(ChulianRefundInputModel::kCaption));
    m_billNo->setObjectName("edtBillNo");
    m_orderNo->setObjectName("edtOrderNo");
    m_linkNo->setObjectName("edtLinkNo");
    m_returnNo->setObjectName("edtReturnNo");
    // The pattern also matches an empty text, so the field can be cleared again. It keeps "=" and
    // "+" out of the number.
    m_returnNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z]*"), m_returnNo));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(ui::Q(ChulianRefundInputModel::kBillNoLabel), m_billNo);
    form->addRow(ui::Q(ChulianRefundInputModel::kOrderNoLabel), m_orderNo);
    form->addRow(ui::Q(ChulianRefundInputModel::kLinkNoLabel), m_linkNo);
    form->addRow(ui::Q(ChulianRefundInputModel::kReturnNoLabel), m_returnNo);
    layout->addLayout(form);
    const std::vector<ui::KeypadKey> padKeys =
        ui::DigitKeys({{ui::KeypadKey::Kind::Double, "00", QChar()},
                       {ui::KeypadKey::Kind::Back, "Backspace", QChar()},
                       {ui::KeypadKey::Kind::Ok, ui::Q(ChulianRefundInputModel::kOkCaption), QChar()},
                       {ui::KeypadKey::Kind::Cancel, ui::Q(ChulianRefundInputModel::kCancelCaption), QChar()}});
    m_keypad = new ui::TouchKeypad(m_billNo, padKeys, 3, m_keypadGuard, this);
    m_keypad->SetCaretToEnd(true);
    // m_billNo is only the target the pad is built with; this callback lets it follow the focus
    // from field to field.
    m_keypad->targetOf = [this] { return FocusedEdit(); };
    m_keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        switch (kind) {
        case ui::KeypadKey::Kind::Ok:
            Ok();
            break;
        case ui::KeypadKey::Kind::Cancel:
            reject();
            break;
        case ui::KeypadKey::Kind::Double:
            // typed as two keys, so the edit's own filter sees them
            for (int i = 0; i < 2; ++i)
                ui::PostKeyTo(FocusedEdit(), Qt::Key_0, "0", true);
            break;
        default:
            break;
        }
    };
    layout->addWidget(m_keypad);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    // The model is shown first and only then asked whether it needs the return number. If not, the
    // disabled edit is also passed over by FocusedEdit.
    m_model.Show();
    m_returnNo->setEnabled(m_model.NeedReturnNo());
    connect(m_returnNo, &QLineEdit::returnPressed, this, [this] { Ok(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    InstallKeyRouting();
}

TFrmChulianInput::~TFrmChulianInput() = default;

void TFrmChulianInput::OnShown()
{
    // Started here and not in the constructor, so the guard's 200 ms do not run out while the
    // window is still being built.
    m_keypadGuard.Start();
    m_keypad->Refresh();
    m_billNo->setFocus();
}

void TFrmChulianInput::OnTick()
{
    m_keypad->Refresh();
}

QLineEdit *TFrmChulianInput::FocusedEdit() const
{
    // focusWidget gives the dialog's own focus child, even while the window is inactive. With the
    // focus in m_orderNo the pad types there; with the focus on a button no edit matches and
    // m_billNo is used.
    QWidget *focused = focusWidget();
    for (QLineEdit *edit : {m_linkNo, m_orderNo, m_returnNo, m_billNo})
        if (edit == focused && edit->isEnabled())
            return edit;
    return m_billNo;
}

void TFrmChulianInput::Ok()
{
    // All four arguments are plain strings, so the compiler would not notice two of them swapped:
    // reference, batch, voucher, return number.
    switch (m_model.Ok(ui::S(m_billNo->text()), ui::S(m_orderNo->text()), ui::S(m_linkNo->text()),
                       ui::S(m_returnNo->text()))) {
    case ChulianRefundInputModel::Closed::Ok:
        accept();
        break;
    case ChulianRefundInputModel::Closed::Cancel:
    case ChulianRefundInputModel::Closed::Unknown:
        reject();
        break;
    case ChulianRefundInputModel::Closed::Open:
        break;
    }
}

bool TFrmChulianInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_returnNo && event->type() == QEvent::KeyPress
        && IsOkAliasKey(static_cast<const QKeyEvent &>(*event))) {
        Ok();
        return true;
    }
    return ui::TouchDialog::eventFilter(watched, event);
}

bool TFrmChulianInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

services::TPeerOutcome
RunChulianRefundDialog(ChulianRefundInputModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmChulianInput dialog(model, context, parent);
    if (dialog.exec() == QDialog::Accepted)
        return services::TPeerOutcome::Done({});
    // A rejected dialog stands for a cancel as well as for an unproved answer, since Ok rejects on
    // both. Only the model's state separates them, and an unknown result must not be reported as
    // refused, because the terminal may have refunded.
    return model.State() == ChulianRefundInputModel::Closed::Unknown ? services::TPeerOutcome::Unknown("")
                                                                       : services::TPeerOutcome::Refused("");
}

} // namespace checkout
