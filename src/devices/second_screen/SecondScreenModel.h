// The customer second screen as plain data: a picture carousel or a video loop between sales,
// the order while selling, the tenders and the change while paying. The model keeps everything
// the window shows (panels with their texts, captions and visibility, the page of the left
// area, the order and payment grids as rows of cells with their looks, the carousel and item
// pictures); the Qt view only paints it and forwards the timers' and player's events.
//
// Threads: the user-interface thread only (the timers run through core::IScheduler).
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "devices/second_screen/ScreenImages.h"
#include "devices/second_screen/VideoPlayer.h"
#include "model/sales.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class TTicketSendDetailArray;
}

namespace devices::second_screen {

enum class TCellAlign { Left, Center, Right };

struct TScreenCell
{
    std::string Text;
    TCellAlign Align = TCellAlign::Left;
    std::uint32_t Color = 0x000000; //!< RGB
    bool Bold = false;
    //! The cell spans the whole row (the name row of an order line).
    bool Merged = false;
    //! The line the row shows (the name row's first cell); the idle switch reads it.
    const void *Object = nullptr;
};

struct TScreenGrid
{
    std::vector<std::string> Headers;
    //! The rows below the header; at least one (an empty grid has one empty row).
    std::vector<std::vector<TScreenCell>> Rows;
    //! The selected row of Rows, scrolled into view; -1 none.
    int SelectedRow = -1;
    bool Visible = true;
    int Width = 0;
    int RowHeight = 35;
    std::vector<int> ColumnWidths;
    std::string FontName = "微软雅黑";
    int FontSize = 16;

    //! Rows with the header, as the grid counts them.
    int RowCount() const { return static_cast<int>(Rows.size()) + 1; }
    //! Empties the grid to one empty row.
    void Clear();
};

struct TScreenPanel
{
    std::string Text;
    std::string Caption;
    bool Visible = true;
    int Width = 0;
};

//! A picture on screen: a still kept in memory, or a file shown animated; neither: cleared.
struct TScreenPicture
{
    TStillPtr Still;
    std::filesystem::path AnimatedFile;
    bool Empty() const { return !Still && AnimatedFile.empty(); }
};

enum class TScreenPage { Image, Video, QCode, Coupon, PosImage, DeliverCard };
enum class TScreenMode { Pictures = 1, Video = 3 };

//! The tip line at the bottom of the window.
struct TTipLine
{
    std::string Text;        //!< the still text (the strip under the marquee)
    std::string MarqueeText; //!< the scrolling text
    bool Scrolling = true;   //!< false: the marquee stops and hides, the still text shows
    //! "ff0000" red, "000000" the window-text colour; empty: the design colour.
    std::string Colour;
};

//! What the tip line shows for the display settings, the configured hotline and the vendor.
TTipLine MakeTipLine(const std::string &vendorName,
                     const std::string &defaultHotline,
                     const std::string &serviceHotline,
                     const std::string &scrollingIdleMessage,
                     const std::string &messageColor,
                     bool messageFixed);

//! The window's rectangle on the desktop, from the display settings and the monitors.
struct TScreenRect
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximised = false;
};
//! With SecondScreenFixed: maximised on the monitor whose left edge is the primary's right
//! edge (`rightMonitor`, when there is one), else at the primary's right edge; otherwise the
//! configured rectangle.
TScreenRect PlaceSecondScreen(bool fixed,
                              int top,
                              int left,
                              int width,
                              int height,
                              int primaryWidth,
                              const TScreenRect *rightMonitor);

//! Whether the window may be shown at `rect`: on a desktop of the primary monitor alone, a
//! window that would overlap it covers the till's own keys (设置, 退出 and the rest) and is not
//! shown; with another monitor, or lying outside the primary one, it is.
bool SecondScreenMayShow(const TScreenRect &rect, int primaryWidth, int primaryHeight, bool otherMonitor);

//! How a payment-code picture reached the screen: its bytes, or why there are none.
struct TFetchedCode
{
    bool Ok = false;
    std::string Body;
    std::string Failure;
};

//! Fetches the picture of a payment code away from the user-interface thread; `done` runs on
//! the user-interface thread once, whether the fetch worked or not.
class IPayCodeFetcher
{
public:
    virtual ~IPayCodeFetcher() = default;
    virtual void Fetch(const std::string &url, std::function<void(TFetchedCode)> done) = 0;
};

//! The prompt overlay's pictures by kind.
enum class TPayPromptKind { Request = 0, Success = 1, Failure = 2, Hide = 3, Evaluation = 11 };

