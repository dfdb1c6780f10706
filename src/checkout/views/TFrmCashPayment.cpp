/*
 * Connects the quick cash model to its window: input goes to the model, and the model's state is
 * copied back into the widgets. Buttons and keys go through Run, which acts, redraws and then
 * closes the dialog if the model has a result. Typing in the amount edit only acts and redraws.
 * Key presses meet the event filter first, which drops those from before the window showed,
 * handles the window's own keys and leaves the rest to the base dialog. The m_showing flag keeps a
 * redraw from being taken for typing.
 */
#include "checkout/views/TFrmCashPayment.h"

#include "checkout/views/ViewTexts.h"
#include "core/Logging.h"
#include "core/prompt/PromptKeys.h"
#include "ui/InputStamps.h"
#include "ui/TouchKeyboard.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Above this screen width the window, its pads and its keys are the larger ones.
constexpr int kWideScreen = 1100;
// Pixels added on a wide screen: the amount edit goes from 260 to 340, the keypad from 300 to 380
// and the window from 700 by 520 to 780 by 600.
constexpr int kGrow = 80;

// One zero-out button together with its key. The shortcut text replaces the caption when
// m_shortcuts is set; qtKey is what OwnKey compares with.
struct ZeroOutRow
{
    QuickCashKey key;
    const char *name;
    const char *caption;
    const char *shortcut;
    int qtKey;
};

// The order here is the order on the pad, three to a row: index 4, 自定义, lands in row 1, column 1.
// F2 is also handled in OnDialogKey, because it has a PromptKey of its own and so does not get as
// far as OwnKey.
constexpr ZeroOutRow kZeroOut[] = {
    {QuickCashKey::ZeroOut1, "btnZeroOut1", "抹零1角", "抹零1角(F1)", Qt::Key_F1},
    {QuickCashKey::ZeroOut2, "btnZeroOut2", "抹零2角", "抹零2角(F2)", Qt::Key_F2},
    {QuickCashKey::ZeroOut3, "btnZeroOut3", "抹零3角", "抹零3角(F3)", Qt::Key_F3},
    {QuickCashKey::ZeroOut4, "btnZeroOut4", "抹零4角", "抹零4角(F4)", Qt::Key_F4},
    {QuickCashKey::ZeroOutCustom, "btnZeroOutCustom", "自定义", "自定义(F5)", Qt::Key_F5},
    {QuickCashKey::ZeroOutClear, "btnZeroOutClear", "清除抹零", "清除抹零(F6)", Qt::Key_F6},
};

// Judges one character on its own, so it can rule out letters but not a malformed number such as
// 1.2.3.
bool IsCashAmountChar(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-';
}

QLabel *Value(const char *name, int size, QWidget *parent)
{
    return AmountLabel(name, size, Qt::AlignRight | Qt::AlignVCenter, parent);
}

void SmallCaption(QPushButton *button, const QString &caption)
{
    button->setText(caption);
    QFont font = button->font();
    font.setPointSize(9);
    button->setFont(font);
}

} // namespace

