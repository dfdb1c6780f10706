/*
 * Builds the network test's dialog and ties it to its model in both directions. The spin box and
 * the start and stop buttons call the model, and the model's change callback calls Reload, which
 * copies the state into the widgets. The close button, Escape and F12 share CloseScreen, and the
 * destructor closes the model again and takes the callback back. The show function keeps the
 * scheduler, model and dialog on its stack for the length of exec.
 */
#include "sync/screens/views/RpcPingView.h"

#include "ui/QtScheduler.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace synch::screens {

TFrmRpcPing::TFrmRpcPing(const ui::DialogContext &context, RpcPingModel &model, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_tryCount(new QSpinBox(this))
    , m_requests(new QLineEdit(this))
    , m_failures(new QLineEdit(this))
    , m_failRate(new QLineEdit(this))
    , m_max(new QLineEdit(this))
    , m_min(new QLineEdit(this))
    , m_avg(new QLineEdit(this))
    , m_start(new QLineEdit(this))
    , m_stop(new QLineEdit(this))
    , m_time(new QLineEdit(this))
    , m_note(new QPlainTextEdit(this))
    , m_startButton(new QPushButton(ui::Q("开始测试"), this))
    , m_stopButton(new QPushButton(ui::Q("停止测试"), this))
    , m_cancelButton(new QPushButton(ui::Q("关闭"), this))
{
    setObjectName("TFrmRpcPing");
    setWindowTitle(ui::Q(kRpcPingCaption));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(ui::Q("测试次数"), this));
    m_tryCount->setObjectName("edtTryCount");
    // The range goes in before the value, because a spin box cuts a value to its current range and
    // starts with an upper limit of 99. The valueChanged connection is made further down, so this
    // first value is not sent back to the model.
    m_tryCount->setRange(1, RpcPingModel::kMaxTryCount);
    m_tryCount->setValue(m_model.GetState().TryCount);
    top->addWidget(m_tryCount);
    m_startButton->setObjectName("btnStart");
    m_stopButton->setObjectName("btnStop");
    m_cancelButton->setObjectName("btnCancel");
    top->addWidget(m_startButton);
    top->addWidget(m_stopButton);
    top->addWidget(m_cancelButton);
    top->addStretch(1);
    layout->addLayout(top);

    auto *group = new QGroupBox(ui::Q("统计信息"), this);
    auto *grid = new QGridLayout(group);
    struct Box
    {
        QLineEdit *Edit;
        const char *Name;
        const char *Label;
        const char *Unit;
    };
    const Box boxes[] = {
        {m_requests, "edtRPCCount", "请求数", ""}, {m_failures, "edtFailCount", "超时", ""},
        {m_failRate, "edtFailRate", "失败率", "%"}, {m_max, "edtMax", "最大值", "毫秒"},
        {m_min, "edtMin", "最小值", "毫秒"},       {m_avg, "edtAvg", "平均值", "毫秒"},
        {m_start, "edtStart", "开始时间", ""},     {m_stop, "edtStop", "停止时间", ""},
        {m_time, "edtTime", "经过时间", ""},
    };
    int row = 0;
    for (const Box &box : boxes) {
        box.Edit->setObjectName(box.Name);
        box.Edit->setReadOnly(true);
        // Three boxes to a row and three grid columns to a box: label, edit, unit. The box at
        // index 4, m_min, gets row 4 / 3 = 1 and first column (4 % 3) * 3 = 3, so its edit is in
        // column 4 and its unit in column 5.
        grid->addWidget(new QLabel(ui::Q(box.Label), group), row / 3, (row % 3) * 3);
        grid->addWidget(box.Edit, row / 3, (row % 3) * 3 + 1);
        if (*box.Unit)
            grid->addWidget(new QLabel(ui::Q(box.Unit), group), row / 3, (row % 3) * 3 + 2);
        ++row;
    }
    layout->addWidget(group);
    m_note->setObjectName("mmNote");
    m_note->setReadOnly(true);
    layout->addWidget(m_note, 1);

    connect(m_tryCount, &QSpinBox::valueChanged, this, [this](int value) { m_model.SetTryCount(value); });
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_model.Start(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_model.Stop(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { CloseScreen(); });
    m_model.SetOnChanged([this] { Reload(); });
    resize(640, 480);
    Reload();
    InstallKeyRouting();
}

TFrmRpcPing::~TFrmRpcPing()
{
    // The callback holds this dialog's pointer, so it must be gone before the dialog is. The child
    // widgets still exist while this body runs, so a Reload caused by Close finds them. After
    // CloseScreen this is a second Close on the same model.
    m_model.Close();
    m_model.SetOnChanged(nullptr);
}

void TFrmRpcPing::Reload()
{
    const RpcPingModel::State &s = m_model.GetState();
    m_requests->setText(QString::number(s.RequestCount));
    m_failures->setText(QString::number(s.FailCount));
    m_failRate->setText(ui::Q(s.FailRateText));
    m_max->setText(QString::number(s.Max));
    m_min->setText(QString::number(s.Min));
    m_avg->setText(QString::number(s.Avg));
    m_start->setText(ui::Q(s.StartText));
    m_stop->setText(ui::Q(s.StopText));
    m_time->setText(ui::Q(s.ElapsedText));
    m_startButton->setEnabled(!s.Running);
    m_stopButton->setEnabled(s.Running);
    QStringList lines;
    for (const std::string &line : s.Lines)
        lines << ui::Q(line);
    m_note->setPlainText(lines.join('\n'));
    // Setting the whole text anew loses the scroll position, so the memo is moved to its end to
    // keep the last line in view.
    m_note->verticalScrollBar()->setValue(m_note->verticalScrollBar()->maximum());
}

void TFrmRpcPing::CloseScreen()
{
    m_model.Close();
    reject();
}

bool TFrmRpcPing::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        CloseScreen();
        return true;
    }
    return false;
}

void ShowRpcPingForm(const ui::DialogContext &context, IDataSyncHost &host, QWidget *parent,
                     core::IScheduler *scheduler)
{
    // Locals are destroyed in reverse order: the dialog first, then the model it refers to, then
    // the scheduler made here, and last the object that scheduler was given.
    QObject timers;
    std::unique_ptr<ui::QtScheduler> own;
    if (!scheduler) {
        own = std::make_unique<ui::QtScheduler>(&timers);
        scheduler = own.get();
    }
    RpcPingModel model(host, *scheduler, host.AllInPayIP());
    TFrmRpcPing dialog(context, model, parent);
    dialog.exec();
}

} // namespace synch::screens
