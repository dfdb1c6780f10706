#include "params/members/CardChecks.h"

#include "core/Format.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/JsonUtils.h"

namespace params {

namespace {

constexpr int kStateNew = 1;
constexpr int kStateInUse = 3;
constexpr int kStateRecycledBit = 8;

} // namespace

bool CheckCardUserState(const model::TCardUser *card, const std::string &operation, std::string &message)
{
    if (!card) {
        message = "当前的卡用户为空，无法操作！";
        return false;
    }
    if (card->CardUserNum == 0) {
        message = "当前的卡编号为空，无法操作！";
        return false;
    }
    const model::TState *state = card->PeekCardUserState();
    const int code = state ? state->Code : 0;
    bool allowed;
    if (operation == "发卡")
        allowed = code == kStateNew;
    else if (operation == "回收")
        allowed = (code & kStateRecycledBit) == 0;
    else
        allowed = code == kStateInUse;
    if (!allowed)
        message = core::Format("当前卡用户处于[%s]状态，无法进行[%s]操作！", state ? state->Name : std::string(), operation);
    return allowed;
}

bool CheckCardPrintedNum(const model::TCardUser *card, const std::string &number, std::string &message,
                         core::IPrompt &prompt)
{
    services::ILogContext &log = Session().Log();
    if (!card) {
        message = "会员卡不存在，请核实卡的有效性！";
        return false;
    }
    if (number.empty()) {
        message = "会员卡号异常，请核实卡的有效性！";
        log.LogWarn(message);
        return false;
    }
    if (number != card->CardUserPrintedNum) {
        message = "会员卡号不匹配，可能已换新卡！";
        log.LogWarn(message + "数据库卡号：" + services::MaskPaymentCode(card->CardUserPrintedNum) + " 实体卡号:"
                    + services::MaskPaymentCode(number));
        return false;
    }
    if (card->CardUserStorage == "IC卡") {
        message = "会员卡为IC卡， 不允许电子消费！";
        log.LogWarn(message);
        return false;
    }
    if (!card->CardUserTips.empty()
        && !prompt.confirm(core::Format("【云检测】卡操作提示：[%s]，是否继续？", card->CardUserTips))) {
        message.clear();
        return false;
    }
    return true;
}

} // namespace params
