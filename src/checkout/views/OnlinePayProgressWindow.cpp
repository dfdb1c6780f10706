/*
 * Shows the progress of an online payment in a small tool window that stays on top and is driven
 * entirely by its model. The window registers itself as the model's view, Render draws each state
 * it is given, and the abort button only calls back into the model. The destructor unregisters the
 * view, so the model must outlive the window.
 */
#include "checkout/views/OnlinePayProgressWindow.h"

#include "ui/LayoutHelpers.h"
#include "ui/TouchDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

TAlipayProgressForm::TAlipayProgressForm(OnlinePayProgressModel &model, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_model(model)
    , m_title(new QLabel(this))
    , m_waiting(new QLabel(ui::Q("请稍候..."), this))
    , m_percent(new QLabel(ui::Q("    "), this))
    , m_bar(new QProgressBar(this))
    , m_abort(new QPushButton(ui::Q("中止"), this))
{
    setObjectName("TAlipayProgressForm");
    setWindowTitle(ui::Q("进度显示"));
    m_title->setObjectName("lblTitle");
    m_waiting->setObjectName("lblWainting");
    m_bar->setObjectName("ProgressBar");
    m_bar->setTextVisible(false);
    m_abort->setObjectName("btnCancel");
    // Aborting is impossible until a rendered state allows it.
    m_abort->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    auto *waitingRow = new QHBoxLayout;
    waitingRow->addWidget(m_waiting);
    waitingRow->addStretch();
    waitingRow->addWidget(m_percent);
    layout->addLayout(waitingRow);
    layout->addWidget(m_bar);
    layout->addWidget(m_abort, 0, Qt::AlignRight);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_abort, &QPushButton::clicked, this, [this] { m_model.Abort(); });
    // Registered last, so that a Render from the model finds every control built.
    m_model.SetView(this);
}

TAlipayProgressForm::~TAlipayProgressForm()
{
    m_model.SetView(nullptr);
}

void TAlipayProgressForm::Render(const TOnlinePayProgressState &state)
{
    m_title->setText(ui::Q(state.Title));
    m_waiting->setText(ui::Q(state.Waiting));
    m_percent->setText(ui::Q(state.Percent));
    // The maximum goes first because QProgressBar ignores a value outside its range: going from 30
    // to 60 with position 45, the reverse order would lose the 45.
    m_bar->setMaximum(state.Maximum);
    m_bar->setValue(state.Position);
    m_abort->setEnabled(state.AbortEnabled);
    // Size and place are set only when the window appears, so later states don't pull back a
    // window that was moved.
    if (!isVisible()) {
        // over the payment window it was started from, not in the screen's corner
        adjustSize();
        ui::CentreOverActiveWindow(*this);
        show();
    }
    raise();
    // Paints at once instead of waiting for the event loop, so the state is seen even if the
    // caller goes on working.
    repaint();
}

void TAlipayProgressForm::Hide()
{
    hide();
}

} // namespace checkout
