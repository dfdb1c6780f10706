// The teaching form as the cashier sees it ("商品选择"): the camera's last picture, the hint and
// the item, ten capture cards (picture, label to choose the display picture, delete button) and
// the buttons "拍照", "提交" and "退出". It shows the model and forwards the clicks; Esc and F12
// ask to leave, as "退出" does.
#pragma once

#include "devices/recognition/teaching/AiPosItemModel.h"
#include "ui/TouchDialog.h"

#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace devices::recognition {

class TFrmTouchAiPosItemView : public ui::TouchDialog
{
public:
    //! The model outlives the view; the view follows its changes and closes when it closes.
    TFrmTouchAiPosItemView(TFrmTouchAiPosItem &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmTouchAiPosItemView() override;

    //! Copies the model's view into the widgets.
    void Refresh();
    //! Leaving goes through the model's question.
    void reject() override;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Card
    {
        QFrame *Panel = nullptr;
        QLabel *Picture = nullptr;
        QLabel *Label = nullptr;
        QPushButton *Delete = nullptr;
    };
    TFrmTouchAiPosItem &m_model;
    QLabel *m_preview = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_itemLabel = nullptr;
    std::array<Card, kMaxTeachingCaptures> m_cards;
    QPushButton *m_capture = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_exit = nullptr;
};

//! Runs the teaching form for the item modally; true when it closed with OK (after a submit).
bool ShowAiPosItemForm(const TAiPosItemEnv &env, const model::TPosItem &item, const std::string &aiType,
                       const ui::DialogContext &context, QWidget *parent = nullptr);

} // namespace devices::recognition
