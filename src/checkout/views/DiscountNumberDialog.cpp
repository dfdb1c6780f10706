/*
 * Asks for a discount either as money or as a rate and gives back the number with its kind. The
 * model holds the mode, the unit and the text to start from; ShowMode copies these to the widgets
 * when the window appears and after each switch of mode. Typed text goes to the model only on OK,
 * and the window closes only if the model accepts it. The caller's variables are written after
 * that.
 */
#include "checkout/views/DiscountNumberDialog.h"

#include "ui/TouchKeyboard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Looks at a single character and not at the whole text, so "1-2" gets through here just as "-5"
// or "9.5" does.
bool DiscountChar(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-';
}

// Qt releases a button before it signals the click, so the pressed look has to be set again after
// each click. ShowMode does this for both panels, which also lifts the one no longer chosen.
void Highlight(QPushButton *panel, bool on)
{
    panel->setDown(on);
    panel->setStyleSheet(on ? "background-color: yellow; border-style: inset;" : "");
}

} // namespace

TFrmDiscountNumberInput::TFrmDiscountNumberInput(DiscountNumberDialogModel &model,
                                                 const ui::DialogContext &context,
                                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_keypadGuard(context.Clock(), DiscountNumberDialogModel::kPadDelayMs)
    , m_money(new QPushButton(ui::Q(DiscountNumberDialogModel::kMoneyMode), this))
    , m_rate(new QPushButton(ui::Q(DiscountNumberDialogModel::kRateMode), this))
    , m_edit(new QLineEdit(this))
    , m_unit(new QLabel(this))
{
    setObjectName("FrmDiscountNumberInput");
    setWindowTitle(ui::Q(DiscountNumberDialogModel::kCaption));
    // Changing a window flag hides a window that is already visible, so this belongs in the
    // constructor, before the dialog is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_money->setObjectName("pnlMoney");
    m_rate->setObjectName("pnlRate");
    m_edit->setObjectName("edtStr");
    m_unit->setObjectName("lblUnit");
    // Without this a click on a panel would take the focus away from the edit.
    for (QPushButton *panel : {m_money, m_rate})
        panel->setFocusPolicy(Qt::NoFocus);
    QFont big = m_edit->font();
    big.setPointSize(FontSize(16));
    m_edit->setFont(big);
    ui::InstallCharFilter(m_edit, &DiscountChar);
    m_edit->setText(ui::Q(m_model.EditText()));

    std::vector<ui::KeypadKey> keys =
        ui::DigitKeys({{ui::KeypadKey::Kind::Char, ".", QChar('.')},
                       {ui::KeypadKey::Kind::Back, "Backspace", QChar()},
                       {ui::KeypadKey::Kind::Cancel, ui::Q(m_model.CancelCaption()), QChar()},
                       {ui::KeypadKey::Kind::Ok, ui::Q(m_model.OkCaption()), QChar()},
                       {ui::KeypadKey::Kind::Char, "-", QChar('-')}});
    m_keypad = new ui::TouchKeypad(m_edit, keys, 3, m_keypadGuard, this);
    // Handles just the two command keys that end the dialog; other kinds are ignored here.
    m_keypad->onCommand = [this](ui::KeypadKey::Kind kind) {
        if (kind == ui::KeypadKey::Kind::Ok)
            PressOk();
        else if (kind == ui::KeypadKey::Kind::Cancel)
            reject();
    };
    connect(m_money, &QPushButton::clicked, this, [this] {
        m_model.ChooseMoney();
        ShowMode();
    });
    connect(m_rate, &QPushButton::clicked, this, [this] {
        m_model.ChooseRate();
        ShowMode();
    });

    auto *layout = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    panels->addWidget(m_money);
    panels->addWidget(m_rate);
    layout->addLayout(panels);
    auto *row = new QHBoxLayout;
    row->addWidget(m_edit);
    row->addWidget(m_unit);
    layout->addLayout(row);
    layout->addWidget(m_keypad);
    InstallKeyRouting();
}

// A separate list that repeats the extra keys of the constructor in the same order: ".",
// "Backspace", cancel, OK, "-". A key added or moved there has to be changed here too.
std::vector<QString> TFrmDiscountNumberInput::KeypadCaptions() const
{
    return {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace",
            ui::Q(m_model.CancelCaption()), ui::Q(m_model.OkCaption()), "-"};
}

void TFrmDiscountNumberInput::ShowMode()
{
    Highlight(m_money, !m_model.RateMode());
    Highlight(m_rate, m_model.RateMode());
    m_unit->setText(ui::Q(m_model.Unit()));
    // The text comes from the model, so a switch of mode replaces what was typed in the edit. It
    // is then selected, and the first new digit overwrites it.
    m_edit->setText(ui::Q(m_model.EditText()));
    m_edit->setFocus();
    m_edit->selectAll();
}

void TFrmDiscountNumberInput::OnShown()
{
    m_keypadGuard.Start();
    m_keypad->Refresh();
    // The model is shown before ShowMode, which reads the mode, unit and text from it.
    m_model.Show();
    ShowMode();
}

void TFrmDiscountNumberInput::OnTick()
{
    m_keypad->Refresh();
}

void TFrmDiscountNumberInput::PressOk()
{
    if (m_model.Ok(ui::S(m_edit->text()))) {
        accept();
        return;
    }
    // After a refusal the text stays but is selected, so it can be corrected or typed over at
    // once.
    m_edit->setFocus();
    m_edit->selectAll();
}

bool TFrmDiscountNumberInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Enter) {
        PressOk();
        return true;
    }
    if (key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

bool InputDiscountNumber(double &value,
                         bool &isRate,
                         const std::string &defaultType,
                         bool shortcuts,
                         core::IPrompt &prompt,
                         const ui::DialogContext &context,
                         QWidget *parent)
{
    // The model is declared before the dialog, which keeps a reference to it and is therefore
    // destroyed first. value also serves as input, and defaultType is handed on for the model to
    // interpret.
    DiscountNumberDialogModel model(value, defaultType, shortcuts, prompt);
    TFrmDiscountNumberInput dialog(model, context, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both results are assigned only after an accepted OK; on cancel the function returns before
    // this point.
    value = model.Value();
    isRate = model.IsRate();
    return true;
}

} // namespace checkout
