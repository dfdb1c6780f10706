/*
 * Holds what the customer screen shows (page, panels, grids, pictures) and calls Changed when it
 * should be redrawn. InitFrame chooses between video and pictures and sets the layout; EnterFrame
 * then sizes the panels and starts the carousel. ShowOrder sends an order to the empty, selling or
 * paid view, and does nothing before InitFrame has run. A repeating idle timer returns the screen
 * to its video or picture page when no order is on display. Videos that cannot be played end in
 * the picture carousel.
 */
#include "devices/second_screen/SecondScreenModel.h"

#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/members/CoinWallet.h"
#include "calc/members/MemberRepricing.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/AsciiText.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "model/StateOps.h"
#include "params/layout/TouchLayout.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace devices::second_screen {

namespace {

constexpr int kTopStripHeight = 160;
constexpr std::uint32_t kPaymentRowColour = 0x0C2646; // a dark blue

std::string Money2(double value)
{
    return core::FormatFloat("0.00", value);
}

std::string Amount3(double value)
{
    return core::FormatFloat("0.000", value);
}

bool IsCouponDiscountLine(const model::TPosOrderDetail &line)
{
    // Both fields must match. Such a line is left out of the order grid, and its money changes
    // sign in the last-line panels.
    return line.OrderDetailType == "消费券" && line.OrderDetailLotNumber == "消费折扣券";
}

bool LineStateHas(const model::TPosOrderDetail &line, const model::TState &state)
{
    const model::TState *own = line.PeekOrderDetailState();
    return own && model::StateContains(*own, state);
}

//! A kilogram line shown per jin: prices halved, amounts doubled.
bool ShownPerJin(const model::TPosOrderDetail &line, bool userJinPrice)
{
    // The item is tested first, so the unit is asked only of a line that has one. 1.5 kg at 10.00
    // becomes 3.000 at 5.00: the product, and so the line's money, is unchanged.
    return userJinPrice && line.PeekPosItem() && calc::GetOrderDetailUnit(line) == "公斤";
}

bool ShowScreenJin(const config::TRetailPosConfig &settings)
{
    return settings.TouchFormStyleXml && settings.TouchFormStyleXml->ShowScreenJin;
}

std::string LineCaption(const model::TPosOrderDetail &line)
{
    std::string caption = line.OrderDetailItem;
    const char *mark = nullptr;
    // The first matching flag decides, so a line gets one mark at most: the quantity promotion
    // comes before the money promotion, which turns into a gift mark when the price is zero.
    if (line.OrderDetailPolicyPromotionQuantityFlag)
        mark = "【特价】";
    else if (line.OrderDetailPolicyPromotionMoneyFlag)
        mark = std::fabs(line.OrderDetailPrice) < 1e-12 ? "【赠送】" : "【促销】";
    else if (line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyDiscountFlag
             || line.OrderDetailPolicyFlag == 6
             || (line.OrderDetailPolicyPresentFlag
                 && !LineStateHas(line, model::PosOrderDetailStatePresent())))
        mark = "【促销】";
    if (mark)
        caption = mark + caption;
    const std::string &type = line.OrderDetailType;
    if (type == "消费券") {
        caption += "(消费券)";
    } else if (type == "返现金") {
        caption += "(返现金)";
    } else if (type == "抵价货物") {
        caption += "(抵价购物)";
    } else if (type == "商品项目") {
        if (!line.OrderDetailLotNumber.empty())
            caption += "[" + line.OrderDetailLotNumber + "]";
        // The first state found, in the order present, return, cancel, is put in front of the
        // promotion mark; the break keeps a second state from being added.
        for (const model::TState *state : {&model::PosOrderDetailStatePresent(),
                                           &model::PosOrderDetailStateReturn(),
                                           &model::PosOrderDetailStateCancel()})
            if (LineStateHas(line, *state)) {
                caption = "【" + state->Name + "】" + caption;
                break;
            }
    }
    return caption;
}

std::string LinePriceText(double price, double stdPrice)
{
    // Differences up to half a cent count as equal, and the tiny extra absorbs floating-point
    // error at that limit. A line sold at 8 with a standard price of 10 shows both, the standard
    // price first.
    if (std::fabs(price - stdPrice) <= 0.005 + 1e-9)
        return calc::FormatItemPrice(price) + "  ";
    return calc::FormatItemPrice(stdPrice) + "/" + calc::FormatItemPrice(price) + " ";
}

TScreenCell GridCell(std::string text, TCellAlign align, std::uint32_t colour, bool bold)
{
    TScreenCell cell;
    cell.Text = std::move(text);
    cell.Align = align;
    cell.Color = colour;
    cell.Bold = bold;
    return cell;
}

int LineCount(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    // An order without a line array counts as 0, so loops over the count never touch the null
    // array.
    return lines ? lines->Count() : 0;
}

int PaymentCount(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    return payments ? payments->Count() : 0;
}

} // namespace

void TScreenGrid::Clear()
{
    // An empty grid still has one row of blank cells, where SetOrderGridPlaceholder can put its
    // marker. The row is as wide as Headers, so the headers must be set before Clear is called.
    Rows.assign(1, std::vector<TScreenCell>(Headers.size()));
    SelectedRow = -1;
}

