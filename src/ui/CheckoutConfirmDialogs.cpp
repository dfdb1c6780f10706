/*
 * Shows three modal questions that share one look: a text panel above a row of buttons. The first
 * can offer a third answer, the second confirms itself through its model's callback if nobody
 * answers, and the third keeps OK disabled until its model allows it. Buttons, keys and that
 * callback all end in the dialog's own Close, which stores the answer and ends exec. The show
 * functions then return the stored answer, not the result of exec.
 */
#include "ui/CheckoutConfirmDialogs.h"

#include "ui/QtScheduler.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace ui {

namespace {

constexpr int kQuestionWidth = 560;
constexpr int kQuestionHeight = 220;
constexpr int kQuestionMargin = 12;
constexpr int kQuestionButtonHeight = 48;
constexpr int kQuestionFontSize = 12;

QPushButton *Button(const char *name, const char *caption, int width, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setFixedSize(width, kQuestionButtonHeight);
    // Without focus a button cannot be pressed by Space, and a click on it does not move the
    // focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

//! The shared look: borderless, top-most, the question panel above a row of buttons.
QLabel *SetUpQuestion(TouchDialog &dialog, const char *objectName, const char *caption, const std::string &text,
                      int fontSize)
{
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(QString::fromUtf8(caption));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setFixedSize(kQuestionWidth, kQuestionHeight);
    dialog.setStyleSheet("QDialog { background: #ffffff; border: 1px solid #3a7bd5; }"
                         "QLabel#pnlTips { background: #eef4fb; }"
                         "QPushButton { background: #3a7bd5; color: white; }"
                         "QPushButton:disabled { background: #a0a0a0; }");
    auto *tips = new QLabel(&dialog);
    tips->setObjectName("pnlTips");
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignCenter);
    QFont font = tips->font();
    font.setPointSize(fontSize);
    tips->setFont(font);
    tips->setText(text.empty() ? QString::fromUtf8("系统提示！") : Q(text));
    // The four margins left out are one above the panel, two between panel and buttons and one
    // below the buttons. The panel is 220 - 48 - 48 = 124 high and ends at 136; the buttons start
    // at 160.
    tips->setGeometry(kQuestionMargin,
                      kQuestionMargin,
                      kQuestionWidth - 2 * kQuestionMargin,
                      kQuestionHeight - 4 * kQuestionMargin - kQuestionButtonHeight);
    return tips;
}

int ButtonsY()
{
    return kQuestionHeight - kQuestionMargin - kQuestionButtonHeight;
}

bool IsMinusKey(const QKeyEvent &event)
{
    // Qt gives the keypad's minus the same key code, so both minus keys match.
    return event.key() == Qt::Key_Minus;
}

} // namespace

// --- the stored-value card question ---------------------------------------------------------

