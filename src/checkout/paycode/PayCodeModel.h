// The dialog that takes the buyer's payment code for an online payment ("支付宝支付"): the
// cashier scans the code on the customer's phone, or a device delivers it. The model cleans the
// code, checks its shape and characters, tells the channel from its prefix and handles the
// UnionPay one-code member payment; in customer-scan mode it only lets the customer pick
// Alipay or WeChat. Device codes arrive as model events on the user-interface thread and run
// the cashier's OK. The payment box and palm-pay device reach the model through the seams of
// TPayCodeDevices (their pages and messages are the devices' own).
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "params/session/SessionState.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace config {
class TTenantLists;
}
namespace platform {
class IVoicePrompt;
}
namespace services::allpay {
struct TYhfTokenCardResponseJson;
}
namespace services::json {
struct TWeixinHandResponse;
}
namespace services::rpc {
struct TBpCardJson;
}
namespace checkout::box {
struct TBoxEvent;
}

namespace checkout {

namespace box {
class TPaymentBoxLink;
class TPalmLink;
} // namespace box

class ISpeechPrompt;
class TPayCodeDeviceFeed;

//! The payment box page a dialog asks for when it opens.
struct TPayCodeBoxPage
{
    //! 1 face verify of the amount, 2 face verify of the box order, 3 the NFC pages.
    int Mode = 0;
    double Amount = 0;
    std::string BoxOrderNo;
    //! Mode 3: the open-card-and-pay page (else the NFC cashier page) with the programme's ids.
    bool OpenCardPage = false;
    std::string CardProviderId;
    std::string CardAppId;
    std::string CardTemplateId;
    std::string CardExTemplateId;
    //! Mode 3: the order number, or the day's next pre-order number.
    std::string PreOrderNo;
    //! The order being paid (its goods and shop on the NFC pages); null: none.
    const model::TPosOrder *Order = nullptr;
};

//! Where the dialog meets the payment box and the palm device.
struct TPayCodeDevices
{
    //! The box's mode when a box is configured and ready (AlipayBCType); 0: none.
    int BoxMode = 0;
    //! A palm device is configured and its SDK ready.
    bool PalmReady = false;
    //! The card programme of the box's open-card page (null or none: not configured).
    std::function<std::unique_ptr<services::rpc::TBpCardJson>()> CardProgramme = {};
    //! The day's next pre-order number ("PRE_POS_ORDER"/"ORDER_NO"), kept for the next calls.
    std::function<std::string()> NextPreOrderNo = {};
    //! Sends the page to the box (null: nothing sent).
    std::function<void(const TPayCodeBoxPage &)> SendBoxPage = {};

    //! Sends a message to the palm device; false when it was not sent (the sender logs the
    //! device's error after `failPrefix`). Null: no device.
    std::function<bool(int msgId, const std::string &json, const std::string &failPrefix)> SendPalm = {};
    //! The member of a WeChat OpenId (null or none: no member).
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &openId)> ReadMemberByOpenId = {};
    //! The OpenId behind a pay code (empty: none).
    std::function<std::string(const std::string &payCode)> ReadOpenIdByPayCode = {};
    //! Config.xml PosGatewayUrl is set: palm member payments carry the authorisation.
    bool PosGatewaySet = false;
    //! Where the open dialog registers to receive the devices' events (null: none reach it).
    TPayCodeDeviceFeed *Feed = nullptr;
};

