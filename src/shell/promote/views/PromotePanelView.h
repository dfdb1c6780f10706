// The promotion panel's borderless window (636 x 429): three caption panels over the picture of
// the offering shown, the QR code of the payment service on its page, and the close picture.
#pragma once

#include "shell/promote/PromotePanelModel.h"

#include <QDialog>

#include <array>

class QLabel;

namespace shell::promote {

class TPromotePanelView final : public QDialog
{
public:
    explicit TPromotePanelView(TPromotePanelModel &model, QWidget *parent = nullptr);
    ~TPromotePanelView() override;
    void Refresh();
    QLabel *Caption(int page) const { return m_captions[static_cast<std::size_t>(page)]; }
    QLabel *Picture() const { return m_picture; }
    QLabel *QrCode() const { return m_qr; }
    QLabel *CloseButton() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPromotePanelModel &m_model;
    std::array<QLabel *, 3> m_captions{};
    QLabel *m_picture, *m_qr, *m_close;
    bool m_qrLoaded = false;
};

//! Creates the window, shows it modally and frees it; true only for OK, which the window never
//! gives (its only way out is the close picture).
bool ShowPromotePanel(TPromotePanelEnv env);

} // namespace shell::promote
