/*
 * Shows the electronic-card dialogs over a model that holds the chosen kind, the prompt, the text
 * and the outcome. Panel clicks, keypad clicks and forwarded key presses become model calls, and
 * after each one Refresh copies the model's state back to the widgets and closes the dialog once
 * there is an outcome. The base class builds the widgets and handles the keys, while the two
 * subclasses supply the panel list and place the panels.
 */
#include "cards/online/OnlineCardViews.h"

#include "cards/dialogs/DialogKeys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

constexpr int kOnlineKeyW = 96;
constexpr int kOnlineKeyH = 64;

QString QOnline(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// Refresh is left to the subclass constructors: it calls PlacePanel, which is still pure virtual
// while this constructor runs.
TOnlineCardView::TOnlineCardView(OnlineCardInputBase &model, const std::vector<PanelDef> &panels,
                                 const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(model)
    , m_defs(panels)
    , m_tips(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    setWindowTitle(QOnline(onlinetexts::kCaption));
    setFixedSize(400, 430);
    for (const PanelDef &def : m_defs) {
        auto *panel = new QPushButton(this);
        panel->setObjectName(def.Name);
        // With no focus and no auto-default, a click leaves the focus in the field and Enter does
        // not press a button.
        panel->setFocusPolicy(Qt::NoFocus);
        panel->setAutoDefault(false);
        panel->setFixedSize(82, 44);
        const OnlineCardKind kind = def.Kind;
        connect(panel, &QPushButton::clicked, this, [this, kind] {
            m_model.SelectKind(kind);
            m_edit->setFocus();
            Refresh();
        });
        m_panels.push_back(panel);
    }
    m_tips->setObjectName("lblTips");
    m_tips->setGeometry(8, 60, width() - 16, 24);
    m_edit->setObjectName("edtInput");
    m_edit->setGeometry(8, 88, width() - 16, 36);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Read-only because the text belongs to the model: a typed character goes to KeyPress and
    // comes back through Refresh.
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);

    auto *pad = new QWidget(this);
    pad->setObjectName("tchKey1");
    pad->setGeometry(8, 136, kOnlineKeyW * 4, kOnlineKeyH * 4);
    // `rows` is the height in key units: "确定" starts at row 0 and is 2 * 64 = 128 high, so "取消"
    // below it starts at row 2.
    auto addKey = [&](const char *caption, int column, int row, int rows) {
        auto *key = new QPushButton(QOnline(caption), pad);
        key->setGeometry(column * kOnlineKeyW, row * kOnlineKeyH, kOnlineKeyW, rows * kOnlineKeyH);
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [this, key] {
            // The caption is also the command, so it must stay one of the texts TouchKey accepts.
            m_model.TouchKey(key->text().toStdString());
            m_edit->setFocus();
            Refresh();
        });
        m_keys.push_back(key);
    };
    const char *const digits[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            addKey(digits[r][c], c, r, 1);
    addKey("0", 0, 3, 1);
    addKey("退格", 1, 3, 1);
    addKey("清除", 2, 3, 1);
    addKey("确定", 3, 0, 2);
    addKey("取消", 3, 2, 2);
    InstallKeyRouting();
}

// m_defs and m_panels run in parallel, so an index into one fits the other. The result is null for
// a kind the dialog lacks, such as CardNo in the plain one.
QPushButton *TOnlineCardView::PanelOf(OnlineCardKind kind) const
{
    for (std::size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Kind == kind)
            return m_panels[i];
    return nullptr;
}

QPushButton *TOnlineCardView::Key(const QString &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == caption)
            return key;
    return nullptr;
}

void TOnlineCardView::Refresh()
{
    for (std::size_t i = 0; i < m_defs.size(); ++i) {
        QPushButton *panel = m_panels[i];
        PlacePanel(m_defs[i].Kind, *panel);
        panel->setStyleSheet(m_model.Kind() == m_defs[i].Kind ? "background: yellow; border: 2px inset gray;" : "");
    }
    m_tips->setText(QOnline(m_model.Prompt()));
    m_edit->setText(QOnline(m_model.Edit()));
    // setText drops any selection, so a refused text has to be selected again after it.
    if (m_model.EditSelected())
        m_edit->selectAll();
    if (m_model.State() == OnlineCardInputBase::Outcome::Ok)
        accept();
    else if (m_model.State() == OnlineCardInputBase::Outcome::Cancelled)
        reject();
}