//! What the screen works with.
struct TSecondScreenParts
{
    std::filesystem::path ProgramDir; //!< "photo", "video" and "POSImages" are beside it
    core::IScheduler *Scheduler = nullptr;
    core::IPrompt *Prompt = nullptr;
    IStillDecoder *Decoder = nullptr;
    IVideoPlayer *Player = nullptr; //!< null: no video unless MakePlayer makes one
    //! Makes the player the first time the screen has a video to show (null, with the reason
    //! set, when this machine plays none); empty: the screen stays with Player.
    std::function<IVideoPlayer *(std::string &whyNot)> MakePlayer;
    TFindRecentImages FindRecent;
    std::string PayHide; //!< the Config.xml server setting
    //! Where the four prompt pictures are ("PayRequest.png" and the others); empty: none.
    std::filesystem::path PromptPictures;
    //! The payment-code pictures; null: a payment code shows its failure.
    IPayCodeFetcher *PayCodes = nullptr;
};

class TSecondScreenModel
{
public:
    static constexpr std::chrono::milliseconds kIdleInterval{10000};
    static constexpr std::chrono::milliseconds kDefaultCarouselInterval{8000};

    explicit TSecondScreenModel(TSecondScreenParts parts);
    ~TSecondScreenModel();
    TSecondScreenModel(const TSecondScreenModel &) = delete;
    TSecondScreenModel &operator=(const TSecondScreenModel &) = delete;

    // --- showing ------------------------------------------------------------------------------
    //! Each showing of the window: the frame's size, the video list or the carousel, the grid
    //! geometry; then Initialized holds.
    void InitFrame(int width, int height);
    //! After InitFrame: the panel widths, the carousel reload when the pictures changed, the
    //! strip height, the carousel interval and its first tick, the empty order.
    void EnterFrame();
    bool Initialized() const { return m_initialized; }

    // --- operations ---------------------------------------------------------------------------
    //! Null empties the screen; else the selling, payment or paid view. Nothing before the
    //! first showing.
    void ShowOrder(model::TPosOrder *order, bool showPayments, double estimatedDiscount);
    void ShowWeight(double weight);
    //! The carousel or video page, then the empty order.
    void Reset();
    //! The carousel or video page when another page is showing.
    void ShowIdlePage();
    //! The player of the video loop (null: none); before the first showing.
    void SetPlayer(IVideoPlayer *player);
    //! The player, made now when it was not yet; false (logged why) when there is none.
    bool HasPlayer();
    //! The card and check pages put a placeholder on the empty grid: it keeps the order panels up.
    void SetOrderGridPlaceholder(const void *object);
    //! The carousel timer stopped (the window is being hidden).
    void StopCarousel();

    // --- pages and prompts --------------------------------------------------------------------
    //! The member card in the strip (masked as the sale parameters say). Nothing before the
    //! first showing.
    void ShowCard(const std::string &cardNo, const std::string &phone, double balance, double points,
                  double presentMoney);
    //! The QR page with the payment code fetched from `url` (the pay centre's address in front
    //! of a relative one). Nothing before the first showing.
    void ShowPayCode(const std::string &url, const std::string &payTypeName, double amount);
    //! The QR page with the supplementary payment's code from a file. Nothing before the first
    //! showing.
    void ShowSupplementCode(const std::filesystem::path &file, double amount);
    //! The started coupons of this branch. Nothing before the first showing.
    void ShowCoupons(const model::TTicketSendDetailArray &coupons);
    //! The new member's data for the customer to check. Nothing before the first showing.
    void ShowMemberCheck(const std::string &name, const std::string &phone, const std::string &sex,
                         core::TDateTime birthday);
    //! False while the till is locked: "暂停收银" in the strip and the idle switch off.
    void SetCashierActive(bool active);
    bool CashierActive() const { return m_cashierActive; }
    //! The prompt overlay: a request or result picture for a few seconds, the evaluation
    //! picture until hidden, or (Hide) none.
    void ShowPayPrompt(int kind);
    void HidePayPrompt();
    //! One second of the overlay's countdown.
    void PayPromptTick();

    // --- events -------------------------------------------------------------------------------
    void CarouselTick();
    void IdleTick();
    void VideoFinished();
    void VideoFailed(const std::string &reason);

    //! Called after every change of what the screen shows.
    std::function<void()> Changed;