struct TPayCodeParts
{
    core::IPrompt &Prompt;
    params::TPayCodeMemos &Memos;
    //! The AlipayType setting ("顾客扫码", "如意支付", else the cashier scans).
    std::string Mode = {};
    //! The Ruyi device's serial (AlipaySn).
    std::string RuyiSerial = {};
    //! PosOption EnableShortcut, OnlineOpenEnable and VoiceSpeak.
    bool EnableShortcut = false;
    bool OnlineOpenEnable = false;
    bool VoiceSpeak = false;
    std::string BookCode = {};
    //! Null: the built-in lists.
    const config::TTenantLists *TenantLists = nullptr;
    //! Whether the payment type may be used for the purpose (1 sale orders, 2 card business).
    std::function<bool(const std::string &name, int purpose)> PaymentTypeUsable = {};
    //! The member of a member pay code (null: none).
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &payCode)> ReadMemberByPayCode = {};
    //! The UnionPay password-free signing of a member (null: no answer).
    std::function<std::unique_ptr<services::allpay::TYhfTokenCardResponseJson>(const std::string &userName,
                                                                                 const std::string &cardId)>
        GetSigns = {};
    //! Set once the aggregated-payment and card parameters are loaded (null: not kept).
    std::atomic<bool> *AllpayInitialised = nullptr;
    //! Loads the aggregated-payment and card parameters once.
    std::function<void()> LoadAllpayParams = {};
    ISpeechPrompt *Speech = nullptr;
    platform::IVoicePrompt *Voice = nullptr;
    TPayCodeDevices Devices = {};
};

enum class PayCodeCaller { Plain, ForOrder, ForBox };

struct TPayCodeRequest
{
    PayCodeCaller Caller = PayCodeCaller::Plain;
    double Amount = 0;
    std::string PayTypeName;
    //! Check the one-code payment for card business (purpose 2) instead of sale orders.
    bool CheckMemberPay = false;
    bool AcceptDeviceCodes = false;
    bool OrderHasCustomer = false;
    //! The order's number (ForOrder).
    std::string OrderNo;
    //! The order (ForOrder); it outlives the dialog.
    const model::TPosOrder *Order = nullptr;
    //! Box mode 2: the order shown on the box.
    std::string BoxOrderNo;
};

//! How the box's answers to the dialog's pages are logged when they fail ("pay_result:fail:",
//! the code, the sub code and the message).
inline constexpr const char *kBoxPayResultPrefix = "pay_result:fail:";

//! The characters of a code (UTF-8; a scanner sends ASCII, a stray byte counts as one).
std::size_t PayCodeCharacters(const std::string &text);

//! The channel a payment code's prefix names ("支付宝" for any other).
std::string PayTypeOfCode(const std::string &code, const std::string &bookCode, const config::TTenantLists *lists);

class PayCodeModel
{
public:
    enum class Closed { Open, Ok, Cancelled };

    PayCodeModel(TPayCodeParts parts, TPayCodeRequest request);
    ~PayCodeModel();

    //! Before the dialog opens: the Ruyi mode answers at once (true with "支付宝" when its
    //! device is set, else false after "请设置如意设备号！"); nothing otherwise.
    std::optional<bool> Shortcut();

    void OnShow();
    //! The cashier's OK (Enter in the edit runs it too): true when the dialog closed with OK.
    bool Ok();
    void Cancel();
    //! The pay panels (F5 "支付宝", F6 "微信支付").
    void ChoosePayType(const std::string &payTypeName);
    void SetText(std::string text) { m_text = std::move(text); }
    //! A code a device delivered (a member code when it also identified a member): dropped
    //! unless the dialog waits for device codes; else it fills the edit and runs OK once.
    bool DeliverDeviceCode(const std::string &code, bool member);
    //! The filling half of DeliverDeviceCode (the OK it runs follows on this thread); false
    //! when the code is dropped.
    bool FillDeviceCode(const std::string &code, bool member);

    // --- what the view shows -----------------------------------------------------------------
    const std::string &Text() const { return m_text; }
    std::string AmountText() const;
    const std::string &PayTypeName() const { return m_payTypeName; }
    bool CustomerScans() const;
    std::string AlipayPanelText() const;
    std::string WeixinPanelText() const;
    //! The last refusal shown (the edit is then selected).
    const std::string &Refusal() const { return m_refusal; }
    Closed State() const { return m_closed; }

    // --- the answers --------------------------------------------------------------------------
    //! The accepted code, trimmed and in half width.
    const std::string &Code() const { return m_code; }
    bool FromDevice() const { return m_fromDevice; }
    bool DeviceMember() const { return m_deviceMember; }
    const std::string &BoxExtra() const { return m_boxExtra; }

    bool CanShowPayCodeError() const;