TFrmConfirmThree::TFrmConfirmThree(const std::string &question, const std::string &modeText,
                                   const DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(question, modeText, context.twoAnswerTenant && context.twoAnswerTenant())
    , m_tips(SetUpQuestion(*this, "FrmConfirmThree", "提示窗体", question, FontSize(kQuestionFontSize)))
    , m_ok(Button("btnOK", core::ConfirmThreeModel::kOkCaption, 110, this))
    , m_cancel(Button("btnClose", core::ConfirmThreeModel::kCancelCaption, 110, this))
    , m_third(Button("btnThird", core::ConfirmThreeModel::kThirdCaption, 220, this))
{
    m_cancel->move(kQuestionMargin, ButtonsY());
    m_ok->move(kQuestionWidth - kQuestionMargin - 110, ButtonsY());
    // Placed from the right edge: 560 - 24 - 110 - 220 = 206, so the button ends at 426, one
    // margin before OK at 438. When it is not offered its place stays empty and the other two do
    // not move.
    m_third->move(kQuestionWidth - 2 * kQuestionMargin - 110 - 220, ButtonsY());
    m_third->setVisible(m_model.ThirdOffered());
    m_third->setEnabled(m_model.ThirdOffered());
    connect(m_ok, &QPushButton::clicked, this, [this] { Close(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Close(2); });
    connect(m_third, &QPushButton::clicked, this, [this] { Close(3); });
    InstallKeyRouting();
}

void TFrmConfirmThree::Close(int answer)
{
    // Answers are 1 for OK, 2 for cancel and 3 for the third button. The answer is stored first,
    // because changing a window flag makes Qt hide a shown window before done is even reached.
    m_answer = answer;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    done(answer);
}

bool TFrmConfirmThree::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    switch (key) {
    case core::PromptKey::Enter:
        Close(1);
        return true;
    case core::PromptKey::Escape:
        Close(2);
        return true;
    default:
        // Minus stands for the third button and counts only while that button is offered;
        // otherwise it is reported as not handled.
        if (IsMinusKey(event) && m_model.ThirdOffered()) {
            Close(3);
            return true;
        }
        return false;
    }
}

void TFrmConfirmThree::keyPressEvent(QKeyEvent *event)
{
    // A minus that arrives here ends here even when there is no third answer, so the base class
    // does not see it.
    if (IsMinusKey(*event)) {
        if (m_model.ThirdOffered())
            Close(3);
        return;
    }
    TouchDialog::keyPressEvent(event);
}

// --- the question that confirms itself ------------------------------------------------------

TFrmAutoConfirmDialog::TFrmAutoConfirmDialog(const std::string &question, const DialogContext &context,
                                             QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(question)
    , m_tips(SetUpQuestion(*this, "FrmAutoConfirmDialog", "提示窗体", question, FontSize(kQuestionFontSize)))
    , m_ok(Button("btnOK", "确定", 110, this))
    , m_cancel(Button("btnClose", "取消", 110, this))
{
    // Replaces the text set by SetUpQuestion with the model's own wording, which the callback in
    // OnShown goes on updating.
    m_tips->setText(Q(m_model.Text()));
    m_cancel->move(kQuestionMargin, ButtonsY());
    m_ok->move(kQuestionWidth - kQuestionMargin - 110, ButtonsY());
    connect(m_ok, &QPushButton::clicked, this, [this] { Close(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Close(false); });
    InstallKeyRouting();
}

TFrmAutoConfirmDialog::~TFrmAutoConfirmDialog()
{
    // The model's callbacks hold this dialog's pointer, so they must be stopped even when the
    // dialog goes away without Close. Members, the own scheduler among them, still exist at this
    // point.
    m_model.Stop();
}

void TFrmAutoConfirmDialog::OnShown()
{
    core::IScheduler *scheduler = Context().scheduler;
    if (!scheduler) {
        m_ownScheduler = std::make_unique<QtScheduler>(this);
        scheduler = m_ownScheduler.get();
    }
    // Started when the dialog is shown, not when it is built, so time before that does not count.
    // The first callback refreshes the text; the second answers as OK does.
    m_model.Start(
        *scheduler, [this](const std::string &text) { m_tips->setText(Q(text)); }, [this] { Close(true); });
}

void TFrmAutoConfirmDialog::Close(bool ok)
{
    // Stopped first, so that a late callback cannot turn a cancelled question into a confirmed
    // one. When the model itself confirms, this Stop runs inside the model's own callback.
    m_model.Stop();
    m_confirmed = ok;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool TFrmAutoConfirmDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::Enter:
        Close(true);
        return true;
    case core::PromptKey::Escape:
    case core::PromptKey::F12:
        Close(false);
        return true;
    default:
        return false;
    }
}

// --- the question with the delayed OK and the voice prompt ----------------------------------

TFrmConfirmFruitDialog::TFrmConfirmFruitDialog(const std::string &question, const DialogContext &context,
                                               QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(question, context.Clock())
    , m_tips(SetUpQuestion(*this, "FrmConfirmFruitDialog", "提示框", question, FontSize(kQuestionFontSize)))
    , m_ok(Button("btnOK", "确定", 110, this))
    , m_cancel(Button("btnClose", "取消", 110, this))
{
    m_cancel->move(kQuestionMargin, ButtonsY());
    m_ok->move(kQuestionWidth - kQuestionMargin - 110, ButtonsY());
    m_ok->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The model is asked again at the click, so the button's enabled state alone does not
        // decide.
        if (m_model.OkEnabled())
            Close(true);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Close(false); });
    InstallKeyRouting();
}

void TFrmConfirmFruitDialog::OnShown()
{
    m_model.Shown();
    // With no vendorVoiceTenant set, the answer is false.
    const bool vendor = Context().vendorVoiceTenant && Context().vendorVoiceTenant();
    core::ConfirmWithVoiceModel::PlayVoice(m_model.Question(), vendor, Context().playVoice);
}

void TFrmConfirmFruitDialog::OnTick()
{
    // Works in one direction only: once OK is enabled, the model is not asked here again and the
    // button stays enabled.
    if (!m_ok->isEnabled() && m_model.OkEnabled())
        m_ok->setEnabled(true);
}

void TFrmConfirmFruitDialog::Close(bool ok)
{
    m_confirmed = ok;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool TFrmConfirmFruitDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::Escape:
    case core::PromptKey::F12:
        Close(false);
        return true;
    // Enter is reported as handled instead of falling to the default case, since QDialog itself
    // answers Enter by clicking a default button.
    case core::PromptKey::Enter:
        // only the button confirms this question
        return true;
    default:
        return false;
    }
}

int ShowConfirmThree(const std::string &question, const std::string &modeText, const DialogContext &context,
                     QWidget *parent)
{
    TFrmConfirmThree dialog(question, modeText, context, parent);
    dialog.exec();
    // Answer() is the value Close stored, so a dialog ended in some other way returns whatever
    // m_answer held from the start.
    return dialog.Answer();
}

bool ShowAutoConfirm(const std::string &question, const DialogContext &context, QWidget *parent)
{
    TFrmAutoConfirmDialog dialog(question, context, parent);
    dialog.exec();
    return dialog.Confirmed();
}

bool ShowConfirmWithVoice(const std::string &question, const DialogContext &context, QWidget *parent)
{
    TFrmConfirmFruitDialog dialog(question, context, parent);
    dialog.exec();
    return dialog.Confirmed();
}

} // namespace ui
