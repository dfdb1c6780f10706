/*
 * Passes the sale's customer-display calls on to the second screen's model and window. Each
 * operation hands Run a gate and a lambda; Run checks the gate against the current PoleDisplay
 * settings, does the work at once on the calling thread and logs a std::exception instead of
 * letting it out. A closed gate is silent: the call returns and nothing is logged.
 */
#include "devices/second_screen/CustomerScreenOperations.h"

#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/session/SessionState.h"

#include <array>
#include <exception>
#include <string_view>

namespace devices::second_screen {

// Compares the whole text, case included, so "ismart" is not a second screen.
bool IsSecondScreenType(const std::string &port)
{
    constexpr std::array<std::string_view, 4> kinds{"iSmart", "HuiH_iSmart", "DIGI_RM5800", "自定义"};
    for (std::string_view kind : kinds)
        if (port == kind)
            return true;
    return false;
}

bool SecondScreenEnabled(const config::TPoleDisplay &display)
{
    return display.Enabled && IsSecondScreenType(display.Port);
}

// Not the same list as IsSecondScreenType: "DIBAL CS-1000" counts here but not there, while
// "HuiH_iSmart" and "DIGI_RM5800" count there but not here.
bool ShowsSecondScreenAtSale(const config::TPoleDisplay &display)
{
    return display.Enabled
           && (display.Port == "自定义" || display.Port == "iSmart" || display.Port == "DIBAL CS-1000");
}

TCustomerScreenOperations::TCustomerScreenOperations(TSecondScreenModel &model, ISecondScreenWindow &window)
    : m_model(model)
    , m_window(window)
{}

// The work has finished when Run returns, which is why the operations may capture their parameters
// by reference.
template <class Work>
void TCustomerScreenOperations::Run(const char *name, TGate gate, Work &&work)
{
    try {
        if (gate != TGate::None) {
            // Kept in a local because `display` refers into it. The settings are fetched on each
            // gated call; with TGate::None they are not read at all.
            const auto settings = params::Session().PosConfig();
            const config::TPoleDisplay &display = settings->PoleDisplay;
            // An enabled "DIBAL CS-1000" passes the Enabled gate but stops at EnabledAndType.
            if (!display.Enabled || (gate == TGate::EnabledAndType && !IsSecondScreenType(display.Port)))
                return;
        }
        work();
    } catch (const std::exception &e) {
        // the caller's payment or card work goes on whatever the screen does
        core::LogError(core::Format("客显副屏%s失败：%s", name, e.what()));
    }
}

void TCustomerScreenOperations::CustomerScreenShow()
{
    Run("显示", TGate::None, [this] {
        if (!m_window.Showing())
            m_window.ShowScreen();
        params::ISessionState &session = params::Session();
        if (session.Memos().ScreenImagesChanged.load()) {
            // The frame needs the window's size before it can be entered, so an uninitialised
            // model is given it first.
            if (!m_model.Initialized())
                m_model.InitFrame(m_window.FrameWidth(), m_window.FrameHeight());
            m_model.EnterFrame();
            // Cleared only after EnterFrame has returned; if that raises, the flag stays set and
            // the next show tries again.
            session.Memos().ScreenImagesChanged = false;
        }
    });
}

void TCustomerScreenOperations::CustomerScreenReshow()
{
    Run("重新显示", TGate::EnabledAndType, [this] {
        const auto settings = params::Session().PosConfig();
        // A fixed screen keeps its present place; it is still repainted and shown.
        if (!settings->PoleDisplay.SecondScreenFixed)
            m_window.PlaceConfigured();
        m_window.ShowAgain();
    });
}

void TCustomerScreenOperations::CustomerScreenHide()
{
    Run("隐藏", TGate::None, [this] {
        // Stopped first, so the carousel does not go on behind a hidden window.
        m_model.StopCarousel();
        m_window.HideScreen();
    });
}

void TCustomerScreenOperations::CustomerScreenShowOrder(model::TPosOrder *order,
                                                        bool showPayments,
                                                        double estimatedDiscount)
{
    Run("显示单据", TGate::EnabledAndType,
        [&] { m_model.ShowOrder(order, showPayments, estimatedDiscount); });
}

void TCustomerScreenOperations::CustomerScreenShowWeight(double weight)
{
    Run("显示重量", TGate::EnabledAndType, [&] { m_model.ShowWeight(weight); });
}

void TCustomerScreenOperations::CustomerScreenShowPayRequest()
{
    // Enabled alone is enough here and for the payment result; the display type is not checked.
    Run("显示付款请求", TGate::Enabled,
        [this] { m_model.ShowPayPrompt(static_cast<int>(TPayPromptKind::Request)); });
}

void TCustomerScreenOperations::CustomerScreenShowPayResult(const model::TPosOrder *, int result)
{
    Run("显示付款结果", TGate::Enabled, [&] {
        // Results 1 and 2 are passed on unchanged as the prompt's number; another value, such as
        // 0, takes the prompt away.
        if (result == 1 || result == 2)
            m_model.ShowPayPrompt(result);
        else
            m_model.HidePayPrompt();
    });
}

void TCustomerScreenOperations::CustomerScreenShowEvaluation()
{
    Run("显示评价", TGate::None,
        [this] { m_model.ShowPayPrompt(static_cast<int>(TPayPromptKind::Evaluation)); });
}

void TCustomerScreenOperations::CustomerScreenHidePayPrompt()
{
    // Not gated, so a prompt can be removed even after the display has been switched off in the
    // settings.
    Run("隐藏付款提示", TGate::None, [this] { m_model.HidePayPrompt(); });
}

bool TCustomerScreenOperations::CustomerScreenShowCard(const std::string &cardNo,
                                                       const std::string &phone,
                                                       const std::string &,
                                                       double balance,
                                                       double points,
                                                       double presentMoney)
{
    Run("显示会员卡", TGate::EnabledAndType,
        [&] { m_model.ShowCard(cardNo, phone, balance, points, presentMoney); });
    // True also when the gate was closed or the model failed, so the result does not tell whether
    // the card was shown.
    return true;
}

void TCustomerScreenOperations::CustomerScreenShowPayCode(const std::string &url,
                                                          const std::string &payTypeName,
                                                          double amount)
{
    Run("显示支付二维码", TGate::EnabledAndType, [&] { m_model.ShowPayCode(url, payTypeName, amount); });
}

void TCustomerScreenOperations::CustomerScreenShowSupplementCode(const std::string &file, double amount)
{
    // Unlike the payment code above, this one is shown whatever the display settings say.
    Run("显示补款二维码", TGate::None, [&] { m_model.ShowSupplementCode(file, amount); });
}

void TCustomerScreenOperations::CustomerScreenSetCashierActive(bool active)
{
    Run("暂停收银", TGate::EnabledAndType, [&] { m_model.SetCashierActive(active); });
}

void TCustomerScreenOperations::CustomerScreenShowCoupons(const model::TTicketSendDetailArray &coupons)
{
    Run("显示消费券", TGate::EnabledAndType, [&] { m_model.ShowCoupons(coupons); });
}

void TCustomerScreenOperations::CustomerScreenShowMemberCheck(const std::string &name,
                                                              const std::string &phone,
                                                              const std::string &sex,
                                                              core::TDateTime birthday)
{
    Run("显示会员核对", TGate::EnabledAndType, [&] { m_model.ShowMemberCheck(name, phone, sex, birthday); });
}

void TCustomerScreenOperations::CustomerScreenReset()
{
    // With the gate closed the model is not reset and keeps what it last held.
    Run("复位", TGate::EnabledAndType, [this] { m_model.Reset(); });
}

} // namespace devices::second_screen
