// The window "AI商品展示" over the popup's model: three cards of picture, name and price, the
// text panels of candidates without a picture, the engine's logo and OK. A press on any control
// of a card chooses that card; the key "1" goes back to the sale screen.
#pragma once

#include "devices/recognition/popup/AiItemPopupModel.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace devices::recognition {

class TFrmShowAiItem : public QWidget
{
public:
    //! The model outlives the window; the window follows its changes.
    explicit TFrmShowAiItem(TAiItemPopupModel &model, QWidget *parent = nullptr);
    ~TFrmShowAiItem() override;

    //! Copies the model's cards into the widgets and shows or hides the window.
    void Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Card
    {
        QWidget *Panel = nullptr;
        QLabel *Picture = nullptr;
        QLabel *Name = nullptr;
        QLabel *Price = nullptr;
        QLabel *Text = nullptr;
    };
    TAiItemPopupModel &m_model;
    Card m_cards[3];
    QLabel *m_logo = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace devices::recognition