TTipLine MakeTipLine(const std::string &vendorName,
                     const std::string &defaultHotline,
                     const std::string &serviceHotline,
                     const std::string &scrollingIdleMessage,
                     const std::string &messageColor,
                     bool messageFixed)
{
    TTipLine tip;
    tip.Text = vendorName + " 客服热线：" + defaultHotline;
    tip.MarqueeText = vendorName + "&客服热线：" + defaultHotline;
    if (!serviceHotline.empty() && serviceHotline != defaultHotline)
        tip.Text = vendorName + "&客服热线：" + serviceHotline;
    // Just these two spellings are accepted, and case matters: "FF0000" leaves the default colour.
    const bool knownColour = messageColor == "ff0000" || messageColor == "000000";
    // The idle message replaces both texts, whichever hotline was chosen, so this step must come
    // after the hotline text.
    if (!scrollingIdleMessage.empty()) {
        tip.MarqueeText = scrollingIdleMessage;
        tip.Text = scrollingIdleMessage;
        if (knownColour)
            tip.Colour = messageColor;
    }
    if (messageFixed) {
        tip.Scrolling = false;
        if (knownColour)
            tip.Colour = messageColor;
    }
    return tip;
}

TScreenRect PlaceSecondScreen(bool fixed,
                              int top,
                              int left,
                              int width,
                              int height,
                              int primaryWidth,
                              const TScreenRect *rightMonitor)
{
    TScreenRect rect;
    // With a monitor on the right its whole rectangle is taken; copying it overwrites Maximised,
    // which is therefore set again. Without one the window starts where the primary screen ends:
    // Left is 1920 for a primary width of 1920.
    if (fixed) {
        rect.Maximised = true;
        if (rightMonitor) {
            rect = *rightMonitor;
            rect.Maximised = true;
        } else {
            rect.Left = primaryWidth;
            rect.Width = width;
            rect.Height = height;
        }
        return rect;
    }
    rect.Top = top;
    rect.Left = left;
    rect.Width = width;
    rect.Height = height;
    return rect;
}

bool SecondScreenMayShow(const TScreenRect &rect, int primaryWidth, int primaryHeight, bool otherMonitor)
{
    if (otherMonitor)
        return true;
    // The comparisons are strict, so touching edges do not overlap. On a primary 1920 wide, Left
    // 1920 may show; so may Left -1024 with Width 1024, whose right edge is 0.
    const bool overlaps = rect.Left < primaryWidth && rect.Left + rect.Width > 0 && rect.Top < primaryHeight
                          && rect.Top + rect.Height > 0;
    return !overlaps;
}

TSecondScreenModel::TSecondScreenModel(TSecondScreenParts parts)
    : m_parts(std::move(parts))
{
    OrderGrid.Headers = {"品名/单价", "数量", "金额"};
    OrderGrid.Clear();
    PaymentGrid.Headers = {"", "收款方式", "付款金额", "收款金额", "参考单据号", "备注"};
    PaymentGrid.Clear();
    PaymentGrid.Visible = false;
    Price.Caption = "单价(元/千克)";
    Weight.Caption = "数量(千克)";
    Money.Caption = "金额(元)";
    Total.Caption = "应收(元)";
    Calc.Text = "0.000";
    WeightUnit.Text = "公斤";
    Discount.Text = "办理会员，当前订单可优惠￥0.00";
    Discount.Visible = false;
    Strip.Visible = false;
    CouponGrid.Headers = {"消费券名称", "券号", "面值", "有效日期"};
    CouponGrid.Clear();
    CouponGrid.RowHeight = 50;
    CouponGrid.FontName = "Times New Roman";
    // Hooks up the callbacks of a player that was handed in ready-made; with null it does nothing
    // more.
    SetPlayer(m_parts.Player);
}

bool TSecondScreenModel::HasPlayer()
{
    if (m_parts.Player)
        return true;
    if (!m_parts.MakePlayer)
        return false;
    // Made once: a machine that cannot play is not asked again at every show.
    const auto make = std::move(m_parts.MakePlayer);
    // A moved-from std::function has no defined content. Setting it to null makes the emptiness
    // tests here and in InitFrame reliable.
    m_parts.MakePlayer = nullptr;
    std::string whyNot;
    IVideoPlayer *player = nullptr;
    try {
        // A factory that throws is treated like one that returns null: the reason is logged and
        // the screen goes on without video.
        player = make(whyNot);
    } catch (const std::exception &e) {
        whyNot = e.what();
    }
    if (!player) {
        core::LogInfo(core::Format("副屏视频已关闭：%s", whyNot.empty() ? std::string("没有视频播放器") : whyNot));
        return false;
    }
    SetPlayer(player);
    return true;
}

void TSecondScreenModel::SetPlayer(IVideoPlayer *player)
{
    // The old player's callbacks capture this model, so they are removed before it is replaced;
    // otherwise it could still drive the screen. Setting the same player again just renews them.
    if (m_parts.Player && m_parts.Player != player) {
        m_parts.Player->OnFinished = nullptr;
        m_parts.Player->OnFailed = nullptr;
    }
    m_parts.Player = player;
    if (player) {
        player->OnFinished = [this] { VideoFinished(); };
        player->OnFailed = [this](const std::string &reason) { VideoFailed(reason); };
    }
}

TSecondScreenModel::~TSecondScreenModel()
{
    // The timers and the player's callbacks all capture this model and must be gone before its
    // members are. The player is detached but not deleted here.
    StopCarousel();
    StopPayTimer();
    if (m_idleTimer != 0 && m_parts.Scheduler)
        m_parts.Scheduler->Cancel(m_idleTimer);
    if (m_parts.Player) {
        m_parts.Player->OnFinished = nullptr;
        m_parts.Player->OnFailed = nullptr;
    }
}

