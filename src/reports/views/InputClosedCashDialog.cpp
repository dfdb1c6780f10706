/*
 * Shows the counted-cash form and passes taps, key presses and edits to an InputClosedCashModel,
 * which keeps the texts, the focused box and the outcome. Most handlers change the model and then
 * call Reload, which copies the texts and the focus back into the widgets and closes the dialog
 * once the model has an outcome. Typed text goes the other way, straight from the edit box into
 * the model with no Reload. The keypad starts disabled and follows the model's answer on each
 * tick. The dialog keeps only a reference to the model, so the model must outlive it.
 */
#include "reports/views/InputClosedCashDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

using Box = InputClosedCashModel::Box;

namespace {

constexpr int kKeySize = 70;

//! Where each key sits in the keypad: row, column, rows spanned.
struct KeyPlace
{
    ClosedCashKey Key;
    int Row;
    int Column;
    int Rows;
};

// A grid of four by four cells. Ok starts at row 1, column 3 and spans two rows, so the cell at
// row 2, column 3 has no entry of its own. Each key value also serves as an index into m_keys, so
// OnTick relies on every key having an entry here.
const KeyPlace kPlaces[] = {
    {ClosedCashKey::Key7, 0, 0, 1},      {ClosedCashKey::Key8, 0, 1, 1},
    {ClosedCashKey::Key9, 0, 2, 1},      {ClosedCashKey::Minus, 0, 3, 1},
    {ClosedCashKey::Key4, 1, 0, 1},      {ClosedCashKey::Key5, 1, 1, 1},
    {ClosedCashKey::Key6, 1, 2, 1},      {ClosedCashKey::Ok, 1, 3, 2},
    {ClosedCashKey::Key1, 2, 0, 1},      {ClosedCashKey::Key2, 2, 1, 1},
    {ClosedCashKey::Key3, 2, 2, 1},      {ClosedCashKey::Key0, 3, 0, 1},
    {ClosedCashKey::Point, 3, 1, 1},     {ClosedCashKey::Backspace, 3, 2, 1},
    {ClosedCashKey::Cancel, 3, 3, 1},
};

} // namespace

TFrmInputClosedCash::TFrmInputClosedCash(const ui::DialogContext &context,
                                         InputClosedCashModel &model,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_cash(new QLineEdit(this))
    , m_bank(new QLineEdit(this))
    , m_memo(new QLineEdit(this))
    , m_keys(kClosedCashKeyCount, nullptr)
{
    setWindowTitle(ui::Q(kInputClosedCashCaption));
    setObjectName("TFrmInputClosedCash");
    auto *layout = new QVBoxLayout(this);

    // The outer lambda runs only inside the constructor and may capture by reference. The
    // connected handlers run later, so they take the box by value.
    auto addAmount = [&](const char *label, QLineEdit *edit, const char *name, Box box) {
        layout->addWidget(new QLabel(ui::Q(label), this));
        auto *row = new QHBoxLayout;
        edit->setObjectName(name);
        edit->installEventFilter(this);
        // textEdited is emitted for the user's edits but not for setText, so Reload can write into
        // the box without feeding the text back into the model.
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this, box](const QString &text) { m_model.SetText(box, ui::S(text)); });
        row->addWidget(edit, 1);
        auto *clear = new QPushButton("X", this);
        clear->setObjectName(QString(name) + "Clear");
        clear->setToolTip(ui::Q("清除数值"));
        // A tap on a button without focus leaves the cursor in the current box, so the model's
        // focused box stays the one the cashier was filling.
        clear->setFocusPolicy(Qt::NoFocus);
        QObject::connect(clear, &QPushButton::clicked, this, [this, box] {
            m_model.clearBox(box);
            Reload();
        });
        row->addWidget(clear);
        layout->addLayout(row);
    };
    addAmount("请输入【现金】实收金额", m_cash, "bedtItemPrice", Box::Cash);
    addAmount("请输入【银行卡】实收金额", m_bank, "bedtBank", Box::Bank);

    layout->addWidget(new QLabel(ui::Q("请输入【备注】"), this));
    auto *memoRow = new QHBoxLayout;
    m_memo->setObjectName("edtMemo");
    m_memo->setMaxLength(kClosedCashMemoLength);
    m_memo->installEventFilter(this);
    QObject::connect(m_memo, &QLineEdit::textEdited, this,
                     [this](const QString &text) { m_model.SetText(Box::Memo, ui::S(text)); });
    memoRow->addWidget(m_memo, 1);
    auto *more = new QPushButton("...", this);
    more->setObjectName("btnString");
    more->setFocusPolicy(Qt::NoFocus);
    QObject::connect(more, &QPushButton::clicked, this, [this] {
        m_model.editMemo();
        Reload();
    });
    memoRow->addWidget(more);
    layout->addLayout(memoRow);

    auto *pad = new QGridLayout;
    pad->setSpacing(2);
    for (const KeyPlace &place : kPlaces) {
        auto *button = new QPushButton(ui::Q(ClosedCashKeyText(place.Key)), this);
        button->setObjectName(QString("TouchKey%1").arg(static_cast<int>(place.Key)));
        button->setFocusPolicy(Qt::NoFocus);
        // A key over two rows also covers the 2-pixel gap between them: Ok is 70 * 2 + 2 = 142
        // pixels high.
        button->setFixedSize(kKeySize, kKeySize * place.Rows + (place.Rows - 1) * 2);
        button->setEnabled(false);
        const ClosedCashKey key = place.Key;
        QObject::connect(button, &QPushButton::clicked, this, [this, key] {
            m_model.pressKey(key);
            Reload();
        });
        pad->addWidget(button, place.Row, place.Column, place.Rows, 1);
        m_keys[static_cast<std::size_t>(place.Key)] = button;
    }
    layout->addLayout(pad);
    InstallKeyRouting();
}

