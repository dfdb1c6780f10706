// The view of the network test "网络检测": the number of requests, the start, stop and close
// buttons, the statistics in their group box and the memo of the requests. The model's timer
// runs on the scheduler it is given.
#pragma once

#include "sync/screens/RpcPingModel.h"
#include "ui/TouchDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace synch::screens {

class TFrmRpcPing : public ui::TouchDialog
{
public:
    TFrmRpcPing(const ui::DialogContext &context, RpcPingModel &model, QWidget *parent = nullptr);
    ~TFrmRpcPing() override;

    RpcPingModel &Model() noexcept { return m_model; }
    void Reload();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void CloseScreen();

    RpcPingModel &m_model;
    QSpinBox *m_tryCount;
    QLineEdit *m_requests;
    QLineEdit *m_failures;
    QLineEdit *m_failRate;
    QLineEdit *m_max;
    QLineEdit *m_min;
    QLineEdit *m_avg;
    QLineEdit *m_start;
    QLineEdit *m_stop;
    QLineEdit *m_time;
    QPlainTextEdit *m_note;
    QPushButton *m_startButton;
    QPushButton *m_stopButton;
    QPushButton *m_cancelButton;
};

//! The network test, shown modally with its server text and freed when it closes; its timer is
//! a Qt timer of the screen unless `scheduler` is given.
void ShowRpcPingForm(const ui::DialogContext &context,
                     IDataSyncHost &host,
                     QWidget *parent = nullptr,
                     core::IScheduler *scheduler = nullptr);

} // namespace synch::screens