void TSecondScreenModel::Notify()
{
    if (Changed)
        Changed();
}

bool TSecondScreenModel::LoadImages()
{
    try {
        // m_images changes only when the whole load succeeds. A single undecodable file does not
        // raise; the catch below serves failures such as an unreadable folder, and leaves an empty
        // carousel that CarouselTick skips.
        m_images = LoadCarouselImages(m_parts.ProgramDir / "photo", *m_parts.Decoder, m_parts.FindRecent);
        return true;
    } catch (const std::exception &e) {
        m_images = TCarouselImages();
        m_parts.Prompt->systemBox(
            "提示", core::Format("Photo目录下图片读取失败！[%s]", e.what()), core::SystemIcon::Error);
        return false;
    }
}

void TSecondScreenModel::InitFrame(int width, int height)
{
    params::ISessionState &session = params::Session();
    const auto settings = session.PosConfig();
    // InitFrame can run again on a live screen, so the earlier carousel and video are stopped
    // first. m_entered goes back to false, so a fallback from video does not start the carousel
    // before EnterFrame.
    StopCarousel();
    if (m_mode == TScreenMode::Video && m_parts.Player)
        m_parts.Player->Stop();
    m_initialized = true;
    m_entered = false;
    m_cashierActive = true;
    m_width = width;
    m_height = height;
    if (!settings->PoleDisplay.FixedIdleMessage.empty())
        Strip.Text = settings->PoleDisplay.FixedIdleMessage;

    m_videoFiles.clear();
    const std::filesystem::path videoDir = m_parts.ProgramDir / "video";
    std::error_code error;
    // The folder is read only if a player exists or can still be made. The error_code form turns a
    // missing folder into false instead of an exception.
    if ((m_parts.Player || m_parts.MakePlayer) && std::filesystem::is_directory(videoDir, error)) {
        static const std::vector<std::string> kVideoExtensions = {".AVI", ".WMA", ".RM", ".FALSH",
                                                                  ".MP4", ".MID", ".3GP"};
        for (const auto &entry : std::filesystem::directory_iterator(videoDir, error)) {
            std::error_code kind;
            if (!entry.is_regular_file(kind))
                continue;
            const std::string extension = entry.path().extension().string();
            if (std::any_of(kVideoExtensions.begin(), kVideoExtensions.end(),
                            [&](const std::string &known) { return core::EqualsNoCase(extension, known); }))
                m_videoFiles.push_back(entry.path());
        }
        // Directory order is unspecified; sorting by path fixes the playing order.
        std::sort(m_videoFiles.begin(), m_videoFiles.end());
    }

    if (!m_parts.PromptPictures.empty()) {
        for (auto [name, picture] : {std::pair{"PayRequest.png", &PayRequestPicture},
                                     std::pair{"PaySuccess.png", &PaySuccessPicture},
                                     std::pair{"PayFailure.png", &PayFailurePicture},
                                     std::pair{"Evaluation.png", &EvaluationPicture}}) {
            // Each picture has its own try, so one bad file does not stop the others; its pointer
            // keeps the value it had.
            try {
                *picture = m_parts.Decoder->Decode(m_parts.PromptPictures / name, "PNG");
            } catch (const std::exception &e) {
                core::LogError(core::Format("副屏提示图片%s读取失败%s", name, e.what()));
            }
        }
    }

    // The player is asked for only once a video file has been found. Without a player the list is
    // emptied, which selects the picture mode below.
    if (!m_videoFiles.empty() && !HasPlayer())
        m_videoFiles.clear();

    m_imageIndex = 0;
    if (m_videoFiles.empty()) {
        m_mode = TScreenMode::Pictures;
        // A missing photo folder is no failure and the setup goes on. A folder that fails to load
        // has been reported by LoadImages, and the setup ends here, before the idle timer and the
        // grid sizes.
        if (std::filesystem::is_directory(m_parts.ProgramDir / "photo", error) && !LoadImages())
            return;
        Page = TScreenPage::Image;
    } else {
        m_mode = TScreenMode::Video;
        m_videoIndex = 0;
        m_videoFailures = 0;
        Page = TScreenPage::Video;
        // Page is set to Video before this call because PlayVideo may fall back to pictures, and
        // the fallback moves the page only away from Video.
        PlayVideo(0);
    }
    RestartIdle();

    // The column widths fill the right-hand part: a width of 1366 gives 341 and columns of 170, 85
    // and 85 by whole-number division, and the fixed layouts add up exactly (209 + 100 + 100 =
    // 409, 120 + 55 + 60 = 235).
    if (width >= 1366) {
        RightWidth = width / 4;
        OrderGrid.RowHeight = 35;
        OrderGrid.ColumnWidths = {RightWidth / 2, RightWidth / 4, RightWidth / 4};
        OrderGrid.FontSize = 16;
    } else if (width >= 900) {
        RightWidth = 409;
        OrderGrid.RowHeight = 35;
        OrderGrid.ColumnWidths = {209, 100, 100};
        OrderGrid.FontSize = 16;
    } else {
        RightWidth = 235;
        OrderGrid.RowHeight = 25;
        OrderGrid.ColumnWidths = {120, 55, 60};
        OrderGrid.FontSize = 12;
    }
    OrderGrid.Width = RightWidth;
    OrderGrid.FontName = "微软雅黑";
    Notify();
}