    // --- the devices (on the user-interface thread) ---------------------------------------
    //! What a customer did on the payment box: a scanned, face-pay or NFC code fills the edit
    //! and runs OK once, as the cashier's OK.
    void OnBoxEvent(const box::TBoxEvent &event);
    //! A palm device record: 7007 the member query (answered to the device), 7008 the palm
    //! payment.
    void OnPalmDeviceMessage(int msgId, const services::json::TWeixinHandResponse &record);
    //! Heard when a device closed the dialog or changed its edit (the view follows).
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    bool Refuse(const std::string &text, const std::string &logText, bool show = true);
    bool OneCodeMember(const std::string &code, int purpose);
    void Finish();
    void SendBoxPageOnShow();
    void StopPalmPay();
    void Detach();
    bool SendPalm(int msgId, const std::string &json, const std::string &failPrefix);
    void PalmMemberQuery(const services::json::TWeixinHandResponse &record);
    void PalmPayment(const services::json::TWeixinHandResponse &record);
    void BoxCode(const std::string &code);

    TPayCodeParts m_parts;
    TPayCodeRequest m_request;
    std::string m_payTypeName;
    std::string m_text;
    std::string m_deviceCode;
    bool m_fromDevice = false;
    bool m_deviceMember = false;
    std::string m_boxExtra;
    std::string m_code;
    std::string m_refusal;
    std::string m_preOrderNo;
    bool m_running = false;
    bool m_attached = false;
    Closed m_closed = Closed::Open;
    std::function<void()> m_changed;
};

//! The one pay-code dialog open at a time, as the payment box and palm device reach it: their
//! events come on the user-interface thread (the links post them there) and go to the open
//! dialog; while none is open they are dropped.
class TPayCodeDeviceFeed
{
public:
    //! Listens to the links (either may be null) while the feed lives.
    TPayCodeDeviceFeed(box::TPaymentBoxLink *boxLink, box::TPalmLink *palmLink);
    ~TPayCodeDeviceFeed();
    TPayCodeDeviceFeed(const TPayCodeDeviceFeed &) = delete;
    TPayCodeDeviceFeed &operator=(const TPayCodeDeviceFeed &) = delete;

    //! The dialog's show: it becomes the open one (the palm device's receiver is set anew).
    void Open(PayCodeModel &model);
    //! The dialog closed or went away.
    void Close(const PayCodeModel &model);
    PayCodeModel *OpenDialog() const { return m_open; }
    //! The dialog's devices over the links: the box mode and palm state, the box pages and the
    //! palm messages (the caller adds the look-ups).
    TPayCodeDevices Devices(int boxMode);

private:
    box::TPaymentBoxLink *m_box;
    box::TPalmLink *m_palm;
    PayCodeModel *m_open = nullptr;
    //! What the palm device's receiver keeps: it reaches the feed only while the feed lives.
    std::shared_ptr<TPayCodeDeviceFeed *> m_self;
};

//! Shows the model's dialog modally (the Qt view in the till, a script in tests).
using PayCodeDialogRunner = std::function<void(PayCodeModel &)>;

//! The pseudo-order screens and deposits: the code and pay type on OK. In box mode 3 a code of
//! two comma-separated parts keeps the first; otherwise every comma is removed.
bool InputOnlinePayCode(const PayCodeDialogRunner &run,
                        TPayCodeParts parts,
                        std::string &code,
                        std::string &payTypeName,
                        bool checkMemberPay,
                        bool acceptDeviceCodes,
                        double amount);

//! The online settlement of an order.
bool InputOnlinePayCodeForOrder(const PayCodeDialogRunner &run,
                                TPayCodeParts parts,
                                const model::TPosOrder &order,
                                std::string &code,
                                std::string &payTypeName,
                                bool orderHasCustomer,
                                bool &deviceMember,
                                bool &fromDevice,
                                double amount);

//! Payment-box mode 2.
bool InputOnlinePayCodeForBox(const PayCodeDialogRunner &run,
                              TPayCodeParts parts,
                              const std::string &boxOrderNo,
                              std::string &code,
                              std::string &payTypeName,
                              std::string &boxExtra,
                              bool &fromDevice,
                              double amount);

} // namespace checkout
