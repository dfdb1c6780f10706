/*
 * Puts the price entry on screen as a thin skin over ChangePriceModel: taps, typed text and keys
 * go to the model, and Refresh then copies the model's state back into the widgets. Refresh is
 * also where the dialog ends, because it turns the model's outcome into accept or reject. The
 * constructor fills the widgets once, but the model gets its scheduler and change callback in
 * OnShown, and the destructor takes them away again. The m_refreshing flag keeps the selection
 * changes made by Refresh from being read back as the cashier's.
 */
#include "sale/views/TFrmChangePrice.h"

#include "ui/QtScheduler.h"
#include "ui/TouchKeyboard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale {

namespace {

QString PanelStyle(bool active)
{
    return active ? "QPushButton { background: yellow; border: 2px inset gray; }"
                  : "QPushButton { border: 2px outset gray; }";
}

} // namespace

TFrmChangePrice::TFrmChangePrice(ChangePriceModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_tips(new QLabel(this))
    , m_value(new QLineEdit(this))
    , m_unit(new QLabel(this))
    , m_keypad(new QWidget(this))
{
    setObjectName("FrmChangePrice");
    setWindowTitle(ui::Q(changeprice::kCaption));

    auto *panels = new QHBoxLayout;
    const std::array<TPricePanel, 3> looks = m_model.Panels();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        auto *panel = new QPushButton(ui::Q(looks[i].Caption), this);
        panel->setObjectName(ui::Q(looks[i].Name));
        // An auto-default button in a QDialog can be clicked by Enter; with that off, Enter is
        // left to OnDialogKey. NoFocus keeps a tap from taking the cursor out of the value box.
        panel->setAutoDefault(false);
        panel->setFocusPolicy(Qt::NoFocus);
        panel->setMinimumHeight(48);
        // The panel's position is its mode number, so the order of Panels() has to match the order
        // of PriceEntryMode.
        const auto mode = static_cast<PriceEntryMode>(i);
        connect(panel, &QPushButton::clicked, this, [this, mode] {
            m_model.ChooseMode(mode);
            Refresh();
            m_value->setFocus();
        });
        panels->addWidget(panel);
        m_panels[i] = panel;
    }

    m_tips->setObjectName("lblTips");
    m_value->setObjectName("edtValue");
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setAttribute(Qt::WA_InputMethodEnabled, false);
    QFont big = m_value->font();
    big.setPointSize(FontSize(20));
    big.setBold(true);
    m_value->setFont(big);
    m_value->setMinimumHeight(44);
    ui::InstallCharFilter(m_value, [](char32_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
    // textEdited fires for the user's edits and not for setText, so the text written by Refresh
    // does not come back to the model.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetText(ui::S(text)); });
    // The model's Selected means the whole text is marked: with 12.50 in the box, marking 12
    // reports false and marking all five characters reports true. An empty box reports false.
    connect(m_value, &QLineEdit::selectionChanged, this, [this] {
        if (!m_refreshing)
            m_model.SetSelected(m_value->hasSelectedText() && m_value->selectedText() == m_value->text());
    });
    m_unit->setObjectName("lblUnit");
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_value, 1);
    valueRow->addWidget(m_unit);

    m_keypad->setObjectName("TouchKey");
    // The pad has no layout. Its keys are placed by the geometry Refresh takes from the model, so
    // its own size must be fixed here.
    m_keypad->setFixedSize(changeprice::kKeypadSize, changeprice::kKeypadSize);
    for (int i = 0; i < changeprice::kKeyCount; ++i) {
        auto *key = new QPushButton(m_keypad);
        key->setObjectName(QString("key_%1").arg(i));
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [this, i] {
            m_model.TapKey(i);
            Refresh();
        });
        m_keys[static_cast<std::size_t>(i)] = key;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(panels);
    layout->addWidget(m_tips);
    layout->addLayout(valueRow);
    layout->addWidget(m_keypad, 0, Qt::AlignHCenter);
    InstallKeyRouting();
    // Refresh touches the panels, labels and keys alike, so it can run only after all of them
    // exist.
    Refresh();
}

TFrmChangePrice::~TFrmChangePrice()
{
    // The model may outlive the view: it must neither call back nor use the view's timers.
    m_model.SetChanged({});
    // An own scheduler is a member and is destroyed after this body, so the timers given to Show
    // still exist here.
    m_model.Hide();
}

void TFrmChangePrice::Refresh()
{
    m_refreshing = true;
    const std::array<TPricePanel, 3> panels = m_model.Panels();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        m_panels[i]->setText(ui::Q(panels[i].Caption));
        m_panels[i]->setVisible(panels[i].Visible);
        m_panels[i]->setStyleSheet(PanelStyle(panels[i].Active));
    }
    m_tips->setText(ui::Q(m_model.Tips()));
    m_tips->setStyleSheet(m_model.TipsRed() ? "color: red;" : "");
    const QString text = ui::Q(m_model.Text());
    // Writing equal text again would needlessly reset the cursor and the selection.
    if (m_value->text() != text)
        m_value->setText(text);
    if (m_model.Selected())
        m_value->selectAll();
    else
        m_value->end(false);
    m_unit->setText(ui::Q(m_model.UnitLabel()));
    const auto keys = m_model.Keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QPushButton *button = m_keys[i];
        button->setText(ui::Q(keys[i].Caption));
        button->setGeometry(keys[i].X, keys[i].Y, keys[i].Width, keys[i].Height);
        button->setVisible(keys[i].Visible);
    }
    m_keypad->setEnabled(m_model.KeysEnabled());
    m_refreshing = false;
    // Checked last, after the flag is cleared and the widgets are up to date. An outcome that is
    // neither of the two leaves the dialog open.
    if (m_model.State() == ChangePriceModel::Outcome::Ok)
        accept();
    else if (m_model.State() == ChangePriceModel::Outcome::Cancelled)
        reject();
}