void TSecondScreenModel::EnterFrame()
{
    if (!m_initialized)
        return;
    params::ISessionState &session = params::Session();
    const auto settings = session.PosConfig();
    const auto sale = params::GetPosSaleParam();
    const int w = m_width;
    int v = 0;
    // The panels share the full width. At 1024 the four panels take 256 each and Calc none; at 800
    // Total takes 235 and the other three (800 - 235) / 3 = 188.
    if (w >= 900) {
        v = w / 4;
        Total.Width = v;
        Calc.Width = 0;
    } else {
        Calc.Width = 235;
        Total.Width = 235;
        v = (w - 235) / 3;
    }
    Price.Width = Weight.Width = Money.Width = v;

    if (m_mode == TScreenMode::Pictures) {
        // The flag is read and cleared in one call before loading, so a change signalled during
        // the load stays set for the next EnterFrame.
        if (session.Memos().ScreenImagesChanged.exchange(false)) {
            core::LogInfo("开始刷新副屏图片");
            if (!LoadImages())
                return;
            m_imageIndex = 0;
            core::LogInfo("完成刷新副屏图片");
        }
        const int configuredWidth = settings->PoleDisplay.SecondScreenWidth;
        const int configuredHeight = settings->PoleDisplay.SecondScreenHeight;
        if ((configuredWidth == 800 && configuredHeight == 600)
            || (configuredWidth == 1024 && configuredHeight == 768)) {
            m_cardStripHeight = 132;
        } else {
            const int imageHeight = std::max(0, m_height - kTopStripHeight);
            // The strip gets the quarter left over below the picture. For a height of 1080: 1080 -
            // 160 = 920, 920 * 3 / 4 = 690, strip 230. The max above keeps a very low frame from
            // giving a negative height.
            m_cardStripHeight = imageHeight - imageHeight * 3 / 4;
        }
        StripHeight = m_cardStripHeight;
        // The first positive setting wins: the sale parameter, then the display's own time, then
        // the default. Both settings are multiplied by 1000 to get milliseconds.
        if (sale->AssistScreenPictureCarousel > 0)
            m_carouselInterval = std::chrono::milliseconds(sale->AssistScreenPictureCarousel * 1000);
        else if (settings->PoleDisplay.ImageTime > 0)
            m_carouselInterval = std::chrono::milliseconds(settings->PoleDisplay.ImageTime * 1000);
        else
            m_carouselInterval = kDefaultCarouselInterval;
        StartCarousel();
        // The timer fires only after a full interval, so the first picture is shown by hand.
        CarouselTick();
    } else {
        StopCarousel();
    }
    // From here on FallBackToPictures may start the carousel itself.
    m_entered = true;

    // The list names the tenants whose card balance is hidden: being in it turns the flag off.
    CardBalanceVisible =
        !session.TenantLists().Contains(config::tenantlist::AnyCardType, session.BookCode());
    ShowOrder(nullptr, false, 0);
    WeightUnit.Visible = sale->EnableWeightRatio;
    if (sale->EnableWeightRatio)
        WeightUnit.Text = sale->WeightUnit;
    Notify();
}

void TSecondScreenModel::StartCarousel()
{
    // Cancelling first keeps a single carousel timer alive; a second one would make the pictures
    // advance too fast.
    StopCarousel();
    m_carouselTimer = m_parts.Scheduler->Every(m_carouselInterval, [this] { CarouselTick(); });
}

void TSecondScreenModel::StopCarousel()
{
    if (m_carouselTimer != 0 && m_parts.Scheduler)
        m_parts.Scheduler->Cancel(m_carouselTimer);
    // 0 means no timer, so stopping twice is harmless.
    m_carouselTimer = 0;
}

void TSecondScreenModel::RestartIdle()
{
    // Replacing the timer starts the wait anew. ShowOrder does this at every call, so the idle
    // page comes a full interval after the last update at the earliest.
    if (m_idleTimer != 0)
        m_parts.Scheduler->Cancel(m_idleTimer);
    m_idleTimer = m_parts.Scheduler->Every(kIdleInterval, [this] { IdleTick(); });
}

void TSecondScreenModel::CarouselTick()
{
    const std::size_t n = m_images.Pictures.size();
    // A single picture is handled once: afterwards the index is 1 and later ticks return without a
    // redraw.
    if (n == 0 || (n == 1 && m_imageIndex == 1))
        return;
    // The index is wrapped here, not where it is advanced: with three pictures it runs 0, 1, 2, 3
    // and 3 becomes 0. The test above ensures that n - 1 cannot underflow.
    if (m_imageIndex > n - 1)
        m_imageIndex = 0;
    const model::TSystemImageArray &records = *m_images.Records;
    // Records belong to pictures by position, which holds only if the counts agree. Otherwise each
    // picture is shown in turn without a date test.
    if (records.Count() == 0 || static_cast<std::size_t>(records.Count()) != n) {
        Carousel = TScreenPicture{m_images.Pictures[m_imageIndex], {}};
        ++m_imageIndex;
        Notify();
        return;
    }
    const core::TDateTime now = params::Session().Now();
    const model::TSystemImage *entry = records.GetItems(static_cast<int>(m_imageIndex));
    if (!entry) {
        ++m_imageIndex;
        return;
    }
    const model::TSystemImage &record = *entry;
    // With no active record at all the screen is blanked. If another record is active but this one
    // may not show, Carousel is left alone and the previous picture stays for one more turn.
    if (!HasActiveImage(records, now)) {
        Carousel = TScreenPicture();
    } else if (CanShowThisTurn(record, now)) {
        // For a GIF the file's path is handed over in place of the decoded picture, which is just
        // its first frame.
        if (core::EqualsNoCase(record.SystemImageType, ".GIF"))
            Carousel = TScreenPicture{
                nullptr, m_parts.ProgramDir / "photo" / (record.SystemImageId + record.SystemImageType)};
        else
            Carousel = TScreenPicture{m_images.Pictures[m_imageIndex], {}};
    }
    ++m_imageIndex;
    Notify();
}