// Keeps a reference to the model, which must outlive the window. The keypad and the zero-out
// buttons have to exist before the closing ShowState, which already uses the keypad.
TFrmCashPayment::TFrmCashPayment(QuickCashModel &model, bool shortcutsEnabled, const ui::DialogContext &context,
                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_shortcuts(shortcutsEnabled)
    , m_padGuard(context.Clock(), 0)
    , m_lineCount(Value("lblCount", 14, this))
    , m_discount(Value("lblDiscountMoney", 14, this))
    , m_mgrDiscountCaption(new QLabel(ui::Q("抹零："), this))
    , m_mgrDiscount(Value("lblMgrDiscount", 14, this))
    , m_amount(new QLineEdit(this))
    , m_due(Value("lblDue", 24, this))
    , m_paid(Value("lblPaid", 24, this))
    , m_change(Value("lblChange", 24, this))
    , m_tips(new QLabel(this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
    , m_zeroOutPad(new QWidget(this))
{
    setObjectName("FrmCashPayment");
    setWindowTitle(ui::Q(QuickCashModel::kCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const bool wide = Context().ScreenWidth() > kWideScreen;
    const int grow = wide ? kGrow : 0;

    m_amount->setObjectName("edtCash");
    QFont big = m_amount->font();
    big.setPointSize(24);
    m_amount->setFont(big);
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setFixedWidth(260 + grow);
    ui::InstallCharFilter(m_amount, &IsCashAmountChar);
    m_tips->setObjectName("lblTips");
    m_cancel->setObjectName("btnCancel");
    // Without focus on a click the cursor stays in the amount edit, so the cashier can go on
    // typing after touching a button.
    m_cancel->setFocusPolicy(Qt::NoFocus);

    std::vector<ui::KeypadKey> keys = ui::DigitKeys({{ui::KeypadKey::Kind::Char, ".", QChar('.')},
                                                     {ui::KeypadKey::Kind::Clear, ui::Q("清除"), QChar()},
                                                     {ui::KeypadKey::Kind::Ok, ui::Q("确定"), QChar()},
                                                     {ui::KeypadKey::Kind::Cancel, ui::Q("退出"), QChar()}});
    m_keypad = new ui::TouchKeypad(m_amount, keys, 3, m_padGuard, this);
    m_keypad->setFixedSize(300 + grow, 300 + grow);
    // Settle and cancel go through Run because they can end the dialog. Clear only empties the
    // edit, and textChanged then tells the model; the enabled check is needed because clear() also
    // works on a disabled edit.
    m_keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        if (kind == ui::KeypadKey::Kind::Ok)
            Run([this] { m_model.Settle(); });
        else if (kind == ui::KeypadKey::Kind::Cancel)
            Run([this] { m_model.Cancel(); });
        else if (kind == ui::KeypadKey::Kind::Clear && m_amount->isEnabled())
            m_amount->clear();
    };
    const QSize padKey = wide ? QSize(90, 70) : QSize(70, 54);
    for (QPushButton *key : m_keypad->findChildren<QPushButton *>())
        key->setMinimumSize(padKey);
    if (m_shortcuts) {
        // Changes only the text on the button. Later lookups, in ShowState and KeypadCaptions,
        // still ask for the key by its plain caption.
        SmallCaption(m_keypad->Key(ui::Q("确定")), ui::Q("确定(Enter)"));
        SmallCaption(m_keypad->Key(ui::Q("退出")), ui::Q("退出(ESC)"));
    }

    m_zeroOutPad->setObjectName("pnlZeroOut");
    auto *zeroOut = new QGridLayout(m_zeroOutPad);
    zeroOut->setContentsMargins(0, 0, 0, 0);
    const QSize zeroKey = wide ? QSize(120, 70) : QSize(108, 54);
    int index = 0;
    for (const ZeroOutRow &row : kZeroOut) {
        auto *button = new QPushButton(ui::Q(row.caption), m_zeroOutPad);
        button->setObjectName(row.name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(zeroKey);
        if (m_shortcuts)
            SmallCaption(button, ui::Q(row.shortcut));
        const QuickCashKey key = row.key;
        connect(button, &QPushButton::clicked, this, [this, key] { Run([this, key] { m_model.Press(key); }); });
        zeroOut->addWidget(button, index / 3, index % 3);
        m_zeroOut[row.key] = button;
        ++index;
    }
    // Three keys plus 12 pixels: 336 on a narrow screen, and 452 on a wide one with kGrow added.
    m_zeroOutPad->setFixedWidth(3 * zeroKey.width() + 12 + grow);

    // Finish is left out here on purpose: while the model is open it selects the whole amount, so
    // the next digit typed would replace the one before it.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_showing)
            return;
        m_model.AmountChanged(ui::S(text));
        ShowState();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Run([this] { m_model.Cancel(); }); });

    auto *fields = new QGridLayout;
    int r = 0;
    auto field = [&](QLabel *caption, QLabel *value) {
        fields->addWidget(caption, r, 0);
        fields->addWidget(value, r, 1);
        ++r;
    };
    field(new QLabel(ui::Q("数量："), this), m_lineCount);
    field(new QLabel(ui::Q("优惠合计："), this), m_discount);
    field(m_mgrDiscountCaption, m_mgrDiscount);
    // The edit has no caption and spans both columns, so it advances the row itself instead of
    // going through the helper.
    fields->addWidget(m_amount, r++, 0, 1, 2);
    field(new QLabel(ui::Q("应付："), this), m_due);
    field(new QLabel(ui::Q("已付："), this), m_paid);
    field(new QLabel(ui::Q("找零："), this), m_change);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(m_keypad);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tips);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_zeroOutPad);
    bottom->addStretch();
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);

    // without the zero-out keys the window is shorter by the pad
    const bool zeroOutShown = m_model.State().ZeroOutVisible;
    m_zeroOutPad->setVisible(zeroOutShown);
    m_mgrDiscountCaption->setVisible(zeroOutShown);
    m_mgrDiscount->setVisible(zeroOutShown);
    // Two rows of keys plus 12 pixels: 120 on a narrow screen, which makes the window 399 high
    // without the pad instead of 520.
    const int padHeight = 2 * zeroKey.height() + 12;
    resize(700 + grow, 520 + grow - (zeroOutShown ? 0 : padHeight + 1));
    InstallKeyRouting();
    ShowState();
}

std::vector<QString> TFrmCashPayment::KeypadCaptions() const
{
    std::vector<QString> captions;
    for (const char *key : {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "清除", "确定", "退出"})
        captions.push_back(m_keypad->Key(ui::Q(key))->text());
    return captions;
}

