// The image crop dialog "商品选择" (656 × 545): the picture panel pnlCenter (652 × 494) with the
// camera picture stretched over it and the crop rectangle, the read-only fields "坐标X", "坐标Y",
// "宽度" and "高度", and the buttons "退出" and "裁剪" (Esc presses "裁剪"). Its rules are the
// model's.
#pragma once

#include "settings/crop/CropDialogModel.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace settings::crop {

class TDragResize;

class TFrmTouchCutImage final : public QDialog
{
public:
    explicit TFrmTouchCutImage(TCropDialogModel &model, QWidget *parent = nullptr);

    TDragResize *Rectangle() const { return m_rectangle; }
    QWidget *Panel() const { return m_panel; }
    QLabel *Picture() const { return m_picture; }
    QLineEdit *Field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
    void PressCrop();
    void PressExit();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowFields();

    TCropDialogModel &m_model;
    QWidget *m_panel = nullptr;
    QLabel *m_picture = nullptr;
    TDragResize *m_rectangle = nullptr;
    std::array<QLineEdit *, 4> m_fields{};
};

//! Shows the dialog over the picture with the region; on a successful "裁剪" true and the four
//! values replaced by the region stored, otherwise false with them as they were.
bool ShowTouchCutImage(const TCropDialogEnv &env, const std::string &picture, int &x, int &y, int &width,
                       int &height);

} // namespace settings::crop