    // --- what the screen shows ----------------------------------------------------------------
    TScreenPanel Price, Weight, Money, Total;
    TScreenPanel Product;     //!< the item name (pnlProductAll)
    TScreenPanel Calc;        //!< the scale weight
    TScreenPanel WeightUnit;  //!< the unit label beside the weight
    TScreenPanel Discount;    //!< the member-saving hint
    TScreenPanel Strip;       //!< the message strip under the carousel picture
    bool CardVisible = false; //!< the member card panel in the strip
    bool CardBalanceVisible = true;
    bool TopVisible = true;
    bool RightVisible = true;
    int RightWidth = 409;
    //! The pay summary under the order grid.
    bool PayVisible = false;
    std::string ChangeText, PayTotalText, PayDiscountText, PayReceiveText;
    TScreenGrid OrderGrid;
    TScreenGrid PaymentGrid;
    TScreenPage Page = TScreenPage::Image;
    TScreenPicture Carousel;
    TScreenPicture ItemPicture;
    //! The prompt pictures of the payment requests and results, loaded by InitFrame.
    TStillPtr PayRequestPicture, PaySuccessPicture, PayFailurePicture, EvaluationPicture;
    //! The height of the strip under the carousel picture (the card strip is higher).
    int StripHeight = 0;
    //! The member card in the strip: number and phone, balance, points.
    std::string CardNoText, CardBalanceText, CardPointText;
    //! The QR page: the amount line, the tip line and the code (stretched or as it is).
    std::string QCodeMoneyText = "单据总额：0.00";
    std::string QCodeTipsText = "请用支付宝扫一扫完成付款";
    TScreenPicture QCodePicture;
    bool QCodeStretched = false;
    //! The coupon page's grid.
    TScreenGrid CouponGrid;
    //! The member check page.
    std::string CheckName, CheckPhone, CheckBirth, CheckSex;
    //! The prompt overlay over the whole frame.
    bool PromptVisible = false;
    TStillPtr PromptPicture;
    bool PromptStretched = false;

    TScreenMode Mode() const { return m_mode; }
    int CardStripHeight() const { return m_cardStripHeight; }
    //! -1 keeps the overlay until it is hidden.
    int PayPromptCountdown() const { return m_payCountdown; }
    std::chrono::milliseconds CarouselInterval() const { return m_carouselInterval; }
    bool CarouselRunning() const { return m_carouselTimer != 0; }
    const std::vector<std::filesystem::path> &VideoFiles() const { return m_videoFiles; }
    const TCarouselImages &Images() const { return m_images; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool LoadImages();
    void StartVideo();
    void PlayVideo(std::size_t index);
    void FallBackToPictures();
    void StartCarousel();
    void RestartIdle();
    void ShowPanelsAgain();
    void ShowEmptyOrder();
    void ShowPaidView(const model::TPosOrder &order);
    void ShowSellingView(model::TPosOrder &order, bool showPayments, double estimatedDiscount);
    void ShowLastLine(model::TPosOrder &order, const model::TPosOrderDetail &line, double estimatedDiscount);
    void ShowItemPicture(const model::TPosOrderDetail &line);
    void FillOrderGrid(const model::TPosOrder &order);
    void FillPaymentGrid(const model::TPosOrder &order, double &paid);
    void ShowPaymentPanels(const model::TPosOrder &order, double toPay);
    bool IsNormalArrangement() const;
    void Notify();
    void ShowCodePage(std::string moneyLine, std::string tips);
    void KeepPanelsUp();
    void PayCodeArrived(unsigned long request, const TFetchedCode &code);
    //! Logged and shown in a box: the page shows no code.
    void ShowCodeFailure(const std::string &text);
    void StopPayTimer();

    TSecondScreenParts m_parts;
    bool m_initialized = false;
    bool m_cashierActive = true;
    int m_width = 0;
    int m_height = 0;
    TScreenMode m_mode = TScreenMode::Pictures;
    TCarouselImages m_images;
    std::size_t m_imageIndex = 0;
    std::vector<std::filesystem::path> m_videoFiles;
    std::size_t m_videoIndex = 0;
    std::size_t m_videoFailures = 0;
    bool m_entered = false;
    int m_cardStripHeight = 0;
    std::chrono::milliseconds m_carouselInterval = kDefaultCarouselInterval;
    core::IScheduler::TimerId m_carouselTimer = 0;
    core::IScheduler::TimerId m_idleTimer = 0;
    std::filesystem::path m_itemPictureFile;
    int m_payCountdown = 0;
    core::IScheduler::TimerId m_payTimer = 0;
    //! The payment code asked for last; a picture of an earlier one is dropped.
    unsigned long m_codeRequest = 0;
    //! Gone with the model: a picture arriving later finds it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace devices::second_screen