void TSecondScreenModel::IdleTick()
{
    if (!m_cashierActive)
        return;
    // An object in the first cell means that an order line or a placeholder is on display, and the
    // idle page must not cover it.
    if (!OrderGrid.Rows.empty() && !OrderGrid.Rows.front().empty()
        && OrderGrid.Rows.front().front().Object)
        return;
    ShowIdlePage();
    RightVisible = false;
    TopVisible = false;
    if (Page == TScreenPage::Image)
        Strip.Visible = false;
    Notify();
}

void TSecondScreenModel::SetOrderGridPlaceholder(const void *object)
{
    if (OrderGrid.Rows.empty())
        OrderGrid.Clear();
    // The pointer serves as a marker: IdleTick tests it for null and does not follow it. Passing
    // null lets the screen go idle again.
    if (!OrderGrid.Rows.front().empty())
        OrderGrid.Rows.front().front().Object = object;
}

void TSecondScreenModel::PlayVideo(std::size_t index)
{
    const std::size_t n = m_videoFiles.size();
    // Each file is tried once, beginning at index and wrapping round: with three files and index 2
    // the order is 2, 0, 1. m_videoIndex changes only when Play has accepted a file; if none is
    // accepted the screen falls back to pictures.
    for (std::size_t tried = 0; tried < n; ++tried) {
        const std::size_t i = (index + tried) % n;
        const std::string path = m_videoFiles[i].string();
        core::LogInfo(core::Format("播放视频文件[%d][%s]", static_cast<int>(i), path));
        try {
            m_parts.Player->Play(m_videoFiles[i]);
            m_videoIndex = i;
            return;
        } catch (const std::exception &e) {
            core::LogError(core::Format("文件播放错误[%d][%s][%s]", static_cast<int>(i), path, e.what()));
        }
    }
    FallBackToPictures();
}

void TSecondScreenModel::VideoFinished()
{
    // A callback that arrives after the change to pictures is ignored here and in VideoFailed.
    if (m_mode != TScreenMode::Video || m_videoFiles.empty())
        return;
    // A video played to its end clears the count, so VideoFailed counts failures in a row.
    m_videoFailures = 0;
    PlayVideo((m_videoIndex + 1) % m_videoFiles.size());
    Notify();
}

void TSecondScreenModel::VideoFailed(const std::string &reason)
{
    if (m_mode != TScreenMode::Video || m_videoFiles.empty())
        return;
    core::LogError(core::Format("文件播放错误[%d][%s][%s]", static_cast<int>(m_videoIndex),
                                m_videoFiles[m_videoIndex].string(), reason));
    // Handles failures the player reports after Play has returned. With three files the first two
    // failures move on to the next file, and the third in a row gives up on video.
    if (++m_videoFailures >= m_videoFiles.size()) {
        FallBackToPictures();
    } else {
        PlayVideo((m_videoIndex + 1) % m_videoFiles.size());
    }
    Notify();
}

void TSecondScreenModel::FallBackToPictures()
{
    // A screen with no playable video shows the carousel instead of a black window.
    core::LogInfo("视频文件均无法播放，副屏改为图片轮播");
    m_parts.Player->Stop();
    m_mode = TScreenMode::Pictures;
    // Another page, such as a coupon or a payment code, stays in front; the carousel then appears
    // at the next return to the idle page.
    if (Page == TScreenPage::Video)
        Page = TScreenPage::Image;
    std::error_code error;
    if (std::filesystem::is_directory(m_parts.ProgramDir / "photo", error))
        LoadImages();
    m_imageIndex = 0;
    // Before EnterFrame nothing is started here, because EnterFrame starts the carousel itself
    // once the mode is Pictures.
    if (m_entered) {
        StartCarousel();
        CarouselTick();
    }
}

void TSecondScreenModel::ShowIdlePage()
{
    const TScreenPage idle = m_mode == TScreenMode::Video ? TScreenPage::Video : TScreenPage::Image;
    // The redraw is requested only on a real change of page.
    if (Page != idle) {
        Page = idle;
        Notify();
    }
}

void TSecondScreenModel::ShowWeight(double weight)
{
    Calc.Text = Amount3(weight);
    Notify();
}

void TSecondScreenModel::Reset()
{
    if (!m_initialized)
        return;
    ShowIdlePage();
    ShowOrder(nullptr, false, 0);
}

bool TSecondScreenModel::IsNormalArrangement() const
{
    // Without "HIDE" in PayHide, matched with case, the panels are never swapped.
    if (m_parts.PayHide.find("HIDE") == std::string::npos)
        return true;
    const auto shift = params::Session().ActiveShift();
    if (!shift)
        return true; // no shift open: the normal arrangement
    // The start of the open shift decides, so the arrangement holds for the whole shift: a second
    // of 31 is odd and normal, 30 is even and swapped.
    return core::DecodeTime(shift->ShiftTableStart).second % 2 != 0;
}

