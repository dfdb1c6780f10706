#include "checkout/paycode/PayCodeModel.h"

#include "checkout/box/PalmLink.h"
#include "checkout/box/PaymentBoxLink.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "paramdocs/doc/DocReader.h"
#include "params/switches/SaleSwitches.h"
#include "model/sales.h"
#include "params/retail/TextPadding.h"
#include "platform/paybox/PalmDevice.h"
#include "platform/sound/IVoicePrompt.h"
#include "services/allpay/AllpayResponses.h"
#include "services/json/online/OnlinePayJson.h"
#include "services/json/paybox/PayBoxJson.h"
#include "services/rpc/GiftRpcService.h"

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

std::size_t PayCodeCharacters(const std::string &text)
{
    std::size_t n = 0;
    for (const unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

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
    Detach();
}

void PayCodeModel::Detach()
{
    if (m_attached && m_parts.Devices.Feed)
        m_parts.Devices.Feed->Close(*this);
    m_attached = false;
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
    if (m_parts.Devices.Feed) {
        m_parts.Devices.Feed->Open(*this);
        m_attached = true;
    }
    SendBoxPageOnShow();
    if (m_parts.Devices.PalmReady)
        SendPalm(platform::paybox::palmmsg::kStartPay, box::PalmStartPayJson(m_request.Amount), "发起支付通知异常:");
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
    page.Order = m_request.Order;
    if (mode == 3) {
        const bool customerIgnored =
            PayCodeListed(m_parts.TenantLists, config::tenantlist::CardPayDiscount, m_parts.BookCode)
            || PayCodeListed(m_parts.TenantLists, config::tenantlist::BoxCardPageTenants, m_parts.BookCode);
        const bool hasCustomer = m_request.OrderHasCustomer && !customerIgnored;
        std::unique_ptr<services::rpc::TBpCardJson> card;
        if (!hasCustomer && m_parts.Devices.CardProgramme) {
            try {
                card = m_parts.Devices.CardProgramme();
            } catch (const std::exception &e) {
                core::LogWarn(std::string("读取会员卡配置失败：") + e.what());
            }
        }
        if (card) {
            page.OpenCardPage = true;
            page.CardProviderId = card->ProviderId;
            page.CardAppId = card->AppId;
            page.CardTemplateId = card->TemplateId;
            page.CardExTemplateId = card->ExtemplateId;
        }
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
    } else if (PayCodeCharacters(m_text) > 32) {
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
    if (m_parts.PaymentTypeUsable && m_parts.PaymentTypeUsable(kOneCodePay, purpose) && PayCodeCharacters(code) == 12) {
        if (!OneCodeMember(code, purpose))
            return false;
        oneCode = true;
    } else if (!(PayCodeCharacters(code) > 16 || (box == 1 && !m_deviceCode.empty()))) {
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
    StopPalmPay();
    if (m_parts.AllpayInitialised && !m_parts.AllpayInitialised->load()) {
        core::LogInfo("CoInitialize Allpay...");
        try {
            if (m_parts.LoadAllpayParams)
                m_parts.LoadAllpayParams();
            m_parts.AllpayInitialised->store(true);
        } catch (const std::exception &e) {
            // the next dialog loads them again
            core::LogWarn(std::string("CoInitialize Allpay失败：") + e.what());
        }
    }
    core::LogInfo("input pay_code: " + core::MaskPaymentCode(m_code));
    m_parts.Memos.WaitingForPayCode = false;
    m_parts.Memos.AcceptDeviceCodes = false;
    m_closed = Closed::Ok;
    Detach();
}

void PayCodeModel::StopPalmPay()
{
    if (m_parts.Devices.PalmReady)
        SendPalm(platform::paybox::palmmsg::kStopPay, box::PalmStopPayJson(), "发起取消支付通知异常:");
}

bool PayCodeModel::SendPalm(int msgId, const std::string &json, const std::string &failPrefix)
{
    return m_parts.Devices.SendPalm && m_parts.Devices.SendPalm(msgId, json, failPrefix);
}

void PayCodeModel::Cancel()
{
    if (m_closed != Closed::Open)
        return;
    m_parts.Memos.WaitingForPayCode = false;
    m_parts.Memos.AcceptDeviceCodes = false;
    StopPalmPay();
    m_closed = Closed::Cancelled;
    Detach();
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
    if (m_changed)
        m_changed();
    return ok;
}

void PayCodeModel::BoxCode(const std::string &code)
{
    DeliverDeviceCode(code, false);
}

void PayCodeModel::OnBoxEvent(const box::TBoxEvent &event)
{
    if (event.Code != "1000" && event.Code != "0")
        return;
    namespace pj = services::json::paybox;
    const int mode = m_parts.Devices.BoxMode;
    const std::string &code = event.BarCode;
    // The face-pay code (mode 2, and mode 1 when no code was scanned): 17 characters or more.
    auto faceCode = [&] {
        if (event.Code != "1000")
            return;
        if (code.empty()) {
            core::LogWarn("AlipayPayment-付款码为空");
            return;
        }
        if (PayCodeCharacters(code) < 17) {
            core::LogWarn("付款码异常：" + core::MaskPaymentCode(code));
            return;
        }
        BoxCode(code);
    };
    if (mode == 3) {
        if (event.Code != "1000")
            return;
        core::LogInfo("nfc:" + core::MaskPaymentCode(code) + ";uid:" + event.AlipayUid);
        if (m_parts.Memos.NfcSuppressed.load())
            return;
        if (code.empty()) {
            core::LogWarn("DoAlipayPaymentV2-付款码为空");
            return;
        }
        if (PayCodeCharacters(code) <= 16) {
            core::LogWarn("付款码异常：" + core::MaskPaymentCode(code));
            return;
        }
        if (PayCodeHasLetter(code)) {
            core::LogWarn("付款码错误：" + core::MaskPaymentCode(code));
            return;
        }
        const std::string delivered = code + "," + event.AlipayUid;
        core::LogInfo("str_keybd:" + core::MaskPaymentCode(m_text) + ",pay:" + core::MaskPaymentCode(code) + ","
                      + event.AlipayUid);
        BoxCode(delivered);
        core::LogInfo("end_keybd");
    } else if (mode == 2) {
        faceCode();
    } else if (mode == 1) {
        const auto response = pj::TBpaasResponse::FromJsonText(event.ResultJson);
        const auto ext = pj::TFacePayResponseExtInfo::FromJsonText(response->ExtInfo);
        if (!ext->IsScannedCode()) {
            faceCode();
            return;
        }
        if (code.empty()) {
            core::LogWarn("DoAlipayCode-付款码为空");
            return;
        }
        if (PayCodeCharacters(code) <= 9) {
            core::LogWarn("付款码异常：" + core::MaskPaymentCode(code));
            return;
        }
        if (PayCodeHasLetter(code)) {
            core::LogWarn("付款码错误：" + core::MaskPaymentCode(code));
            return;
        }
        BoxCode(code);
    }
}

void PayCodeModel::OnPalmDeviceMessage(int msgId, const services::json::TWeixinHandResponse &record)
{
    // The record carries the customer's payment code: only its last characters are logged.
    core::LogDebug("pay_functionId:" + std::to_string(msgId) + "; pdata:pay_code=" + core::MaskPaymentCode(record.PayCode)
                   + ",open_id=" + record.OpenId + ",action_type=" + record.ActionType + ",source=" + record.Source);
    if (m_closed != Closed::Open || !m_parts.Memos.WaitingForPayCode.load()) {
        core::LogWarn("付款码未在等待中，已丢弃：" + core::MaskPaymentCode(record.PayCode));
        return;
    }
    if (record.PayCode.empty()) {
        core::LogWarn("DoWeixinPayment-付款码为空");
        return;
    }
    if (msgId == platform::paybox::palmmsg::kMemberQuery)
        PalmMemberQuery(record);
    else if (msgId == platform::paybox::palmmsg::kPayResult)
        PalmPayment(record);
}

void PayCodeModel::PalmMemberQuery(const services::json::TWeixinHandResponse &record)
{
    const std::string &payCode = record.PayCode;
    if (PayCodeCharacters(payCode) <= 15) {
        core::LogWarn("scanner付款码错误" + core::MaskPaymentCode(payCode));
        return;
    }
    if (PayCodeHasLetter(payCode)) {
        core::LogWarn("scanner付款码异常" + core::MaskPaymentCode(payCode));
        return;
    }
    const TPayCodeDevices &devices = m_parts.Devices;
    auto readMember = [&](const std::string &openId) -> std::unique_ptr<model::TCustomerDTO> {
        try {
            return devices.ReadMemberByOpenId ? devices.ReadMemberByOpenId(openId) : nullptr;
        } catch (const std::exception &e) {
            core::LogWarn(std::string("read_openId Error：") + e.what());
            return nullptr;
        }
    };
    auto answer = [&](bool isMember, const std::string &userId, const char *sent, const std::string &failPrefix) {
        if (SendPalm(platform::paybox::palmmsg::kMemberQuery,
                     box::PalmMemberAnswerJson(record.SessionId, record.MsgId, isMember, userId), failPrefix))
            core::LogInfo(sent);
    };
    const std::string fill = payCode + ",";
    if (record.Source == "scanner") {
        std::string openId = record.OpenId;
        if (!openId.empty()) {
            core::LogInfo(core::Format("[刷掌设备扫码]返回微信OpenId为[%s]", openId));
        } else {
            try {
                openId = devices.ReadOpenIdByPayCode ? devices.ReadOpenIdByPayCode(payCode) : std::string();
            } catch (const std::exception &e) {
                core::LogWarn(std::string("read_openId Error：") + e.what());
            }
            core::LogInfo(core::Format("[刷掌设备扫码]读取微信OpenId为[%s]", openId));
        }
        m_parts.Memos.SetLastPalmOpenId("");
        if (openId.empty()) {
            if (SendPalm(platform::paybox::palmmsg::kMemberQuery,
                         box::PalmMemberQueryFailedJson(record.SessionId, record.MsgId), "会员查询失败发送异常:"))
                core::LogInfo("会员查询失败发送成功");
            return;
        }
        const std::unique_ptr<model::TCustomerDTO> member = readMember(openId);
        if (!member || member->Level == -1 || member->Phone.empty()) {
            answer(false, "0", "会员注册发送成功", "会员注册发送异常:");
            m_parts.Memos.SetLastPalmOpenId(openId);
            return;
        }
        answer(true, std::to_string(member->CustomerId), "扫码会员查询发送成功", "扫码会员查询发送异常:");
        DeliverDeviceCode(fill + openId, true);
        return;
    }
    if (record.Source == "palm" && !record.OpenId.empty()) {
        const std::unique_ptr<model::TCustomerDTO> member = readMember(record.OpenId);
        if (!member) {
            answer(false, "0", "刷掌会员未查询到", "刷掌会员查询发送异常:");
            return;
        }
        answer(true, std::to_string(member->CustomerId), "刷掌会员查询发送成功", "刷掌会员查询发送异常:");
        DeliverDeviceCode(fill + record.OpenId, true);
    }
}

void PayCodeModel::PalmPayment(const services::json::TWeixinHandResponse &record)
{
    const std::string &payCode = record.PayCode;
    if (PayCodeCharacters(payCode) <= 15) {
        core::LogWarn("hand付款码错误" + core::MaskPaymentCode(payCode));
        return;
    }
    if (PayCodeHasLetter(payCode)) {
        core::LogWarn("hand付款码不合法" + core::MaskPaymentCode(payCode));
        return;
    }
    if (record.ActionType == "cancel") {
        core::LogInfo("hand付款取消");
        return;
    }
    if (record.ActionType == "timeout") {
        core::LogInfo("hand付款超时");
        return;
    }
    std::string openId = record.OpenId;
    std::string code = payCode + "," + openId;
    if (record.ActionType != "direct_pay" && m_parts.Devices.PosGatewaySet) {
        if (record.ActionType == "member_pay" && openId.empty())
            openId = m_parts.Memos.LastPalmOpenId();
        code = payCode + "," + openId;
        if (!record.AuthorizationId.empty())
            code += "," + record.AuthorizationId + "," + record.SessionId + "," + record.MsgId;
    }
    m_parts.Memos.SetLastPalmOpenId("");
    DeliverDeviceCode(code, true);
}

TPayCodeDeviceFeed::TPayCodeDeviceFeed(box::TPaymentBoxLink *boxLink, box::TPalmLink *palmLink)
    : m_box(boxLink)
    , m_palm(palmLink)
    , m_self(std::make_shared<TPayCodeDeviceFeed *>(this))
{
    if (m_box)
        m_box->SetEventListener([this](const box::TBoxEvent &event) {
            if (m_open)
                m_open->OnBoxEvent(event);
            else if (!m_box->OfferToIdle(event))
                core::LogInfo("支付盒子事件无等待的付款码窗口，已丢弃");
        });
}

TPayCodeDeviceFeed::~TPayCodeDeviceFeed()
{
    if (m_box)
        m_box->SetEventListener({});
}

void TPayCodeDeviceFeed::Open(PayCodeModel &model)
{
    m_open = &model;
    if (m_palm && m_palm->Ready())
        m_palm->Listen([self = std::weak_ptr<TPayCodeDeviceFeed *>(m_self)](
                           int msgId, const services::json::TWeixinHandResponse &record) {
            const std::shared_ptr<TPayCodeDeviceFeed *> feed = self.lock();
            if (feed && (*feed)->m_open)
                (*feed)->m_open->OnPalmDeviceMessage(msgId, record);
            else
                core::LogInfo("刷掌消息无等待的付款码窗口，已丢弃：" + std::to_string(msgId));
        });
}

void TPayCodeDeviceFeed::Close(const PayCodeModel &model)
{
    if (m_open == &model)
        m_open = nullptr;
}

namespace {

//! The shop number of the NFC pages: the configured one, else the order's tenant and branch.
std::string PayCodeBoxShopNo(const TPayCodeBoxPage &page, const services::json::paybox::TBoxContext &context)
{
    if (!context.Settings.MerchantId.empty() || !page.Order)
        return context.Settings.MerchantId;
    return params::PadZerosLeft(page.Order->SystemBookCode, 4)
           + params::PadZerosLeft(std::to_string(page.Order->BranchNum), 4);
}

} // namespace

TPayCodeDevices TPayCodeDeviceFeed::Devices(int boxMode)
{
    TPayCodeDevices devices;
    devices.Feed = this;
    if (m_box && m_box->Ready() && boxMode >= 1 && boxMode <= 3) {
        devices.BoxMode = boxMode;
        box::TPaymentBoxLink *link = m_box;
        devices.SendBoxPage = [link](const TPayCodeBoxPage &page) {
            namespace pj = services::json::paybox;
            pj::TBoxContext context = link->Context();
            pj::TBpaasRequest request;
            if (page.Mode == 3) {
                const std::string shop = PayCodeBoxShopNo(page, context);
                request = page.OpenCardPage
                              ? pj::TBpaasFacePayJson::NfcOpenCardPayShowJson(
                                    page.Order, page.PreOrderNo, shop, page.CardProviderId, page.CardAppId,
                                    page.CardTemplateId, page.CardExTemplateId, context)
                              : pj::TBpaasFacePayJson::NfcCashierShowJson(page.Order, page.PreOrderNo, shop,
                                                                          page.Amount, context);
            } else {
                request = pj::TBpaasFacePayJson::FaceVerifyJson(page.Mode == 2 ? page.BoxOrderNo : std::string(),
                                                                 page.Mode == 2, page.Amount, context);
            }
            link->Send(request, kBoxPayResultPrefix);
        };
    }
    if (m_palm && m_palm->Ready()) {
        devices.PalmReady = true;
        box::TPalmLink *palm = m_palm;
        devices.SendPalm = [palm](int msgId, const std::string &json, const std::string &failPrefix) {
            return palm->Send(msgId, json, failPrefix);
        };
    }
    return devices;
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
    request.Order = &order;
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
