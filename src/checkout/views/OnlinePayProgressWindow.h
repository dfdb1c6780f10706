// The modeless window of an online payment ("进度显示"): the title, "请稍候...", the bar with
// its percentage right-aligned under its right edge, and the abort key "中止". It shows its
// model's state and forwards the key; it never closes itself.
#pragma once

#include "checkout/online/OnlinePayProgressModel.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace checkout {

class TAlipayProgressForm final : public QWidget, public IOnlinePayProgressView
{
public:
    TAlipayProgressForm(OnlinePayProgressModel &model, QWidget *parent = nullptr);
    ~TAlipayProgressForm() override;

    void Render(const TOnlinePayProgressState &state) override;
    void Hide() override;

    QLabel *Title() const noexcept { return m_title; }
    QLabel *Waiting() const noexcept { return m_waiting; }
    QLabel *Percent() const noexcept { return m_percent; }
    QProgressBar *Bar() const noexcept { return m_bar; }
    QPushButton *AbortButton() const noexcept { return m_abort; }

private:
    OnlinePayProgressModel &m_model;
    QLabel *m_title;
    QLabel *m_waiting;
    QLabel *m_percent;
    QProgressBar *m_bar;
    QPushButton *m_abort;
};

} // namespace checkout
