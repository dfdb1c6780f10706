// The JSON-RPC operation frame's callers taken from the host's hand-outs: what a service
// operation posts through when it holds only IROContext.
#pragma once

#include "services/context/HostContext.h"
#include "services/jsonrpc/RpcOperation.h"

namespace services {

class TContextCallerProvider final : public IJsonCallerProvider
{
public:
    explicit TContextCallerProvider(IROContext &context)
        : m_context(context)
    {}
    //! Main: the centre caller; Sync: the synchronisation caller; RetailPos: the retail POS
    //! caller; Crm: the CRM caller; Channel: the caller of the channel number.
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int channel) override;

private:
    IROContext &m_context;
};

} // namespace services
