#include "checkout/paycode/PayCodeModel.h"

#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "paramdocs/doc/DocReader.h"
#include "params/switches/SaleSwitches.h"
#include "platform/sound/IVoicePrompt.h"
#include "services/allpay/AllpayResponses.h"

#include <algorithm>

namespace checkout {

namespace {

constexpr const char *kOneCodePay = "银联一码付";

std::vector<std::string> PayCodeParts(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

//! UTF-8 characters (a scanner sends ASCII; a stray byte counts as one).
std::size_t PayCodeLength(const std::string &text)
{
    std::size_t n = 0;
    for (const unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

bool PayCodeHasLetter(const std::string &code)
{
    for (const unsigned char c : code)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

bool PayCodeListed(const config::TTenantLists *lists, const char *list, const std::string &bookCode)
{
    if (lists)
        return lists->Contains(list, bookCode);
    static const config::TTenantLists builtIn;
    return builtIn.Contains(list, bookCode);
}

} // namespace

std::string PayTypeOfCode(const std::string &code, const std::string &bookCode, const config::TTenantLists *lists)
{
    const std::string two = code.substr(0, 2);
    if (two >= "10" && two <= "15" && two.size() == 2)
        return "微信支付";
    if (two == "62") {
        const std::string five = code.substr(0, 5);
        if (PayCodeListed(lists, config::tenantlist::PalmLifeCodeTenants, bookCode)
            && (five == "62355" || five == "62555" || five == "62354" || five == "62554"))
            return "掌上生活";
        if (PayCodeListed(lists, config::tenantlist::CcbDragonCodeTenants, bookCode) && code.size() >= 7
            && code.substr(3, 4) == "0105")
            return "建行龙支付";
        return "云闪付";
    }
    if (two == "51")
        return "翼支付";
    if (code.rfind("810086", 0) == 0)
        return "移动和包支付";
    if (code.rfind("0100", 0) == 0 && code.size() == 19)
        return "数字人民币";
    return "支付宝";
}

PayCodeModel::PayCodeModel(TPayCodeParts parts, TPayCodeRequest request)
    : m_parts(std::move(parts))
    , m_request(std::move(request))
    , m_payTypeName(m_request.PayTypeName)
{}

PayCodeModel::~PayCodeModel()
{
    // However the dialog ends, it no longer takes device codes.
    m_parts.Memos.WaitingForPayCode = false;
    m_parts.Memos.AcceptDeviceCodes = false;
}

std::optional<bool> PayCodeModel::Shortcut()
{
    if (m_request.Caller == PayCodeCaller::ForBox || m_parts.Mode != kRuyiMode)
        return std::nullopt;
    if (m_parts.RuyiSerial.empty()) {
        m_parts.Prompt.message("请设置如意设备号！");
        return false;
    }
    m_payTypeName = "支付宝";
    return true;
}

bool PayCodeModel::CustomerScans() const
{
    return m_parts.Mode == kCustomerScanMode;
}

std::string PayCodeModel::AmountText() const
{
    return core::Format("%.2f", m_request.Amount);
}

std::string PayCodeModel::AlipayPanelText() const
{
    return m_parts.EnableShortcut ? "支付宝(F5)" : "支付宝";
}

std::string PayCodeModel::WeixinPanelText() const
{
    return m_parts.EnableShortcut ? "微信支付(F6)" : "微信支付";
}

void PayCodeModel::OnShow()
{
    core::LogInfo("开始线上结算窗体显示");
    if (m_payTypeName.empty())
        m_payTypeName = "支付宝";
    m_parts.Memos.AcceptDeviceCodes = m_request.Caller != PayCodeCaller::Plain || m_request.AcceptDeviceCodes;
    m_parts.Memos.WaitingForPayCode = true;
    m_deviceCode.clear();
    SendBoxPageOnShow();
    m_fromDevice = false;
    m_deviceMember = false;
    if (m_parts.OnlineOpenEnable && m_parts.Voice) {
        core::LogInfo("开始播放语音:settleAllPayStart.mp3");
        m_parts.Voice->PlayVoicePrompt("settleAllPayStart.mp3");
        core::LogInfo("完成播放语音:settleAllPayStart.mp3");
    }
    if (m_parts.VoiceSpeak && m_parts.Speech && m_parts.Speech->IsSpeechAvailable())
        m_parts.Speech->Speak("请出示付款码");
    core::LogInfo("完成线上结算窗体显示");
}

void PayCodeModel::SendBoxPageOnShow()
{
    const int mode = m_parts.Devices.BoxMode;
    if (mode < 1 || mode > 3 || !m_parts.Devices.SendBoxPage)
        return;
    TPayCodeBoxPage page;
    page.Mode = mode;
    page.Amount = m_request.Amount;
    page.BoxOrderNo = m_request.BoxOrderNo;
    if (mode == 3) {
        const bool customerIgnored =
            PayCodeListed(m_parts.TenantLists, config::tenantlist::CardPayDiscount, m_parts.BookCode)
            || PayCodeListed(m_parts.TenantLists, config::tenantlist::BoxCardPageTenants, m_parts.BookCode);
        const bool hasCustomer = m_request.OrderHasCustomer && !customerIgnored;
        page.OpenCardPage = !hasCustomer && m_parts.Devices.CardProgrammeConfigured
                            && m_parts.Devices.CardProgrammeConfigured();
        if (!m_request.OrderNo.empty())
            page.PreOrderNo = m_request.OrderNo;
        else {
            if (m_preOrderNo.empty() && m_parts.Devices.NextPreOrderNo)
                m_preOrderNo = m_parts.Devices.NextPreOrderNo();
            page.PreOrderNo = m_preOrderNo;
        }
    }
    m_parts.Devices.SendBoxPage(page);
}

bool PayCodeModel::CanShowPayCodeError() const
{
    bool can = !m_parts.Devices.PalmReady || !m_deviceMember;
    if (m_parts.Devices.BoxMode > 0)
        can = can && !m_fromDevice;
    return can;
}

bool PayCodeModel::Refuse(const std::string &text, const std::string &logText, bool show)
{
    core::LogWarn(logText);
    m_refusal = text;
    if (show)
        m_parts.Prompt.message(text);
    return false;
}

bool PayCodeModel::Ok()
{
    if (m_closed != Closed::Open)
        return false;
    if (CustomerScans()) {
        Finish();
        return true;
    }
    m_refusal.clear();
    if (paramdocs::Trimmed(m_text).empty())
        return Refuse("付款码为空", "付款码为空");
    core::LogInfo("start pay_code...");
    const std::vector<std::string> parts = PayCodeParts(m_text);
    const int box = m_parts.Devices.BoxMode;
    const bool plainDeviceCode = m_fromDevice && !m_deviceMember;
    auto shapeRefusal = [&](const char *text) {
        return Refuse(text, std::string(text) + "错误付款码：" + core::MaskPaymentCode(m_text), CanShowPayCodeError());
    };
    if (box == 3 && plainDeviceCode) {
        if (parts.size() != 2)
            return shapeRefusal("NFC付款码长度不合法，请扫描正确的付款码！");
    } else if (box == 2 && plainDeviceCode) {
        if (parts.size() != 2)
            return shapeRefusal("刷脸付款码长度不合法，请扫描正确的付款码！");
        m_text = parts[0];
        m_boxExtra = parts[1];
    } else if (m_parts.Devices.PalmReady && m_fromDevice && m_deviceMember) {
        if (parts.size() != 1 && parts.size() != 2 && parts.size() != 5)
            return shapeRefusal("刷掌付款码长度不合法，请扫描正确的付款码！");
    } else if (PayCodeLength(m_text) > 32) {
        return shapeRefusal("付款码长度不合法，请扫描正确的付款码！");
    }

    // A device's code wins over what the edit holds.
    if (((box == 1 || box == 3) || m_parts.Devices.PalmReady) && !m_deviceCode.empty() && m_deviceCode != m_text) {
        core::LogInfo("重新填充付款码信息1：input:" + core::MaskPaymentCode(m_text)
                      + ";code:" + core::MaskPaymentCode(m_deviceCode));
        m_text = m_deviceCode;
    }

    const std::string code = params::ToHalfWidth(paramdocs::Trimmed(m_text));
    const std::string lastMember = m_parts.Memos.LastMemberPayCode();
    if (!lastMember.empty()
        && (code == lastMember || (m_parts.Devices.PalmReady && m_deviceMember && code.find(lastMember) != std::string::npos)))
        return Refuse("当前微信付款码已被使用，请顾客刷新付款码后重新扫描！",
                      "当前微信付款码已被使用，请顾客刷新付款码后重新扫描！" + core::MaskPaymentCode(code));

    const int purpose = m_request.CheckMemberPay ? 2 : 1;
    bool oneCode = false;
    if (m_parts.PaymentTypeUsable && m_parts.PaymentTypeUsable(kOneCodePay, purpose) && PayCodeLength(code) == 12) {
        if (!OneCodeMember(code, purpose))
            return false;
        oneCode = true;
    } else if (!(PayCodeLength(code) > 16 || (box == 1 && !m_deviceCode.empty()))) {
        return Refuse("付款码输入不合法，请重新扫描！", "错误付款码：" + core::MaskPaymentCode(code));
    }
    if (PayCodeHasLetter(code) && CanShowPayCodeError())
        return Refuse("付款码输入不合法（带字母），请重新扫描！", "错误付款码4：" + core::MaskPaymentCode(code));
    if (!oneCode)
        m_payTypeName = PayTypeOfCode(code, m_parts.BookCode, m_parts.TenantLists);
    m_code = code;
    Finish();
    return true;
}

bool PayCodeModel::OneCodeMember(const std::string &code, int purpose)
{
    std::unique_ptr<model::TCustomerDTO> member;
    try {
        member = m_parts.ReadMemberByPayCode ? m_parts.ReadMemberByPayCode(code) : nullptr;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("读取会员付款码会员失败：") + e.what());
    }
    if (!member)
        return Refuse("会员付款码未找到对应的会员记录！", "会员付款码未找到对应的会员记录！");
    if (!member->ContractId.empty()) {
        if (!m_parts.Prompt.confirm("该会员已开通会员一码付，可直接免密支付，是否确认支付？")) {
            core::LogWarn("用户取消银联一码付2");
            m_refusal = "用户取消银联一码付2";
            return false;
        }
        m_payTypeName = std::string(kOneCodePay) + "," + member->ContractId;
        return true;
    }
    if (!member->CodePaymentLocation.empty()) {
        if (!m_parts.Prompt.confirm("该会员已开通银联一码付，可直接免密支付，是否确认支付？")) {
            core::LogWarn(purpose == 2 ? "用户取消银联一码付" : "用户取消银联一码付1");
            m_refusal = "用户取消银联一码付";
            return false;
        }
        std::unique_ptr<services::allpay::TYhfTokenCardResponseJson> signs;
        try {
            signs = m_parts.GetSigns ? m_parts.GetSigns(member->IdName, member->IdCard) : nullptr;
        } catch (const std::exception &e) {
            core::LogWarn(std::string("读取会员签约失败：") + e.what());
        }
        if (!signs)
            return Refuse("会员付款码对应的会员签约token异常！", "会员付款码对应的会员签约token异常！");
        if (signs->SignStatus != 2)
            return Refuse("会员付款码对应的会员签约状态异常！", "会员付款码对应的会员签约状态异常！");
        m_payTypeName = std::string(kOneCodePay) + "," + member->IdName + "," + member->IdCard + ","
                        + member->CodePaymentLocation + "," + std::to_string(member->CustomerId) + ","
                        + signs->YhfToken;
        return true;
    }
    return Refuse("会员付款码对应的会员未签约！", "会员付款码对应的会员未签约！");
}

void PayCodeModel::Finish()
{
    if (m_parts.AllpayInitialised && !m_parts.AllpayInitialised->load()) {
        core::LogInfo("CoInitialize Allpay...");
        if (m_parts.LoadAllpayParams)
            m_parts.LoadAllpayParams();
        m_parts.AllpayInitialised->store(true);
    }
    core::LogInfo("input pay_code: " + core::MaskPaymentCode(m_code));
    m_parts.Memos.WaitingForPayCode = false;
    m_parts.Memos.AcceptDeviceCodes = false;
    m_closed = Closed::Ok;
}

void PayCodeModel::Cancel()
{
    if (m_closed != Closed::Open)
        return;
    m_parts.Memos.WaitingForPayCode = false;
    m_parts.Memos.AcceptDeviceCodes = false;
    m_closed = Closed::Cancelled;
}

void PayCodeModel::ChoosePayType(const std::string &payTypeName)
{
    m_payTypeName = payTypeName;
    if (CustomerScans()) {
        Ok();
        return;
    }
    m_text.clear();
}

bool PayCodeModel::FillDeviceCode(const std::string &code, bool member)
{
    if (m_closed != Closed::Open || m_running || !m_parts.Memos.WaitingForPayCode
        || (!member && !m_parts.Memos.AcceptDeviceCodes)) {
        core::LogWarn("付款码未在等待中，已丢弃：" + core::MaskPaymentCode(code));
        return false;
    }
    m_text = code;
    m_deviceCode = code;
    m_fromDevice = true;
    m_deviceMember = member;
    return true;
}

bool PayCodeModel::DeliverDeviceCode(const std::string &code, bool member)
{
    if (!FillDeviceCode(code, member))
        return false;
    m_running = true;
    const bool ok = Ok();
    m_running = false;
    return ok;
}

namespace {

bool RunPayCodeDialog(const PayCodeDialogRunner &run, PayCodeModel &model)
{
    if (const std::optional<bool> shortcut = model.Shortcut())
        return *shortcut;
    model.OnShow();
    if (run)
        run(model);
    return model.State() == PayCodeModel::Closed::Ok;
}

} // namespace

bool InputOnlinePayCode(const PayCodeDialogRunner &run,
                        TPayCodeParts parts,
                        std::string &code,
                        std::string &payTypeName,
                        bool checkMemberPay,
                        bool acceptDeviceCodes,
                        double amount)
{
    const int box = parts.Devices.BoxMode;
    TPayCodeRequest request;
    request.Amount = amount;
    request.PayTypeName = payTypeName;
    request.CheckMemberPay = checkMemberPay;
    request.AcceptDeviceCodes = acceptDeviceCodes;
    PayCodeModel model(std::move(parts), std::move(request));
    if (!RunPayCodeDialog(run, model))
        return false;
    payTypeName = model.PayTypeName();
    std::string accepted = model.Code();
    const std::vector<std::string> pieces = PayCodeParts(accepted);
    if (box == 3 && pieces.size() == 2)
        accepted = pieces[0];
    else
        accepted.erase(std::remove(accepted.begin(), accepted.end(), ','), accepted.end());
    code = accepted;
    return true;
}

bool InputOnlinePayCodeForOrder(const PayCodeDialogRunner &run,
                                TPayCodeParts parts,
                                const model::TPosOrder &order,
                                std::string &code,
                                std::string &payTypeName,
                                bool orderHasCustomer,
                                bool &deviceMember,
                                bool &fromDevice,
                                double amount)
{
    TPayCodeRequest request;
    request.Caller = PayCodeCaller::ForOrder;
    request.Amount = amount;
    request.PayTypeName = payTypeName;
    request.OrderHasCustomer = orderHasCustomer;
    request.OrderNo = order.OrderNo;
    PayCodeModel model(std::move(parts), std::move(request));
    if (!RunPayCodeDialog(run, model))
        return false;
    code = model.Code();
    payTypeName = model.PayTypeName();
    deviceMember = model.DeviceMember();
    fromDevice = model.FromDevice();
    return true;
}

bool InputOnlinePayCodeForBox(const PayCodeDialogRunner &run,
                              TPayCodeParts parts,
                              const std::string &boxOrderNo,
                              std::string &code,
                              std::string &payTypeName,
                              std::string &boxExtra,
                              bool &fromDevice,
                              double amount)
{
    TPayCodeRequest request;
    request.Caller = PayCodeCaller::ForBox;
    request.Amount = amount;
    request.PayTypeName = payTypeName;
    request.BoxOrderNo = boxOrderNo;
    PayCodeModel model(std::move(parts), std::move(request));
    if (!RunPayCodeDialog(run, model))
        return false;
    code = model.Code();
    payTypeName = model.PayTypeName();
    boxExtra = model.BoxExtra();
    fromDevice = model.FromDevice();
    return true;
}

} // namespace checkout
