#include "checkout/views/AfterPayWindows.h"

#include "checkout/views/ViewTexts.h"
#include "core/prompt/PromptKeys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Above this screen width the prompt's text is set larger.
constexpr int kAfterPayWideScreen = 1100;

QLabel *BigDigits(const char *name, QWidget *parent)
{
    return AmountLabel(name, 36, Qt::AlignRight | Qt::AlignVCenter, parent);
}

QLabel *Caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(ui::Q(text), parent);
    QFont font = label->font();
    font.setPointSize(20);
    label->setFont(font);
    return label;
}

} // namespace

TFrmAfterPayment::TFrmAfterPayment(ChangeDisplayModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_due(BigDigits("edtPayMoney", this))
    , m_paid(BigDigits("edtPaid", this))
    , m_change(BigDigits("edtChange", this))
    , m_cardBalanceCaption(Caption("存入零钱包：", this))
    , m_cardBalance(BigDigits("edtCardBalance", this))
    , m_close(new QPushButton(this))
{
    setObjectName("FrmAfterPayment");
    setWindowTitle(ui::Q(ChangeDisplayModel::kCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_close->setObjectName("btnClose");
    QFont font = m_close->font();
    font.setPointSize(16);
    m_close->setFont(font);
    // the rows sit at fixed places so that the window can lose the wallet row and shrink
    const std::pair<QLabel *, QLabel *> rows[] = {{Caption("应付：", this), m_due},
                                                  {Caption("付款：", this), m_paid},
                                                  {Caption("找零：", this), m_change},
                                                  {m_cardBalanceCaption, m_cardBalance}};
    int top = 20;
    for (const auto &[caption, value] : rows) {
        caption->setGeometry(20, top, 200, 80);
        value->setGeometry(200, top, kWidth - 220, 80);
        top += 100;
    }
    connect(m_close, &QPushButton::clicked, this, [this] { m_model.Close(); });
    m_model.Changed = [this] { ShowState(); };
    InstallKeyRouting();
}

TFrmAfterPayment::~TFrmAfterPayment()
{
    m_model.Changed = nullptr;
}

void TFrmAfterPayment::ShowState()
{
    m_due->setText(ui::Q(m_model.Due()));
    m_paid->setText(ui::Q(m_model.Paid()));
    m_change->setText(ui::Q(m_model.Change()));
    m_cardBalance->setText(ui::Q(m_model.WalletChange()));
    const bool wallet = m_model.WalletLineVisible();
    m_cardBalanceCaption->setVisible(wallet);
    m_cardBalance->setVisible(wallet);
    const int height = wallet ? kHeight : ChangeDisplayModel::kShortHeight;
    const int closeTop = wallet ? kCloseTop : ChangeDisplayModel::kShortCloseTop;
    m_close->setGeometry(kWidth - 220, closeTop, 200, 50);
    setFixedSize(kWidth, height);
    m_close->setText(ui::Q(m_model.CloseCaption()));
    if (m_model.Closed() && isVisible())
        done(QDialog::Rejected);
}

void TFrmAfterPayment::OnShown()
{
    m_close->setFocus();
}

bool TFrmAfterPayment::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        m_model.Close();
        return true;
    }
    return key == core::PromptKey::Enter;
}

TFrmTipsDialog::TFrmTipsDialog(EvaluationPromptModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, true)
    , m_model(model)
    , m_tips(new QLabel(this))
    , m_buttons(new QWidget(this))
    , m_cancel(new QPushButton(ui::Q("取消"), m_buttons))
{
    setObjectName("FrmTipsDialog");
    setWindowTitle(ui::Q(EvaluationPromptModel::kCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_tips->setObjectName("pnlTips");
    m_tips->setAlignment(Qt::AlignCenter);
    m_tips->setWordWrap(true);
    m_tips->setMinimumSize(420, 160);
    if (Context().ScreenWidth() > kAfterPayWideScreen) {
        QFont font = m_tips->font();
        font.setPointSize(14);
        m_tips->setFont(font);
    }
    m_buttons->setObjectName("pnlButton");
    m_cancel->setObjectName("btnCancel");
    m_cancel->setFocusPolicy(Qt::NoFocus);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tips, 1);
    layout->addWidget(m_buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.Cancel(); });
    m_model.Changed = [this] { ShowState(); };
    InstallKeyRouting();
    ShowState();
}

TFrmTipsDialog::~TFrmTipsDialog()
{
    m_model.Changed = nullptr;
}

void TFrmTipsDialog::ShowState()
{
    m_tips->setText(ui::Q(m_model.Text()));
    m_buttons->setVisible(m_model.CancelVisible());
    if (m_model.Closed() && isVisible())
        done(m_model.Result());
}

void TFrmTipsDialog::TypeKey(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return;
    const char16_t c = text.at(0).unicode();
    m_model.Key(c < 0x80 ? static_cast<char>(c) : '?');
    ShowState();
}

bool TFrmTipsDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Escape && m_model.EscCancels()) {
        m_model.Cancel();
        return true;
    }
    TypeKey(event);
    return true;
}

void TFrmTipsDialog::keyPressEvent(QKeyEvent *event)
{
    TypeKey(*event);
}

void RunChangeWindow(const model::TPosOrder &order, core::IScheduler &scheduler, bool shortcutsEnabled,
                     const ui::DialogContext &context, QWidget *parent)
{
    if (!ChangeDisplayModel::IsShownFor(order))
        return;
    ChangeDisplayModel model(order, scheduler, shortcutsEnabled);
    TFrmAfterPayment window(model, context, parent);
    model.Show();
    if (!model.Closed())
        window.exec();
}

int RunEvaluationPrompt(const std::string &text, ICheckoutDevices &devices, bool forceEvaluation,
                        const ui::DialogContext &context, QWidget *parent)
{
    EvaluationPromptModel model(text, devices, forceEvaluation);
    TFrmTipsDialog window(model, context, parent);
    model.Show();
    window.ShowState();
    if (!model.Closed())
        window.exec();
    return model.Closed() ? model.Result() : EvaluationCancelled;
}

} // namespace checkout