QLineEdit *TFrmInputClosedCash::Edit(Box box) const
{
    return box == Box::Cash ? m_cash : box == Box::Bank ? m_bank : m_memo;
}

// Runs after each change made through the model. The outcome is tested last, so accept or reject
// ends the modal run with the boxes already up to date.
void TFrmInputClosedCash::Reload()
{
    for (Box box : {Box::Cash, Box::Bank, Box::Memo}) {
        const QString text = ui::Q(m_model.Text(box));
        // setText moves the cursor to the end and drops the undo history, so a box whose text
        // already matches is left alone.
        if (Edit(box)->text() != text)
            Edit(box)->setText(text);
    }
    Edit(m_model.Focus())->setFocus();
    if (m_model.Result() == InputClosedCashModel::Outcome::Ok)
        accept();
    else if (m_model.Result() == InputClosedCashModel::Outcome::Cancelled)
        reject();
}

// The model decides whether the entry is accepted. While its result is neither Ok nor Cancelled,
// Reload leaves the dialog open.
void TFrmInputClosedCash::Ok()
{
    m_model.ok();
    Reload();
}

void TFrmInputClosedCash::OnShown()
{
    m_model.show();
    Reload();
}

void TFrmInputClosedCash::OnTick()
{
    const bool enabled = m_model.KeypadEnabled();
    for (QPushButton *key : m_keys)
        key->setEnabled(enabled);
}

bool TFrmInputClosedCash::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    // F8 is read from the raw event, while Enter comes as the routed prompt key. Returning true
    // marks the key as handled.
    if (event.key() == Qt::Key_F8 || key == core::PromptKey::Enter) {
        Ok();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        m_model.cancel();
        Reload();
        return true;
    }
    return false;
}

bool TFrmInputClosedCash::eventFilter(QObject *watched, QEvent *event)
{
    // Records which box the cashier moved to, so that the model's focus matches the screen. The
    // event is not consumed here.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_cash)
            m_model.SetFocus(Box::Cash);
        else if (watched == m_bank)
            m_model.SetFocus(Box::Bank);
        else if (watched == m_memo)
            m_model.SetFocus(Box::Memo);
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent &>(*event).key() == Qt::Key_F8) {
        Ok(); // F8 is OK wherever the focus is
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == m_cash || watched == m_bank)) {
        const auto &press = static_cast<const QKeyEvent &>(*event);
        const QString text = press.text();
        // Backspace and Tab carry a control character as their text, so they are let through by
        // key code before the character test. A key without text passes as well. The memo box is
        // not filtered.
        const bool editing = press.key() == Qt::Key_Backspace || press.key() == Qt::Key_Left ||
                             press.key() == Qt::Key_Right || press.key() == Qt::Key_Tab;
        if (!editing && !text.isEmpty() && !InputClosedCashModel::AcceptsAmountKey(text.at(0).unicode()))
            return true; // dropped: the box takes only digits, ".", "-"
    }
    return ui::TouchDialog::eventFilter(watched, event);
}

bool ShowInputClosedCash(const ui::DialogContext &context,
                         core::IPrompt &prompt,
                         model::TShiftTable &shift,
                         double expected,
                         QWidget *parent)
{
    // Declared before the dialog, so it is destroyed after the dialog that refers to it.
    InputClosedCashModel model(prompt, context.Clock(), shift, expected);
    TFrmInputClosedCash dialog(context, model, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace reports