bool TFrmChangePrice::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Enter does not close by itself: if the outcome is still undecided after Ok(), Refresh keeps
    // the dialog open and shows what the model now holds.
    switch (key) {
    case core::PromptKey::Enter:
        m_model.Ok();
        break;
    case core::PromptKey::Escape:
    case core::PromptKey::F12:
        m_model.Cancel();
        break;
    default:
        return false;
    }
    Refresh();
    return true;
}

bool TFrmChangePrice::eventFilter(QObject *watched, QEvent *event)
{
    // The mode keys reach no control: F5 to F7 choose the mode even with its panel hidden.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        if (key == Qt::Key_F5 || key == Qt::Key_F6 || key == Qt::Key_F7) {
            // The Qt codes of F5, F6 and F7 follow each other, so the difference is the mode
            // number: F6 gives 1, the second panel.
            m_model.ChooseMode(static_cast<PriceEntryMode>(key - Qt::Key_F5));
            Refresh();
            m_value->setFocus();
            return true;
        }
    }
    return TouchDialog::eventFilter(watched, event);
}

void TFrmChangePrice::OnShown()
{
    core::IScheduler *scheduler = Context().scheduler;
    if (!scheduler) {
        // Made once and kept, so showing the dialog again reuses the same scheduler.
        if (!m_ownScheduler)
            m_ownScheduler = std::make_unique<ui::QtScheduler>(this);
        scheduler = m_ownScheduler.get();
    }
    m_model.SetChanged([this] { Refresh(); });
    m_model.Show(*scheduler);
    Refresh();
    m_value->setFocus();
}

void RunChangePriceDialog(ChangePriceModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmChangePrice dialog(model, context, parent);
    // The result of exec is not needed: the outcome stays in the model, which belongs to the
    // caller and outlives the dialog.
    dialog.exec();
}

} // namespace sale
