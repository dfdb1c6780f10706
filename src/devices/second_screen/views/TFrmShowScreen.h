// The customer second screen's window: borderless, on the customer's monitor (maximised on the
// monitor right of the primary one, or at the configured rectangle), with the tip line at the
// bottom. It paints what TSecondScreenModel holds and forwards double clicks and the hide key;
// the model is the screen's content, the window only shows it.
#pragma once

#include "devices/second_screen/CustomerScreenOperations.h"
#include "devices/second_screen/SecondScreenModel.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QFrame;
class QStackedWidget;
class QTableWidget;
class QTimer;

namespace devices::second_screen {

class TPictureBox;
class TMarquee;

struct TValuePanelWidgets
{
    QFrame *Frame = nullptr;
    QLabel *Caption = nullptr;
    QLabel *Value = nullptr;
};

class TFrmShowScreen final : public QWidget, public ISecondScreenWindow
{
public:
    //! The vendor line of the tip line: settings of the installation.
    struct TVendor
    {
        std::string Name = "FrontTill";
        std::string DefaultHotline = "400-000-0000";
    };
    static constexpr int kDesignWidth = 668;
    static constexpr int kDesignHeight = 573;
    static constexpr int kTipHeight = 33;
    static constexpr int kPromptWidth = 533;
    static constexpr int kPromptHeight = 373;

    //! The model outlives the window.
    TFrmShowScreen(TSecondScreenModel &model, TVendor vendor, QWidget *parent = nullptr);
    ~TFrmShowScreen() override;

    //! Each showing: the placement, the tip line, then the frame's InitFrame and EnterFrame
    //! (ShowScreen below).
    //! Copies what the model shows into the widgets.
    void Refresh();

    // the screen's operations work the window through these
    bool Showing() const override;
    void ShowScreen() override;
    void PlaceConfigured() override;
    void ShowAgain() override;
    void HideScreen() override;
    int FrameWidth() const override;
    int FrameHeight() const override;

    //! The double clicks hide and show the screen again; the key "7" of the listed tenants
    //! hides it (the screen's operations are wired here).
    std::function<void()> OnRestore;
    std::function<void()> OnHide;

    //! Where a video player renders.
    QWidget *VideoSurface() const;
    const TTipLine &TipLine() const { return m_tip; }
    QTableWidget *OrderGridWidget() const { return m_orderGrid; }
    QStackedWidget *Pages() const { return m_pages; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    //! Places the window; false when it may not show there (it would cover the till's own
    //! window on a single monitor).
    bool Place();
    void PlacePrompt();
    void ShowAsNormalWindow();
    void PaintGrid(QTableWidget &table, const TScreenGrid &grid, bool centredHeader);

    TSecondScreenModel &m_model;
    TVendor m_vendor;
    TTipLine m_tip;

    QWidget *m_main = nullptr;
    QWidget *m_top = nullptr;
    QFrame *m_productAll = nullptr;
    QLabel *m_product = nullptr;
    QFrame *m_calc = nullptr;
    QLabel *m_weight = nullptr;
    QLabel *m_weightUnit = nullptr;
    QTableWidget *m_paymentGrid = nullptr;
    TValuePanelWidgets m_price, m_amount, m_money, m_total;
    QWidget *m_right = nullptr;
    QTableWidget *m_orderGrid = nullptr;
    QFrame *m_pay = nullptr;
    QLabel *m_change = nullptr;
    QLabel *m_payTotal = nullptr;
    QLabel *m_payDiscount = nullptr;
    QLabel *m_payReceive = nullptr;
    QLabel *m_discount = nullptr;
    QStackedWidget *m_pages = nullptr;
    TPictureBox *m_carousel = nullptr;
    QLabel *m_strip = nullptr;
    QFrame *m_card = nullptr;
    QLabel *m_cardNo = nullptr;
    QLabel *m_cardBalance = nullptr;
    QLabel *m_cardPoint = nullptr;
    QLabel *m_qcodeMoney = nullptr;
    TPictureBox *m_qcode = nullptr;
    QLabel *m_qcodeTips = nullptr;
    QTableWidget *m_couponGrid = nullptr;
    QLabel *m_checkName = nullptr;
    QLabel *m_checkPhone = nullptr;
    QLabel *m_checkBirth = nullptr;
    QLabel *m_checkSex = nullptr;
    TPictureBox *m_prompt = nullptr;
    QWidget *m_video = nullptr;
    TPictureBox *m_itemPicture = nullptr;
    QLabel *m_tipStill = nullptr;
    TMarquee *m_marquee = nullptr;
    //! The last placement covered the till's window on a single monitor: the window stays hidden.
    bool m_coversTill = false;
};

//! The installed family that stands for a design font ("微软雅黑" is the CJK font here).
QString ScreenFontFamily(const std::string &designFamily);

} // namespace devices::second_screen
