/*
 * Shows the tips of a waiting model in a small frameless box and lets the model alone decide when
 * it ends. The close button, F12, Escape and reject() all call the model's Cancel; the box goes
 * away when the model calls its Close callback, which ends exec with the result.
 */
#include "sale/views/OmsCompletionWaitView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace sale {

TFrmConfirmOmsDialog::TFrmConfirmOmsDialog(online::TOmsCompletionWaitModel &model, int screenWidth, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setObjectName("FrmConfirmOmsDialog");
    setWindowTitle(QStringLiteral("提示框"));
    setFixedSize(579, 88);
    m_tips = new QLabel(QString::fromStdString(model.Text().empty() ? std::string("系统提示！") : model.Text()), this);
    m_tips->setObjectName("pnlTips");
    m_tips->setWordWrap(true);
    // A size of 0 or less, as may come from an unknown screen width, keeps the label's own font.
    if (const int size = online::TOmsCompletionWaitModel::FontSize(screenWidth); size > 0) {
        QFont font = m_tips->font();
        font.setPointSize(size);
        m_tips->setFont(font);
    }
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName("btnOK");
    m_ok->setEnabled(false);
    m_ok->hide();
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName("btnClose");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { m_model.Cancel(); });
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tips, 1);
    layout->addWidget(m_ok);
    layout->addWidget(close);
    // Calls done() directly, because reject() is overridden to call Cancel and would lead back
    // into the model.
    m_model.Close = [this](online::TOmsCompletionWaitModel::EResult result) { done(result); };
}

void TFrmConfirmOmsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_model.Shown();
}

void TFrmConfirmOmsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12 || event->key() == Qt::Key_Escape) {
        m_model.Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog also sends a window close through reject(), so that path asks the model as well.
void TFrmConfirmOmsDialog::reject()
{
    m_model.Cancel();
}

int RunOmsCompletionWait(online::TOmsCompletionWaitModel &model, QWidget *parent)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    TFrmConfirmOmsDialog dialog(model, screen ? screen->geometry().width() : 0, parent);
    dialog.exec();
    // The callback captured the dialog, which dies when this function returns; the model lives on
    // and must not keep it.
    model.Close = nullptr;
    return model.Result();
}

} // namespace sale
