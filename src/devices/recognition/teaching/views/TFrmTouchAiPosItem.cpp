/*
 * Puts a Qt dialog on top of the teaching model and carries traffic both ways. Clicks, label taps
 * and exit keys call the model, which answers through Changed, to repaint from View(), and through
 * Closed, to end the dialog. Whether a button works and what a card shows is decided in the model
 * alone. ShowAiPosItemForm ties the two together, runs the dialog modally and reports whether the
 * captures were submitted.
 */
#include "devices/recognition/teaching/views/TFrmTouchAiPosItem.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace devices::recognition {

namespace {

//! The panel's own look: the button face, or blue for the display capture.
QString TeachCardStyle(int k, bool display)
{
    // The rule names the frame by its object name, "pnl1" for k = 0. A bare QFrame rule would also
    // match the labels inside, because QLabel derives from QFrame.
    return QString("QFrame#pnl%1{background:%2;border:1px solid %3;}")
        .arg(k + 1)
        .arg(display ? "#1e64c8" : "#f0f0f0")
        .arg(display ? "#1e64c8" : "#c8c8c8");
}

// An empty path or an unreadable file gives a null pixmap, which clears the label. The proportions
// are kept: 640 × 480 in a card's 150 × 100 becomes 133 × 100.
QPixmap TeachPicture(const std::filesystem::path &file, const QSize &size)
{
    QPixmap picture;
    if (file.empty() || !picture.load(QString::fromStdString(file.string())))
        return {};
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TFrmTouchAiPosItemView::TFrmTouchAiPosItemView(TFrmTouchAiPosItem &model, const ui::DialogContext &context,
                                               QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("TFrmTouchAiPosItem");
    setWindowTitle(QStringLiteral("商品选择"));
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setObjectName("imgAi");
    m_preview->setFixedSize(400, 300);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet("background:#000000;");
    m_info = new QLabel(this);
    m_info->setObjectName("lblInfo");
    m_info->setStyleSheet("color:#e03c3c;");
    m_itemLabel = new QLabel(this);
    m_itemLabel->setObjectName("lblItem");
    m_itemLabel->setWordWrap(true);
    left->addWidget(m_preview);
    left->addWidget(m_info);
    left->addWidget(m_itemLabel);
    auto *buttons = new QHBoxLayout;
    m_capture = new QPushButton(QStringLiteral("拍照"), this);
    m_capture->setObjectName("btnSxcj");
    m_submit = new QPushButton(QStringLiteral("提交"), this);
    m_submit->setObjectName("btnSave");
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName("btnExit");
    for (QPushButton *button : {m_capture, m_submit, m_exit}) {
        button->setMinimumHeight(56);
        buttons->addWidget(button);
    }
    left->addLayout(buttons);
    left->addStretch();
    outer->addLayout(left);

    auto *grid = new QGridLayout;
    for (int k = 0; k < kMaxTeachingCaptures; ++k) {
        Card &card = m_cards[static_cast<std::size_t>(k)];
        card.Panel = new QFrame(this);
        card.Panel->setObjectName(QString("pnl%1").arg(k + 1));
        card.Panel->setToolTip(QString::number(k));
        card.Panel->setFixedSize(170, 170);
        auto *column = new QVBoxLayout(card.Panel);
        card.Picture = new QLabel(card.Panel);
        card.Picture->setObjectName(QString("img%1").arg(k + 1));
        card.Picture->setFixedSize(150, 100);
        card.Picture->setAlignment(Qt::AlignCenter);
        card.Label = new QLabel(card.Panel);
        card.Label->setObjectName(QString("lbl%1").arg(k + 1));
        card.Label->setAlignment(Qt::AlignCenter);
        // A QLabel has no clicked signal, so presses on it are picked up in eventFilter.
        card.Label->installEventFilter(this);
        card.Delete = new QPushButton(QStringLiteral("删除"), card.Panel);
        card.Delete->setObjectName(QString("imgDel%1").arg(k + 1));
        column->addWidget(card.Picture);
        column->addWidget(card.Label);
        column->addWidget(card.Delete);
        // k is captured by value, since the loop variable is gone when the click comes.
        connect(card.Delete, &QPushButton::clicked, this, [this, k] { m_model.DeleteCapture(k); });
        // Two cards to a row: k = 5 lands in row 2, column 1, counted from 0.
        grid->addWidget(card.Panel, k / 2, k % 2);
    }
    outer->addLayout(grid);

    connect(m_capture, &QPushButton::clicked, this, [this] { m_model.actSxcjExecute(); });
    connect(m_submit, &QPushButton::clicked, this, [this] { m_model.actSaveExecute(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { m_model.actExitExecute(); });
    m_model.Changed = [this] { Refresh(); };
    // The base class's reject is named on purpose. The override in this class would go back to the
    // model and ask for confirmation again instead of closing.
    m_model.Closed = [this](TAiPosItemResult result) {
        if (result == TAiPosItemResult::Ok)
            accept();
        else
            ui::TouchDialog::reject();
    };
    InstallKeyRouting();
    Refresh();
}

// Both callbacks hold this view's pointer, so they are taken off the model, which lives on after
// the view.
TFrmTouchAiPosItemView::~TFrmTouchAiPosItemView()
{
    m_model.Changed = nullptr;
    m_model.Closed = nullptr;
}

// Resets the model, whose notification then brings the item's label in through Refresh.
void TFrmTouchAiPosItemView::OnShown()
{
    m_model.FormShow();
}

// Copies the complete view data each time and loads the pictures from their files again, so it
// depends on no earlier call.
void TFrmTouchAiPosItemView::Refresh()
{
    const TAiPosItemView &view = m_model.View();
    m_preview->setPixmap(TeachPicture(view.Preview, m_preview->size()));
    m_info->setText(ui::Q(view.Info));
    m_itemLabel->setText(ui::Q(view.ItemLabel));
    for (int k = 0; k < kMaxTeachingCaptures; ++k) {
        const TCaptureCardView &model = view.Cards[static_cast<std::size_t>(k)];
        Card &card = m_cards[static_cast<std::size_t>(k)];
        card.Panel->setStyleSheet(TeachCardStyle(k, model.Display));
        card.Picture->setPixmap(TeachPicture(model.Picture, card.Picture->size()));
        card.Picture->setToolTip(ui::Q(model.Hint));
        card.Label->setText(ui::Q(model.Label));
        card.Label->setStyleSheet(model.Display ? "color:#ffffff;" : "color:#000000;");
        card.Delete->setVisible(model.DeleteVisible);
        // While a capture is under way the delete buttons stay in place but do not react.
        card.Delete->setEnabled(!view.Busy);
    }
    m_capture->setEnabled(view.CaptureEnabled);
    m_submit->setEnabled(view.SubmitEnabled);
    m_exit->setEnabled(view.ExitEnabled);
}

// Qt's own ways of closing a dialog, such as the title bar's close button, arrive here. Sent
// through the model, they ask for confirmation and are ignored while it is busy.
void TFrmTouchAiPosItemView::reject()
{
    m_model.actExitExecute();
}

// Returning true marks the key as handled; other keys are left to the caller.
bool TFrmTouchAiPosItemView::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        m_model.actExitExecute();
        return true;
    }
    return false;
}

// Acts on the press, not the release, and consumes it. A tap on an empty card also reaches the
// model, which ignores indexes without a capture. Other events go on to the base class.
bool TFrmTouchAiPosItemView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (int k = 0; k < kMaxTeachingCaptures; ++k)
            if (watched == m_cards[static_cast<std::size_t>(k)].Label) {
                m_model.SelectDisplayCapture(k);
                return true;
            }
    return ui::TouchDialog::eventFilter(watched, event);
}

bool ShowAiPosItemForm(const TAiPosItemEnv &env, const model::TPosItem &item, const std::string &aiType,
                       const ui::DialogContext &context, QWidget *parent)
{
    // The model is declared first so that it is destroyed last: the view's destructor still writes
    // to it. Leaving the form by its exit gives false.
    TFrmTouchAiPosItem model(env, item, aiType);
    TFrmTouchAiPosItemView view(model, context, parent);
    return view.exec() == QDialog::Accepted;
}

} // namespace devices::recognition
