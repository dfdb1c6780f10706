/*
 * Supplies the card deposit screen with two services of the till: the clients behind stored-value
 * coupons, bundled for cards::StoredValueCouponsOver, and a picker for the sign-bill client. The
 * coupon clients are built anew at each call, while the picker is one static object that the card
 * screens reach through a registered plain pointer.
 */
#include "shell/wiring/DepositChannelWiring.h"

#include "config/TenantLists.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "params/session/SessionState.h"
#include "sale/views/ItemPickerViews.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/RpcRows.h"

namespace shell {

cards::StoredValueCouponParts TillStoredValueCoupons()
{
    params::ISessionState &session = params::Session();
    // Shared holder of the caller provider. The deleters of the issuer and business clients each
    // capture it, so the provider is destroyed after both clients, whichever goes first.
    struct Owned
    {
        std::unique_ptr<services::IJsonCallerProvider> Provider = services::rpc::HostCallerProvider();
    };
    auto owned = std::make_shared<Owned>();
    cards::StoredValueCouponClients clients;
    // each client keeps the provider it calls through
    clients.Issuers = std::shared_ptr<services::rpc::ICouponIssuers>(
        services::rpc::CoCouponIssuers::Create(*owned->Provider).release(),
        [owned](services::rpc::ICouponIssuers *issuers) { delete issuers; });
    clients.Biz = std::shared_ptr<services::IBizJsonRpcService>(
        services::CoBizJsonRpcService::Create(*owned->Provider).release(),
        [owned](services::IBizJsonRpcService *biz) { delete biz; });
    clients.Uploads = services::rpc::CoCouponUploads::Create();
    clients.Marks = std::make_shared<localdb::TLocalPosSynchService>();
    clients.Local = std::make_shared<localdb::TLocalTicketSendService>();
    // Tenant and branch are taken from the session now; parts already built do not follow a later
    // change.
    clients.BookCode = session.BookCode();
    clients.BranchNum = session.BranchNum();
    clients.MobileCouponTenant = session.TenantLists().Contains(config::tenantlist::MobileCoupon, session.BookCode());
    return cards::StoredValueCouponsOver(clients);
}

std::unique_ptr<model::TPosClient> TTillPosClientPicker::SelectPosClient()
{
    // Asked at each choice, so a prompt that appears or goes after wiring is respected.
    core::IPrompt *prompt = m_prompt ? m_prompt() : nullptr;
    if (!prompt)
        return nullptr;
    return sale::TTouchSaleDialogs(*prompt).SelectPosClient();
}

void WirePosClientPicker(std::function<core::IPrompt *()> prompt)
{
    static std::unique_ptr<TTillPosClientPicker> picker;
    // The old picker is withdrawn first, because the assignment below destroys it and the
    // registered pointer would otherwise dangle.
    cards::RegisterPosClientPicker(nullptr);
    picker = std::make_unique<TTillPosClientPicker>(std::move(prompt));
    cards::RegisterPosClientPicker(picker.get());
}

} // namespace shell
