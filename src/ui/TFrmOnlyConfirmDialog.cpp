/*
 * Puts a question with three possible answers and reports which one was chosen. Button clicks,
 * Enter, Esc and the minus key all lead to Close, which records the answer and ends the dialog.
 * ShowThreeAnswerDialog wraps this in one modal call. The answer starts as 2, so an ending that
 * bypasses Close counts as the close button.
 */
#include "ui/TFrmOnlyConfirmDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace ui {

namespace {

constexpr int kOnlyConfirmWidth = 520;
constexpr int kOnlyConfirmHeight = 200;
constexpr int kOnlyConfirmMargin = 12;
constexpr int kPictureButtonWidth = 110;
constexpr int kPictureButtonHeight = 48;
constexpr int kOnlyConfirmFontSize = 12;

// The button carries no text, so the tip also serves as its accessible name. Without focus on the
// buttons, key presses go to the dialog, where Enter, Esc and minus are read.
QPushButton *PictureButton(const char *name, const char *tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(QString::fromUtf8(tip));
    button->setAccessibleName(QString::fromUtf8(tip));
    button->setFixedSize(kPictureButtonWidth, kPictureButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFrmOnlyConfirmDialog::TFrmOnlyConfirmDialog(const std::string &question, const DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_tips(new QLabel(this))
    , m_ok(PictureButton("btnOK", "确定", this))
    , m_close(PictureButton("btnClose", "关闭", this))
    , m_third(PictureButton("btnThird", "本次存入", this))
{
    setObjectName("FrmOnlyConfirmDialog");
    setWindowTitle(QString::fromUtf8("提示窗体"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFixedSize(kOnlyConfirmWidth, kOnlyConfirmHeight);
    // The rules find their widgets by object name; renaming pnlTips or a button loses its colour.
    setStyleSheet("QDialog { background: #ffffff; border: 1px solid #3a7bd5; }"
                  "QLabel#pnlTips { background: #eef4fb; }"
                  "QPushButton#btnOK { background: #3a7bd5; }"
                  "QPushButton#btnClose { background: #c0c0c0; }"
                  "QPushButton#btnThird { background: #f0a030; }");

    m_tips->setObjectName("pnlTips");
    m_tips->setWordWrap(true);
    m_tips->setAlignment(Qt::AlignCenter);
    QFont font = m_tips->font();
    font.setPointSize(FontSize(kOnlyConfirmFontSize));
    m_tips->setFont(font);
    m_tips->setText(question.empty() ? QString::fromUtf8("系统提示！") : Q(question));
    // The buttons start at 200 - 12 - 48 = 140. The text panel is 140 - 24 = 116 high and ends at
    // 128, one margin above them.
    const int buttonsY = kOnlyConfirmHeight - kOnlyConfirmMargin - kPictureButtonHeight;
    m_tips->setGeometry(kOnlyConfirmMargin,
                        kOnlyConfirmMargin,
                        kOnlyConfirmWidth - 2 * kOnlyConfirmMargin,
                        buttonsY - 2 * kOnlyConfirmMargin);
    m_close->move(kOnlyConfirmMargin, buttonsY);
    m_ok->move(kOnlyConfirmWidth - kOnlyConfirmMargin - kPictureButtonWidth, buttonsY);
    // Third stands left of OK: 520 - 2 * (12 + 110) = 276, so it ends at 386, one margin before OK
    // at 398.
    m_third->move(kOnlyConfirmWidth - 2 * (kOnlyConfirmMargin + kPictureButtonWidth), buttonsY);

    connect(m_ok, &QPushButton::clicked, this, [this] { Close(1); });
    connect(m_close, &QPushButton::clicked, this, [this] { Close(2); });
    connect(m_third, &QPushButton::clicked, this, [this] { Close(3); });
    InstallKeyRouting();
}

void TFrmOnlyConfirmDialog::Close(int answer)
{
    // Stored first, because changing a window flag already hides a shown window in Qt; the answer
    // is in place whatever ends exec().
    m_answer = answer;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    done(answer);
}

bool TFrmOnlyConfirmDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::Enter:
        Close(1);
        return true;
    case core::PromptKey::Escape:
        Close(2);
        return true;
    default:
        return false;
    }
}

// OnDialogKey has no case for minus, so it is caught here. Qt reports Key_Minus for the number
// pad's key as well.
void TFrmOnlyConfirmDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Minus) {
        Close(3);
        return;
    }
    TouchDialog::keyPressEvent(event);
}

int ShowThreeAnswerDialog(const std::string &question, const DialogContext &context, QWidget *parent)
{
    TFrmOnlyConfirmDialog dialog(question, context, parent);
    dialog.exec();
    // Answer() is used rather than the result of exec(), which would be 0 after a plain reject().
    return dialog.Answer();
}

} // namespace ui