void TSecondScreenModel::ShowPanelsAgain()
{
    // RightVisible tells whether IdleTick has hidden the panels. While they are visible nothing is
    // reset, so a strip text set by another view is not overwritten by each order update.
    if (RightVisible)
        return;
    RightVisible = true;
    TopVisible = true;
    if (Page == TScreenPage::Image)
        Strip.Visible = true;
    StripHeight = m_cardStripHeight;
    const auto settings = params::Session().PosConfig();
    if (!settings->PoleDisplay.FixedIdleMessage.empty())
        Strip.Text = settings->PoleDisplay.FixedIdleMessage;
}

void TSecondScreenModel::ShowOrder(model::TPosOrder *order, bool showPayments, double estimatedDiscount)
{
    if (!m_initialized)
        return;
    // The panels come back before a view is chosen, because this may switch the strip on and the
    // empty and selling views then set it as they need.
    ShowPanelsAgain();
    RestartIdle();
    if (!order)
        ShowEmptyOrder();
    else if (const model::TState *state = order->PeekOrderState();
             state && model::StateContains(*state, model::PosOrderStateCompleted()))
        ShowPaidView(*order);
    else
        ShowSellingView(*order, showPayments, estimatedDiscount);
    Notify();
}

void TSecondScreenModel::ShowEmptyOrder()
{
    ShowIdlePage();
    Price.Caption = "单价(元/千克)";
    Weight.Caption = "数量(千克)";
    Money.Caption = "金额(元)";
    Price.Text = Weight.Text = Total.Text = Money.Text = "0.00";
    Product.Text.clear();
    Total.Caption = "合计(元)";
    // Clearing also drops the grid's pointers to the previous order's lines, which lets IdleTick
    // take over.
    OrderGrid.Clear();
    CardVisible = false;
    Discount.Visible = false;
    Strip.Visible = false;
}

void TSecondScreenModel::ShowPaymentPanels(const model::TPosOrder &order, double toPay)
{
    double change = order.OrderChange;
    // The part of the change that goes to the coin wallet is not handed out, so it is taken off:
    // change 3.70 with 0.70 to the wallet shows 3.00. A negative remainder shows as 0.
    if (params::IsCardChangeEnabled() && order.CardUserChangeEnabled) {
        const double kept = order.OrderChange - calc::CalcCoinWalletMoney(order.OrderChange, *m_parts.Prompt);
        change = kept > 0 ? kept : 0;
    }
    TScreenPanel discount{Money2(order.OrderDiscountMoney + order.OrderMgrDiscountMoney), "优惠(元)"};
    TScreenPanel due{Money2(toPay), "待付(元)"};
    TScreenPanel back{Money2(change), "找零(元)"};
    TScreenPanel receivable{Money2(order.OrderPaymentMoney), "应收(元)"};
    // Text and caption change places together, so every amount keeps its right label: the discount
    // trades places with the amount due, and the change with the amount receivable.
    if (!IsNormalArrangement()) {
        std::swap(discount, due);
        std::swap(back, receivable);
    }
    // Copies just the text and caption. Assigning the whole panel would also overwrite the width
    // that EnterFrame has set.
    auto put = [](TScreenPanel &panel, const TScreenPanel &content) {
        panel.Text = content.Text;
        panel.Caption = content.Caption;
    };
    put(Price, discount);
    put(Weight, due);
    put(Money, back);
    put(Total, receivable);
}

void TSecondScreenModel::ShowPaidView(const model::TPosOrder &order)
{
    ShowIdlePage();
    Discount.Visible = false;
    // What is still to pay counts the tenders taken, as in the payment view: a paid order
    // owes nothing.
    double paid = 0;
    for (int i = 0; i < PaymentCount(order); ++i)
        if (const model::TPayment *payment = order.PeekPaymentArray()->GetItems(i))
            paid += payment->PaymentMoney;
    // For example, an order of 100.00 with a manager discount of 5.00 and tenders of 95.00 leaves
    // 0.00 to pay.
    ShowPaymentPanels(order, order.OrderPaymentMoney - order.OrderMgrDiscountMoney - paid);
    // The lines are removed from the grid, so the idle timer can take the screen back after a
    // finished sale.
    OrderGrid.Clear();
    // ShowSellingView switches this off again for the next order.
    PayVisible = true;
    ChangeText = Money2(order.OrderChange);
    PayTotalText = Money2(order.OrderPaymentMoney);
    PayDiscountText = Money2(order.OrderDiscountMoney);
    PayReceiveText = Money2(calc::SumPaymentReceive(order));
    if (calc::HasCardConsumeWinning(order)) {
        Strip.Visible = true;
        Strip.Text = order.OrderPrintedNum + "恭喜您，中奖了！";
    }
}

