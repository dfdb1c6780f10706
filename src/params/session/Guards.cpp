#include "params/session/Guards.h"

#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "services/context/HostContext.h"

namespace params {

std::atomic<bool> &PracticeMode()
{
    static std::atomic<bool> flag{false};
    return flag;
}

bool CheckOnlineState(const services::IROContext &context, core::IPrompt &prompt)
{
    if (context.IsLocalDataMode() && !context.IsOnline()) {
        prompt.tip("系统当前状态为[脱机]无法操作此功能，请稍候再试！");
        return false;
    }
    return true;
}

bool CheckNotPracticeMode(core::IPrompt &prompt)
{
    if (PracticeMode().load()) {
        prompt.tip("当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
        return false;
    }
    return true;
}

void ShowMessageTip(core::IPrompt &prompt, const std::string &text)
{
    prompt.tip(text);
}

bool HasPromotionFlag(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag
           || line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag
           || line.OrderDetailPolicyDiscountFlag || line.OrderDetailPolicyFlag == 6;
}

} // namespace params
