#include "services/context/ContextCallerProvider.h"

#include "core/Exception.h"

namespace services {

TJsonCaller &TContextCallerProvider::GetJsonCaller(TJsonCallerKind kind, int channel)
{
    TJsonHandOut out;
    switch (kind) {
    case TJsonCallerKind::Main:
        out = m_context.GetCenterJsonCaller();
        break;
    case TJsonCallerKind::Sync:
        out = m_context.GetSyncJsonCaller();
        break;
    case TJsonCallerKind::RetailPos:
        out = m_context.GetRetailJsonCaller();
        break;
    case TJsonCallerKind::Crm:
        out = m_context.GetCrmJsonCaller();
        break;
    case TJsonCallerKind::Allpay:
        out = m_context.GetAllpayJsonCaller();
        break;
    case TJsonCallerKind::MiniPay:
        out = m_context.GetMiniPayJsonCaller();
        break;
    case TJsonCallerKind::Channel:
        out = m_context.GetJsonCallerOfChannel(channel);
        break;
    }
    if (!out.Caller)
        throw core::Exception("主窗口没有该JSON-RPC调用者");
    return *out.Caller;
}

} // namespace services