void TSecondScreenModel::ShowSellingView(model::TPosOrder &order, bool showPayments, double estimatedDiscount)
{
    const auto sale = params::GetPosSaleParam();
    // Must be settled before ShowLastLine, which works out the possible saving only while the hint
    // is visible.
    Discount.Visible = sale->ShowDiscount && !sale->ShowDiscountOnMain && !params::IsDiscountHintOff();
    // These pages belong to an earlier step and are left when selling goes on. An item picture is
    // not in the list, so it stays until ShowItemPicture replaces it.
    if (Page == TScreenPage::Coupon || Page == TScreenPage::QCode || Page == TScreenPage::DeliverCard)
        ShowIdlePage();
    // An order that already has a card user needs no invitation to become a member; the strip
    // takes the place of the hint.
    if (order.OrderCardUserNum != 0) {
        Discount.Visible = false;
        Strip.Visible = true;
        StripHeight = m_cardStripHeight;
    } else {
        Strip.Visible = false;
    }
    Price.Caption = "单价(元/千克)";
    Weight.Caption = "数量(千克)";
    const int lines = LineCount(order);
    // The panels describe the last line of the order. GetItems may give null, which is handled
    // like an order without lines.
    const model::TPosOrderDetail *last = lines > 0 ? order.PeekPosOrderDetailArray()->GetItems(lines - 1) : nullptr;
    if (last) {
        ShowLastLine(order, *last, estimatedDiscount);
    } else {
        Price.Text = Weight.Text = Total.Text = Money.Text = "0.00";
        Product.Text.clear();
        OrderGrid.Clear();
        PayVisible = false;
        Discount.Visible = false;
    }
    // Runs after the branch above, since it rebuilds the rows in both cases and sets the
    // selection.
    FillOrderGrid(order);
    Calc.Visible = Product.Visible = true;
    PaymentGrid.Visible = false;
    const bool normal = IsNormalArrangement();
    // These captions must follow the same arrangement as the amounts that ShowLastLine puts into
    // Money and Total, or the line's money and the order's total would be mislabelled.
    Money.Caption = normal ? "金额(元)" : "合计(元)";
    Total.Caption = normal ? "合计(元)" : "金额(元)";

    // Comes last because it overwrites the text and caption of all four panels. FillPaymentGrid
    // must run before ShowPaymentPanels, as it supplies the sum already paid.
    if (showPayments || PaymentCount(order) > 0) {
        Calc.Visible = Product.Visible = false;
        PaymentGrid.Visible = true;
        double paid = 0;
        FillPaymentGrid(order, paid);
        ShowPaymentPanels(order, order.OrderPaymentMoney - order.OrderMgrDiscountMoney - paid);
    }
}

void TSecondScreenModel::ShowLastLine(model::TPosOrder &order,
                                      const model::TPosOrderDetail &line,
                                      double estimatedDiscount)
{
    const auto sale = params::GetPosSaleParam();
    const auto style = params::GetTouchFormStyle();
    const auto settings = params::Session().PosConfig();
    const bool screenJin = ShowScreenJin(*settings);
    const model::TPosItem *item = line.PeekPosItem();
    // The item's own unit is the starting point; the per-jin cases below replace these captions
    // where they apply.
    if (item) {
        Price.Caption = core::Format("单价(元/%s)", item->ItemUnit);
        Weight.Caption = core::Format("数量(%s)", item->ItemUnit);
    }
    const bool couponDiscount = IsCouponDiscountLine(line);
    double price = line.OrderDetailPrice;
    // A coupon discount line that carries practically no money shows a price of 0 instead of its
    // stored price.
    if (couponDiscount && line.OrderDetailPaymentMoney < 0.0001)
        price = 0;
    double amount = line.OrderDetailAmount;
    // Price and amount are converted together with their captions: 1.5 kg at 10.00 per kilogram
    // reads 3.000 at 5.00. ShowScreenJin only chooses the name of the unit.
    if (ShownPerJin(line, style && style->UserJinPrice)) {
        const char *unit = screenJin ? "500g" : "斤";
        Price.Caption = core::Format("单价(元/%s)", unit);
        Weight.Caption = core::Format("数量(%s)", unit);
        price /= 2;
        amount *= 2;
    } else if (screenJin && item) {
        const std::string unit = calc::GetOrderDetailUnit(line);
        // The line is already counted in this unit, so the captions change and the figures stay.
        if (unit == "斤" || unit == "500g") {
            Price.Caption = "单价(元/500g)";
            Weight.Caption = "数量(500g)";
        }
    }
    std::string quantity = Amount3(amount);
    // The package weight is multiplied by 1000 and added in grams: an amount of 2 with 0.25 reads
    // "2.000(250g)".
    if (line.PosItemPackageWeight > 0.001)
        quantity += "(" + core::FormatFloat("0", line.PosItemPackageWeight * 1000) + "g)";
    Price.Text = Money2(price);
    Weight.Text = quantity;
    // A coupon discount is shown as a deduction: 5.00 stored on the line appears as -5.00.
    const double lineMoney = couponDiscount ? -line.OrderDetailPaymentMoney : line.OrderDetailPaymentMoney;
    const bool normal = IsNormalArrangement();
    (normal ? Money : Total).Text = Money2(lineMoney);
    (normal ? Total : Money).Text = Money2(order.OrderPaymentMoney);

    if (Discount.Visible) {
        double saving = estimatedDiscount;
        // An estimate passed in by the caller is used as it is; the member discount is worked out
        // here only when that estimate is practically zero.
        if (saving < 0.0001)
            saving = calc::EstimateMemberDiscount(order, sale->ShowDiscountType, sale->ShowDiscountCardType,
                                                  sale->ShowDiscountLevel);
        Discount.Text = core::Format("办理会员，当前订单预估可优惠￥%.2f元", saving);
    }
    PayVisible = false;
    Product.Text = line.OrderDetailItem;
    if (!sale->PosScreenNotDisplay)
        ShowItemPicture(line);
}

