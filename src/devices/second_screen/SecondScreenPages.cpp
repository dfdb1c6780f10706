// The pages of the second screen's left area beyond the carousel and the order (the member
// card strip, the QR pages, the coupons, the member check), the checkout-paused strip and the
// prompt overlay.
#include "devices/second_screen/SecondScreenModel.h"

#include "calc/coupons/CouponRules.h"
#include "config/PosConfig.h"
#include "core/AsciiText.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "model/promotions.h"
#include "params/coupons/TicketParams.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"

#include <cmath>

namespace devices::second_screen {

namespace {

constexpr int kCardStripHeight = 176;
constexpr std::chrono::milliseconds kPayPromptTick{1000};
//! What the code and check pages put on the empty order grid (the idle switch reads it).
const int kPanelsPlaceholder = 0;
const int kCouponRow = 0;

std::string Thousands2(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

bool IsWholeAddress(const std::string &url)
{
    const auto startsNoCase = [&](std::string_view prefix) {
        return url.size() >= prefix.size() && core::EqualsNoCase(std::string_view(url).substr(0, prefix.size()), prefix);
    };
    return startsNoCase("http://") || startsNoCase("https://");
}

//! The address without its query part: a payment-code address may carry a token.
std::string AddressForLog(const std::string &url)
{
    return url.substr(0, url.find_first_of("?#"));
}

bool IsPng(const std::string &bytes)
{
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    return bytes.size() > 8 && bytes.compare(0, 8, kSignature, 8) == 0;
}

//! The first 3 characters, "****" and the characters 8 to 11.
std::string MaskPhone(const std::string &phone)
{
    std::string masked = phone.substr(0, 3) + "****";
    if (phone.size() > 7)
        masked += phone.substr(7, 4);
    return masked;
}

} // namespace

void TSecondScreenModel::KeepPanelsUp()
{
    if (OrderGrid.Rows.empty() || OrderGrid.Rows.front().empty() || !OrderGrid.Rows.front().front().Object)
        SetOrderGridPlaceholder(&kPanelsPlaceholder);
}

void TSecondScreenModel::ShowCard(const std::string &cardNo,
                                  const std::string &phone,
                                  double balance,
                                  double points,
                                  double presentMoney)
{
    if (!m_initialized)
        return;
    ShowPanelsAgain();
    RestartIdle();
    StripHeight = kCardStripHeight;
    Strip.Visible = true;
    CardVisible = true;

    const auto sale = params::GetPosSaleParam();
    const bool mask = params::IsMaskOnAssistScreen();
    std::string number = cardNo;
    if (sale->HideCenterThreeCardNum && cardNo.size() > 4 && mask)
        number = params::MaskMiddleThree(cardNo);
    std::string shownPhone(core::TrimControl(phone));
    if (sale->HideCenterFourPhoneNum && !shownPhone.empty() && mask)
        shownPhone = MaskPhone(shownPhone);
    if (!number.empty() && !shownPhone.empty())
        CardNoText = number + " | " + shownPhone;
    else
        CardNoText = number.empty() ? shownPhone : number;

    const auto parameter = params::GetCardParameter();
    if (parameter && parameter->PosReadCardHideInfo) {
        CardBalanceText = CardPointText = "****";
        Notify();
        return;
    }
    CardBalanceText = Thousands2(balance);
    if (presentMoney > 0.001)
        CardBalanceText += "(含赠金" + Thousands2(presentMoney) + ")";
    CardPointText = std::fabs(points + 9999) < 1e-9 ? "暂时无法获取" : Thousands2(points);
    Notify();
}

void TSecondScreenModel::ShowCodePage(std::string moneyLine, std::string tips)
{
    Page = TScreenPage::QCode;
    KeepPanelsUp();
    QCodeMoneyText = std::move(moneyLine);
    QCodeTipsText = std::move(tips);
    QCodePicture = TScreenPicture();
    ++m_codeRequest; // a code asked for before is not wanted any more
}

void TSecondScreenModel::ShowPayCode(const std::string &url, const std::string &payTypeName, double amount)
{
    if (!m_initialized)
        return;
    ShowCodePage("单据总额：" + Thousands2(amount), core::Format("请用%s扫一扫完成付款", payTypeName));
    QCodeStretched = false;
    const std::string address = IsWholeAddress(url) ? url : params::TillRuntime().PayCenterBaseUrl() + url;
    core::LogInfo("支付二维码地址：" + AddressForLog(address));
    Notify();
    const unsigned long request = m_codeRequest;
    if (!m_parts.PayCodes) {
        PayCodeArrived(request, TFetchedCode{false, {}, "无法下载二维码"});
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    m_parts.PayCodes->Fetch(address, [this, alive, request](TFetchedCode code) {
        if (alive.lock())
            PayCodeArrived(request, code);
    });
}

void TSecondScreenModel::PayCodeArrived(unsigned long request, const TFetchedCode &code)
{
    // the customer has moved on: the picture of a page left is dropped
    if (request != m_codeRequest || Page != TScreenPage::QCode)
        return;
    std::string failure = code.Failure;
    if (code.Ok) {
        if (!IsPng(code.Body)) {
            failure = "返回内容不是PNG图片";
        } else {
            try {
                QCodePicture = TScreenPicture{m_parts.Decoder->DecodeData(code.Body, "PNG"), {}};
                Notify();
                return;
            } catch (const std::exception &e) {
                failure = e.what();
            }
        }
    }
    ShowCodeFailure(core::Format("支付二维码显示错误[%s]", failure));
}

void TSecondScreenModel::ShowCodeFailure(const std::string &text)
{
    core::LogError(text);
    Notify();
    if (m_parts.Prompt)
        m_parts.Prompt->systemBox("提示", text, core::SystemIcon::Error);
}

void TSecondScreenModel::ShowSupplementCode(const std::filesystem::path &file, double amount)
{
    if (!m_initialized)
        return;
    ShowCodePage("待补款金额：" + Thousands2(amount), "请扫描二维码进行补款");
    QCodeStretched = true;
    try {
        std::string format = CarouselPictureFormat(file);
        QCodePicture = TScreenPicture{m_parts.Decoder->Decode(file, format.empty() ? "PNG" : format), {}};
        Notify();
    } catch (const std::exception &e) {
        ShowCodeFailure(core::Format("小程序二维码显示错误[%s]", e.what()));
    }
}

void TSecondScreenModel::ShowCoupons(const model::TTicketSendDetailArray &coupons)
{
    if (!m_initialized)
        return;
    Page = TScreenPage::Coupon;
    KeepPanelsUp();
    const core::TDateTime now = params::Session().Now();
    CouponGrid.Rows.clear();
    for (int i = 0; i < coupons.Count(); ++i) {
        const model::TTicketSendDetail *coupon = coupons.GetItems(i);
        if (!coupon)
            continue;
        const double start = coupon->TicketSendDetailValidStart.Value();
        const bool started = start <= 0 || now.Value() >= core::DateOf(coupon->TicketSendDetailValidStart).Value();
        if (!started || !calc::IsTicketForThisBranch(*coupon))
            continue;
        const params::TicketParamPtr param = params::FindTicketParamByName(coupon->TicketSendDetailType);
        std::vector<TScreenCell> row(4);
        row[0].Text = param ? param->TicketName : std::string();
        row[0].Object = &kCouponRow;
        row[1].Text = coupon->TicketSendDetailPrintNum;
        row[2].Text = core::Format("%.2f", coupon->TicketSendDetailValue);
        row[2].Align = TCellAlign::Right;
        row[3].Text = core::FormatDateTime("yyyy-mm-dd", coupon->TicketSendDetailValidDate);
        for (TScreenCell &cell : row)
            cell.Bold = true;
        CouponGrid.Rows.push_back(std::move(row));
    }
    if (CouponGrid.Rows.empty())
        CouponGrid.Clear();
    else
        CouponGrid.SelectedRow = -1;
    Notify();
}

void TSecondScreenModel::ShowMemberCheck(const std::string &name,
                                         const std::string &phone,
                                         const std::string &sex,
                                         core::TDateTime birthday)
{
    if (!m_initialized)
        return;
    Page = TScreenPage::DeliverCard;
    ShowPanelsAgain();
    KeepPanelsUp();
    CheckName = name;
    CheckPhone = phone;
    CheckBirth = birthday.Value() == 0 ? std::string() : core::FormatDateTime("yyyy-mm-dd", birthday);
    CheckSex = sex;
    Notify();
}

void TSecondScreenModel::SetCashierActive(bool active)
{
    m_cashierActive = active;
    if (active) {
        const auto settings = params::Session().PosConfig();
        Strip.Text = settings->PoleDisplay.FixedIdleMessage;
    } else {
        if (!RightVisible)
            ShowPanelsAgain();
        else if (Page == TScreenPage::Image)
            Strip.Visible = true;
        Strip.Text = "暂停收银";
    }
    Notify();
}

void TSecondScreenModel::StopPayTimer()
{
    if (m_payTimer != 0 && m_parts.Scheduler)
        m_parts.Scheduler->Cancel(m_payTimer);
    m_payTimer = 0;
}

void TSecondScreenModel::ShowPayPrompt(int kind)
{
    m_payCountdown = 0;
    if (kind == static_cast<int>(TPayPromptKind::Hide)) {
        HidePayPrompt();
        return;
    }
    StopPayTimer();
    m_payTimer = m_parts.Scheduler->Every(kPayPromptTick, [this] { PayPromptTick(); });
    PromptVisible = true;
    PromptStretched = false;
    switch (static_cast<TPayPromptKind>(kind)) {
    case TPayPromptKind::Request:
        PromptPicture = PayRequestPicture;
        m_payCountdown = 10;
        break;
    case TPayPromptKind::Success:
        PromptPicture = PaySuccessPicture;
        m_payCountdown = 5;
        break;
    case TPayPromptKind::Failure:
        PromptPicture = PayFailurePicture;
        m_payCountdown = 5;
        break;
    case TPayPromptKind::Evaluation:
        PromptPicture = EvaluationPicture;
        PromptStretched = true;
        m_payCountdown = -1;
        StopPayTimer();
        break;
    default:
        break; // the picture on the overlay stays; the next tick hides it
    }
    Notify();
}

void TSecondScreenModel::HidePayPrompt()
{
    StopPayTimer();
    PromptVisible = false;
    Notify();
}

void TSecondScreenModel::PayPromptTick()
{
    if (m_payCountdown != 0) {
        --m_payCountdown;
        return;
    }
    HidePayPrompt();
}

} // namespace devices::second_screen
