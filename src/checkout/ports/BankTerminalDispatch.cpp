#include "checkout/ports/IBankTerminalDispatch.h"

#include "core/Format.h"

namespace checkout {

namespace {

//! The file each integration loads; the COM and control integrations name their object.
const char *IntegrationLibrary(const std::string &payType)
{
    if (payType == "中国建行")
        return "bankpos.dll";
    if (payType == "宁波建行")
        return "MisPos.dll";
    if (payType == "贵阳银行")
        return "posinf.dll";
    if (payType == "浙江农信")
        return "Proxydll.dll";
    if (payType == "银联商务")
        return "TUmsocx";
    if (payType == "触联天下")
        return "ChulianTrans";
    return "ALLINPAY.MisPos";
}

} // namespace

std::string TAbsentBankTerminal::LoaderFailureText(const std::string &payType)
{
    return core::Format("%s加载失败[%s]", IntegrationLibrary(payType), "本机没有银行卡终端接口");
}

bool IBankTerminalDispatch::PayOrderByBankTerminal(model::TPosOrder &order,
                                                   int transType,
                                                   std::string &message,
                                                   const std::string &payType)
{
    params::TTerminalAnswer answer = RunOrder(order, transType, payType, nullptr);
    message = answer.Message;
    return answer.Paid();
}

params::TTerminalAnswer TAbsentBankTerminal::RunOrder(model::TPosOrder &,
                                                      int,
                                                      const std::string &payType,
                                                      params::ITerminalRunHook *)
{
    params::TTerminalAnswer answer;
    answer.Message = LoaderFailureText(payType);
    return answer;
}

} // namespace checkout