void TSecondScreenModel::ShowItemPicture(const model::TPosOrderDetail &line)
{
    const std::filesystem::path folder = m_parts.ProgramDir / "POSImages";
    const std::string base = std::to_string(line.ItemNum);
    std::filesystem::path found;
    std::error_code error;
    // The first existing file wins, so "12.jpg" is taken before "12.png". Both letter cases are
    // listed because file names may be case-sensitive.
    for (const char *extension : {".jpg", ".jpeg", ".png", ".gif", ".JPG", ".JPEG", ".PNG", ".GIF"}) {
        std::filesystem::path candidate = folder / (base + extension);
        if (std::filesystem::is_regular_file(candidate, error)) {
            found = std::move(candidate);
            break;
        }
    }
    // The remembered path is cleared with the picture, so the reuse test below cannot match a
    // picture that is no longer held.
    if (found.empty()) {
        ItemPicture = TScreenPicture();
        m_itemPictureFile.clear();
        return;
    }
    if (found == m_itemPictureFile && !ItemPicture.Empty()) {
        Page = TScreenPage::PosImage; // the same item again: the picture is decoded already
        return;
    }
    try {
        const std::string format = CarouselPictureFormat(found);
        // A GIF is decoded too, although only its path is kept: a damaged file then fails here and
        // is logged instead of being put on the page.
        TStillPtr still = m_parts.Decoder->Decode(found, format);
        ItemPicture = format == "GIF" ? TScreenPicture{nullptr, found} : TScreenPicture{std::move(still), {}};
        // Remembered only after decoding has succeeded, so a file that failed is tried again next
        // time.
        m_itemPictureFile = found;
        Page = TScreenPage::PosImage;
    } catch (const std::exception &e) {
        ItemPicture = TScreenPicture();
        m_itemPictureFile.clear();
        core::LogError(core::Format("商品[%d]图片显示异常[%s]", line.ItemNum, e.what()));
    }
}

void TSecondScreenModel::FillOrderGrid(const model::TPosOrder &order)
{
    const auto style = params::GetTouchFormStyle();
    const bool userJinPrice = style && style->UserJinPrice;
    // Starts from no rows at all, unlike Clear, which would leave a blank first row above the
    // lines.
    OrderGrid.Rows.clear();
    const int lines = LineCount(order);
    for (int i = 0; i < lines; ++i) {
        const model::TPosOrderDetail *entry = order.PeekPosOrderDetailArray()->GetItems(i);
        // Skipped lines take no row, so a row number cannot be turned into a line index by halving
        // it.
        if (!entry || IsCouponDiscountLine(*entry))
            continue;
        const model::TPosOrderDetail &line = *entry;
        // Each line takes two rows: a name row whose first cell is marked as merged, and a row
        // with price, amount and money. Three lines give six rows, and row 5 is selected.
        std::vector<TScreenCell> name(3);
        name[0] = GridCell(LineCaption(line), TCellAlign::Left, 0x000000, true);
        name[0].Merged = true;
        // A plain pointer into the order, not a copy: the grid must be refilled or cleared before
        // anyone follows it once the line is gone. Being non-null, it also holds off the idle
        // page.
        name[0].Object = &line;
        double price = line.OrderDetailPrice;
        double stdPrice = line.OrderDetailStdPrice;
        double amount = line.OrderDetailAmount;
        if (ShownPerJin(line, userJinPrice)) {
            price /= 2;
            stdPrice /= 2;
            amount *= 2;
        }
        std::vector<TScreenCell> detail{
            GridCell(LinePriceText(price, stdPrice), TCellAlign::Right, 0x000000, true),
            GridCell(Amount3(amount), TCellAlign::Right, 0x000000, true),
            GridCell(Money2(line.OrderDetailPaymentMoney), TCellAlign::Right, 0x000000, true),
        };
        OrderGrid.Rows.push_back(std::move(name));
        OrderGrid.Rows.push_back(std::move(detail));
    }
    // If every line was skipped the grid goes back to its single blank row with nothing selected.
    if (OrderGrid.Rows.empty())
        OrderGrid.Clear();
    else
        OrderGrid.SelectedRow = static_cast<int>(OrderGrid.Rows.size()) - 1;
}

void TSecondScreenModel::FillPaymentGrid(const model::TPosOrder &order, double &paid)
{
    PaymentGrid.Rows.clear();
    // The sum is reset here, so the caller's earlier value does not matter.
    paid = 0;
    for (int i = 0; i < PaymentCount(order); ++i) {
        const model::TPayment *entry = order.PeekPaymentArray()->GetItems(i);
        if (!entry)
            continue;
        const model::TPayment &payment = *entry;
        // The six cells must keep the order of the headers set in the constructor. The number
        // comes from the position in the array, so a null entry leaves a gap in the numbering.
        PaymentGrid.Rows.push_back({
            GridCell(std::to_string(i + 1), TCellAlign::Left, kPaymentRowColour, false),
            GridCell(payment.PaymentPayBy, TCellAlign::Left, kPaymentRowColour, false),
            GridCell(core::Format("%.2f", payment.PaymentReceive), TCellAlign::Right, kPaymentRowColour, false),
            GridCell(core::Format("%.2f", payment.PaymentMoney), TCellAlign::Right, kPaymentRowColour, false),
            GridCell(payment.PaymentBillNo, TCellAlign::Left, kPaymentRowColour, false),
            GridCell(payment.PaymentMemo, TCellAlign::Left, kPaymentRowColour, false),
        });
        // Adds the amount credited to the order, not the amount received: 100.00 received with a
        // PaymentMoney of 87.50 counts as 87.50.
        paid += payment.PaymentMoney;
    }
    // Without payments one blank row stays; otherwise the newest payment, the last row, is
    // selected.
    if (PaymentGrid.Rows.empty())
        PaymentGrid.Clear();
    else
        PaymentGrid.SelectedRow = static_cast<int>(PaymentGrid.Rows.size()) - 1;
}

} // namespace devices::second_screen
