#include "ui/TFrmConfirmDialog.h"

#include "core/prompt/PromptTexts.h"
#include "ui/HelpPictures.h"
#include "ui/KeysAhead.h"
#include "ui/LayoutHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {

namespace texts = core::prompt_texts;

constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 56;
constexpr int kMargin = 6;
constexpr int kDesignFontSize = 11;
//! The tallest a box of a long text grows to: what a till's screen of 768 holds with room to spare.
constexpr int kLongestBox = 700;

QPushButton *MakeButton(const char *name, const char *caption, QWidget *parent)
{
    auto *button = new QPushButton(Q(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

} // namespace

TFrmConfirmDialog::TFrmConfirmDialog(core::ConfirmVariant variant,
                                     const std::string &text,
                                     bool autoClose,
                                     const DialogContext &context,
                                     QWidget *parent)
    : TouchDialog(context,
                  parent,
                  variant != core::ConfirmVariant::OrderConfirm
                      && variant != core::ConfirmVariant::OrderTip)
    , m_model(variant, autoClose, context.Clock())
    , m_behind(QApplication::activeModalWidget())
    , m_tips(new QLabel(Q(texts::kTipsDesign), this))
    , m_ok(MakeButton("btnOK", texts::kOk, this))
    , m_close(MakeButton("btnClose", texts::kClose, this))
{
    setObjectName("FrmConfirmDialog");
    setWindowTitle(Q(texts::kConfirmCaption));
    const core::ConfirmBoxLayout layout = m_model.Layout();
    setFixedSize(layout.width, layout.height);
    setStyleSheet("QDialog { background: #ffffff; border: 1px solid #3a7bd5; }"
                  "QLabel#pnlTips { background: #eef4fb; }");

    m_tips->setObjectName("pnlTips");
    m_tips->setWordWrap(true);
    m_tips->setAlignment(Qt::AlignCenter);
    QFont font = m_tips->font();
    font.setPointSize(FontSize(kDesignFontSize));
    m_tips->setFont(font);
    m_tips->setText(Q(text));

    const bool orderBox = layout.helpVisible;
    const int closeX = layout.width - kMargin - kButtonWidth;
    const int okX = layout.okAtClosePlace ? closeX : closeX - kMargin - kButtonWidth;
    m_ok->move(okX, 0);
    m_close->move(closeX, 0);
    if (orderBox) {
        // The order box: text across the top, the buttons in a row below it.
        m_help = MakeButton("btnHelp", texts::kHelp, this);
        m_help->move(kMargin, 0);
        connect(m_help, &QPushButton::clicked, this, [this] { ShowHelp(); });
        // no picture to show: no help button that would open an empty window
        m_help->setVisible(m_model.Help() == core::HelpPicture::Card ? HasCardHelpPicture(Context().imagesDir)
                                                                      : HasHelpPicture(Context().imagesDir));
        FitText(layout.width, layout.height, layout.width - 2 * kMargin, kButtonHeight + kMargin);
    } else {
        // The message box: text on the left, the buttons on the right.
        const int tipsWidth =
            (layout.okVisible && !layout.okAtClosePlace ? okX : closeX) - 2 * kMargin;
        FitText(layout.width, layout.height, tipsWidth, 0);
    }
    m_ok->setVisible(layout.okVisible);
    m_close->setVisible(layout.closeVisible);

    connect(m_ok, &QPushButton::clicked, this, [this] { Apply(m_model.PressOk()); });
    connect(m_close, &QPushButton::clicked, this, [this] { Apply(m_model.PressClose()); });
    InstallKeyRouting();
    Refresh();
}

TFrmConfirmDialog::~TFrmConfirmDialog() = default;

void TFrmConfirmDialog::FitText(int width, int height, int tipsWidth, int buttonsRow)
{
    // Every box holds its text: one of many lines (an operation's number, amount and reason,
    // the centre's error) grows the box (a till's screen is 768 high at both of its widths),
    // and what it still cannot hold scrolls, read from its first line, never cut at its top
    // and bottom. `buttonsRow` is the height of the buttons' row below the text (0: the buttons
    // stand beside it).
    const int room = height - 2 * kMargin - buttonsRow;
    const int needed = m_tips->heightForWidth(tipsWidth);
    const int grown = needed <= room ? height : std::min(height + needed - room, kLongestBox);
    setFixedSize(width, grown);
    const int tipsHeight = grown - 2 * kMargin - buttonsRow;
    // the buttons: in their row below the text, or halfway down beside it
    const int buttonsY = buttonsRow > 0 ? grown - kMargin - kButtonHeight : (grown - kButtonHeight) / 2;
    for (QPushButton *button : {m_ok, m_close, m_help})
        if (button)
            button->move(button->x(), buttonsY);
    if (needed <= tipsHeight) {
        m_tips->setGeometry(kMargin, kMargin, tipsWidth, tipsHeight);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName("scrTips");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setGeometry(kMargin, kMargin, tipsWidth, tipsHeight);
    const int inside = tipsWidth - scroll->verticalScrollBar()->sizeHint().width();
    m_tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tips->setFixedSize(inside, m_tips->heightForWidth(inside));
    scroll->setWidget(m_tips);
}

bool TFrmConfirmDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    const core::DialogResult before = m_model.Result();
    Apply(m_model.HandleKey(key));
    return before != m_model.Result() || key != core::PromptKey::CtrlA;
}

void TFrmConfirmDialog::OnTick()
{
    Apply(m_model.Tick());
}

void TFrmConfirmDialog::OnShown()
{
    m_model.Show();
    Refresh();
    KeepOffFieldsOf(*this, m_behind.data());
}

void TFrmConfirmDialog::OnTypedKey()
{
    // A scan into the box is lost: the cashier hears it, once per scan.
    if (m_model.SwallowKey()) {
        if (Context().refusedKeyTone)
            Context().refusedKeyTone();
        else
            QApplication::beep();
    }
}

bool TFrmConfirmDialog::TakesKeysTypedAhead() const
{
    // A question is answered by a key typed once it is asked: the keys typed before it (the
    // tile and the sale typed right after the login's password) are the next window's.
    const core::ConfirmVariant variant = m_model.Variant();
    return variant != core::ConfirmVariant::Confirm && variant != core::ConfirmVariant::OrderConfirm;
}

bool TFrmConfirmDialog::eventFilter(QObject *watched, QEvent *event)
{
    // An Enter or a typed key that reaches a question before its OK works was typed before the
    // cashier could read it (the sale typed on after the login's password): no answer, and not
    // lost either, it waits for the window after the question with the keys typed before it.
    if (event->type() == QEvent::KeyPress && !TakesKeysTypedAhead() && m_model.Result() == core::DialogResult::Open
        && !m_model.OkEnabled()) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        const core::PromptKey promptKey = ToPromptKey(key);
        const bool typedAhead = promptKey == core::PromptKey::Enter
                                || (promptKey == core::PromptKey::Other && !key.text().isEmpty());
        if (typedAhead && TKeysAhead::KeepForWindowToCome(key)) {
            event->accept();
            return true;
        }
    }
    return TouchDialog::eventFilter(watched, event);
}

void TFrmConfirmDialog::Apply(core::DialogResult result)
{
    Refresh();
    if (!isVisible())
        return;
    if (result == core::DialogResult::Ok)
        accept();
    else if (result == core::DialogResult::Cancel)
        reject();
}

void TFrmConfirmDialog::Refresh()
{
    m_ok->setEnabled(m_model.OkEnabled());
}

void TFrmConfirmDialog::ShowHelp()
{
    if (m_model.Help() == core::HelpPicture::Card)
        ShowCardHelpPicture(Context().imagesDir, this);
    else
        ShowHelpPicture(Context().imagesDir, this);
}

TFrmConfirmOrderDialog::TFrmConfirmOrderDialog(bool question,
                                               const std::string &text,
                                               const DialogContext &context,
                                               QWidget *parent)
    : TFrmConfirmDialog(question ? core::ConfirmVariant::OrderConfirm
                                 : core::ConfirmVariant::OrderTip,
                        text,
                        false,
                        context,
                        parent)
{
    setObjectName("FrmConfirmOrderDialog");
}

} // namespace ui