void TFrmCashPayment::ShowState()
{
    const QuickCashState &state = m_model.State();
    // While this is set the textChanged handler returns at once. Otherwise the setText below would
    // report the model's own text back as typing and call ShowState again from inside itself. An
    // early return added to this method would have to reset it, or typing would stop reaching the
    // model.
    m_showing = true;
    m_lineCount->setText(ui::Q(state.LineCount));
    m_discount->setText(ui::Q(state.DiscountMoney));
    m_mgrDiscount->setText(ui::Q(state.MgrDiscount));
    // setText moves the cursor to the end and drops the selection, even for equal text. Since this
    // runs after every typed character, an edit in the middle of the amount would lose its place.
    if (m_amount->text() != ui::Q(state.AmountText))
        m_amount->setText(ui::Q(state.AmountText));
    m_due->setText(ui::Q(state.Due));
    m_paid->setText(ui::Q(state.Paid));
    m_change->setText(ui::Q(state.Change));
    m_change->setStyleSheet(state.ChangeIsRed ? "color: red;" : "color: #0066cc;");
    m_tips->setText(ui::Q(state.Tips));
    m_amount->setEnabled(state.AmountEnabled);
    m_cancel->setEnabled(state.CancelEnabled);
    m_keypad->Key(ui::Q("确定"))->setEnabled(state.SettleEnabled);
    m_showing = false;
}

void TFrmCashPayment::OnShown()
{
    m_padGuard.Start();
    m_keys.Shown(ui::LastInputMark());
    m_keypad->Refresh();
    m_amount->setFocus();
    // With the text selected, the first digit typed replaces the amount shown.
    m_amount->selectAll();
}

// The order matters: Finish looks at whether the amount edit is enabled, which is only current
// once ShowState has copied the new state.
void TFrmCashPayment::Run(const std::function<void()> &action)
{
    action();
    ShowState();
    Finish();
}

void TFrmCashPayment::Finish()
{
    switch (m_model.Result()) {
    case QuickCashResult::Ok:
        done(QDialog::Accepted);
        break;
    case QuickCashResult::Cancel:
        done(QDialog::Rejected);
        break;
    // The dialog stays up, so the amount is selected again for a fresh entry, unless the model has
    // disabled the edit.
    case QuickCashResult::Open:
        if (m_amount->isEnabled()) {
            m_amount->setFocus();
            m_amount->selectAll();
        }
        break;
    }
}

bool TFrmCashPayment::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::Enter:
        Run([this] { m_model.Settle(); });
        return true;
    case core::PromptKey::Escape:
    case core::PromptKey::F12:
        Run([this] { m_model.Cancel(); });
        return true;
    case core::PromptKey::F2:
        Run([this] { m_model.Press(QuickCashKey::ZeroOut2); });
        return true;
    default:
        return false;
    }
}

bool TFrmCashPayment::OwnKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Both modifiers must be down; an additional one such as Shift does not prevent the match.
    if (event.key() == Qt::Key_R && mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier)) {
        Run([this] { m_model.Reset(); });
        return true;
    }
    for (const ZeroOutRow &row : kZeroOut)
        if (event.key() == row.qtKey) {
            const QuickCashKey key = row.key;
            Run([this, key] { m_model.Press(key); });
            return true;
        }
    return false;
}

bool TFrmCashPayment::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<QKeyEvent &>(*event);
        // a key pressed before the window showed was meant for the window before it (the coupon's
        // redemption, a message): it goes nowhere, so that its Enter cannot settle the order in
        // cash before the cashier typed the amount; a key pressed since goes where it is meant
        if (!m_keys.Takes(key.key(), key.timestamp(), key.isAutoRepeat())) {
            if (ui::ToPromptKey(key) == core::PromptKey::Enter)
                core::LogInfo("现金结帐窗口刚打开，确认键未生效");
            // Returning true stops the event here, so neither the amount edit nor OnDialogKey sees
            // the key. Only a dropped Enter is logged.
            event->accept();
            return true;
        }
        // Keys with a PromptKey of their own, such as F2 or Enter, skip OwnKey and go on to the
        // base class, so one press is not handled twice.
        if (ui::ToPromptKey(key) == core::PromptKey::Other && OwnKey(key))
            return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

// Lets the model decide about closing the window. It is asked only while it has no result, and if
// it is still open afterwards the event is ignored and the window stays. The base closeEvent is
// not called, so the dialog result is set by hand.
void TFrmCashPayment::closeEvent(QCloseEvent *event)
{
    if (m_model.Result() == QuickCashResult::Open)
        m_model.Close();
    switch (m_model.Result()) {
    case QuickCashResult::Ok:
        setResult(QDialog::Accepted);
        event->accept();
        break;
    case QuickCashResult::Cancel:
        setResult(QDialog::Rejected);
        event->accept();
        break;
    case QuickCashResult::Open:
        event->ignore();
        break;
    }
}

void RunCashPayment(QuickCashModel &model, bool shortcutsEnabled, const ui::DialogContext &context, QWidget *parent)
{
    // Must come before the window is built, because the constructor reads the model's state. The
    // return value of exec is not used; the outcome stays in the model.
    model.Show();
    TFrmCashPayment screen(model, shortcutsEnabled, context, parent);
    screen.exec();
}

} // namespace checkout