// The panels' function keys are tried before the fixed keys, so F3 chooses the QR code in the
// plain dialog but the phone in the member-centre one.
void TOnlineCardView::Forward(const QKeyEvent &event)
{
    bool handled = false;
    for (const PanelDef &def : m_defs)
        if (event.key() == def.FunctionKey) {
            m_model.SelectKind(def.Kind);
            handled = true;
        }
    if (!handled) {
        switch (event.key()) {
        case Qt::Key_F2:
            m_model.Ok();
            break;
        case Qt::Key_F12:
        case Qt::Key_Escape:
            m_model.Cancel();
            break;
        default:
            // A code of 0 stands for a key without a character, which the model is not told about.
            if (const int code = DialogCharCode(event))
                m_model.KeyPress(code);
            break;
        }
    }
    Refresh();
}

bool TOnlineCardView::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Other)
        return false;
    Forward(event);
    return true;
}

void TOnlineCardView::OnShown()
{
    m_edit->setFocus();
    Refresh();
}

// Takes a key press on the field before QLineEdit sees it. Returning true ends its handling there,
// so Esc becomes the model's Cancel and does not reach QDialog's own closing.
bool TOnlineCardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        Forward(*static_cast<QKeyEvent *>(event));
        return true;
    }
    return TouchDialog::eventFilter(watched, event);
}

// m_online refers to the same model as the base class but gives access to Caption, which the base
// type lacks. Refresh may run only once it is set.
TFrmOnlineCard::TFrmOnlineCard(OnlineCardModel &model, const ui::DialogContext &context, QWidget *parent)
    : TOnlineCardView(model,
                      {{OnlineCardKind::QrCode, "pnlQCode", Qt::Key_F3}, {OnlineCardKind::Phone, "pnlPhone", Qt::Key_F4}},
                      context, parent)
    , m_online(model)
{
    setObjectName("FrmOnlineCard");
    Refresh();
}

void TFrmOnlineCard::PlacePanel(OnlineCardKind kind, QPushButton &panel)
{
    panel.setText(QOnline(m_online.Caption(kind)));
    // The second panel starts at 8 + 82 + 8 = 98: margin, panel width and gap.
    panel.move(kind == OnlineCardKind::QrCode ? 8 : 98, 8);
}

TFrmCrmOnlineCard::TFrmCrmOnlineCard(CrmOnlineCardModel &model, const ui::DialogContext &context, QWidget *parent)
    : TOnlineCardView(model,
                      {{OnlineCardKind::CardNo, "pnlCard", Qt::Key_F5},
                       {OnlineCardKind::Phone, "pnlPhone", Qt::Key_F3},
                       {OnlineCardKind::QrCode, "pnlQCode", Qt::Key_F4}},
                      context, parent)
    , m_crm(model)
{
    setObjectName("FrmCrmOnlineCard");
    Refresh();
}

void TFrmCrmOnlineCard::PlacePanel(OnlineCardKind kind, QPushButton &panel)
{
    // Place and visibility come from the model here, so a hidden panel keeps its button and its
    // index in m_panels.
    const OnlineCardPanel &state = m_crm.Panel(kind);
    panel.setText(QOnline(m_crm.Caption(kind)));
    panel.setVisible(state.Visible);
    panel.move(state.Left, 8);
}

// The result of exec is not used: the outcome stays in the model, which outlives the dialog.
void RunOnlineCardDialog(OnlineCardModel &model, const ui::DialogContext &context)
{
    TFrmOnlineCard dialog(model, context);
    dialog.exec();
}

void RunCrmOnlineCardDialog(CrmOnlineCardModel &model, const ui::DialogContext &context)
{
    TFrmCrmOnlineCard dialog(model, context);
    dialog.exec();
}

} // namespace cards
