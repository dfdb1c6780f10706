/*
 * Builds the self-check dialog and ties its buttons and keys to the model. The check button and F2
 * both end in RunCheck, which has the model rebuild its lines and then shows them as one text. The
 * constructor picks the window to lie over while that window is still the active one, and OnShown
 * uses it later, when this dialog's own frame size can be read.
 */
#include "settings/selfcheck/ServiceDeskDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace settings::selfcheck {

// The window below is looked up in the initialiser because, once this dialog is shown, the same
// calls could return the dialog itself. An active modal widget is preferred to the plain active
// window.
TServiceDeskDialog::TServiceDeskDialog(TServiceDeskEnvironment environment,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(std::move(environment))
    , m_over(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow())
{
    setObjectName("FrmServiceDesk");
    setWindowTitle(ui::Q("系统检测"));
    setFixedSize(470, 469);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tips = new QPlainTextEdit(this);
    m_tips->setObjectName("mmTips");
    m_tips->setReadOnly(true);
    m_tips->setFrameShape(QFrame::Box);
    layout->addWidget(m_tips, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName("pnlBottom");
    auto *buttons = new QHBoxLayout(bar);
    auto *repairPanel = new QWidget(bar);
    repairPanel->setObjectName("pnlRepair");
    auto *repairLayout = new QHBoxLayout(repairPanel);
    repairLayout->setContentsMargins(0, 0, 0, 0);
    auto *repair = new QPushButton(ui::Q("执行修复(F5)"), repairPanel);
    repair->setObjectName("btnRepair");
    repairLayout->addWidget(repair);
    repairPanel->setVisible(false);
    buttons->addWidget(repairPanel);
    buttons->addStretch(1);
    auto *check = new QPushButton(ui::Q("开始检测(F2)"), bar);
    check->setObjectName("btnCheck");
    auto *cancel = new QPushButton(ui::Q("取消(F12)"), bar);
    cancel->setObjectName("btnCancel");
    for (QPushButton *button : {check, cancel}) {
        button->setMinimumHeight(34);
        buttons->addWidget(button);
    }
    layout->addWidget(bar);
    connect(check, &QPushButton::clicked, this, [this] { RunCheck(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(repair, &QPushButton::clicked, this, [this] { m_model.Repair(); });
    InstallKeyRouting();
}

void TServiceDeskDialog::RunCheck()
{
    // the dialog stays open and shows one list, however often the check runs
    setResult(0);
    // Emptied first, so that an exception out of Check leaves a blank area and not the previous
    // result.
    m_tips->clear();
    m_model.Check();
    m_tips->setPlainText(ui::Q(m_model.Text()));
}

void TServiceDeskDialog::OnShown()
{
    const QWidget *over = m_over.data();
    // With no usable window below, the position stays as it was. m_over is a QPointer, so it turns
    // null if that window is destroyed.
    if (!over || over == this || !over->isVisible())
        return;
    const QRect below = over->frameGeometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a window at 0 that
    // is 768 high, bottom() is 767; a frame 500 high then goes to y = 268 and ends on row 767 too.
    QPoint at(below.center().x() - frameGeometry().width() / 2, below.bottom() + 1 - frameGeometry().height());
    if (const QScreen *shown = over->screen()) {
        const QRect area = shown->availableGeometry();
        // std::clamp needs a lower bound not above the upper one. The inner std::max ensures that
        // when the dialog is larger than the screen area, and the left or top edge then wins.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - frameGeometry().width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frameGeometry().height())));
    }
    move(at);
}

bool TServiceDeskDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    switch (key) {
    case core::PromptKey::F2:
        RunCheck();
        return true;
    case core::PromptKey::F12:
    case core::PromptKey::Escape:
        reject();
        return true;
    default:
        if (event.key() == Qt::Key_F5) {
            m_model.Repair();
            return true;
        }
        return false;
    }
}

// The dialog lives on this stack frame, so a runner must finish with the reference before it
// returns. When a runner is given, exec is not called here.
void ShowServiceDesk(const TServiceDeskEnvironment &environment,
                     const ui::DialogContext &context,
                     const TServiceDeskRunner &runModal)
{
    TServiceDeskDialog dialog(environment, context);
    if (runModal)
        runModal(dialog);
    else
        dialog.exec();
}

} // namespace settings::selfcheck
