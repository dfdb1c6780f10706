#include "params/payment/PayCodeLookups.h"

#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/cache/ParamCache.h"
#include "params/session/SessionState.h"
#include "services/allpay/AllpayRpcService.h"

#include <atomic>

namespace params {

namespace {

bool LookupListed(const config::TTenantLists *lists, const char *list, const std::string &bookCode)
{
    if (lists)
        return lists->Contains(list, bookCode);
    static const config::TTenantLists builtIn;
    return builtIn.Contains(list, bookCode);
}

std::unique_ptr<services::rpc::TBpCardJson> AbcpCardOfText(const std::string &text)
{
    if (text.empty())
        return nullptr;
    return std::make_unique<services::rpc::TBpCardJson>(
        services::rpc::TBpCardJson::FromJson(services::TJsonValue::parse(text)));
}

//! The merchant's official-account answer of this run: 1 yes, 0 no (or the ask failed),
//! anything else not asked yet.
std::atomic<int> g_vxoaAnswer{-1};

} // namespace

bool IsVxoaByAppId(services::allpay::IAllpayRpcService &allpay,
                   const std::string &appId,
                   const std::string &key,
                   const std::string &bookCode,
                   int branchNum)
{
    const int answer = g_vxoaAnswer.load();
    if (answer == 1)
        return true;
    if (answer == 0)
        return false;
    g_vxoaAnswer = 0;
    try {
        if (allpay.ReadVxoaByAppId(appId, key, bookCode, branchNum)) {
            g_vxoaAnswer = 1;
            return true;
        }
    } catch (const std::exception &) {
        // The answer stays "no": the merchant is asked once per run, and the open id is still
        // looked up the other way.
    }
    return false;
}

void ForgetVxoaAnswer()
{
    g_vxoaAnswer = -1;
}

void RemoteReadOpenIdByPayCode(const TOpenIdLookup &lookup,
                               const std::string &appId,
                               const std::string &key,
                               const std::string &bookCode,
                               int branchNum,
                               const std::string &payCode,
                               std::string &openId)
{
    openId.clear();
    if (payCode.empty())
        return;
    try {
        const auto allpay = lookup.Allpay();
        if (LookupListed(lookup.TenantLists, config::tenantlist::VxoaOpenIdTenants, bookCode)
            || IsVxoaByAppId(*allpay, appId, key, bookCode, branchNum)) {
            openId = allpay->ReadOpenidByVxoaSettings(appId, key, bookCode, branchNum, payCode);
        } else if (payCode.rfind("14", 0) == 0
                   || (lookup.PayCodeQueriesCustomer && lookup.PayCodeQueriesCustomer())
                   || (lookup.NewUserCentre && lookup.NewUserCentre())) {
            openId = allpay->PayBarcodeToBuyerUserId(appId, key, bookCode, branchNum, payCode);
        } else {
            openId = allpay->BarcodeToBuyerUserId(appId, key, bookCode, branchNum, payCode);
        }
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程读取会员OPENID错误[%s]", e.what()));
    }
}

void RemoteBarcodeToBuyerUserId(services::allpay::IAllpayRpcService &allpay,
                                const std::string &appId,
                                const std::string &key,
                                const std::string &bookCode,
                                int branchNum,
                                const std::string &payCode,
                                std::string &buyerId)
{
    buyerId.clear();
    if (payCode.empty())
        return;
    // A payment code pays until it is used: the log names it masked.
    const std::string masked = core::MaskPaymentCode(payCode);
    try {
        core::LogInfo("开始请求聚合会员ID：" + masked);
        buyerId = allpay.PayBarcodeToBuyerUserId(appId, key, bookCode, branchNum, payCode);
        core::LogInfo("完成请求聚合会员ID：" + masked);
    } catch (const std::exception &e) {
        buyerId = "error";
        core::LogError(core::Format("聚合远程读取会员OPENID错误[%s]", e.what()));
    }
}

std::unique_ptr<services::rpc::TBpCardJson> GetAbcpCardConfig(services::rpc::IGiftRpcService &gift)
{
    ISessionState &session = Session();
    std::unique_ptr<services::rpc::TBpCardJson> card;
    if (const auto cached =
            cache::Peek<model::TBookResourceArray>(session.Cache(), std::string(kAbcpCardResource));
        cached && cached->Count() > 0) {
        card = AbcpCardOfText(cached->GetItems(0)->BookResourceParam);
    } else {
        std::lock_guard<std::mutex> guard(cache::KeyLock(kAbcpCardResource));
        card = gift.FindCardParam(session.BookCode());
        if (!card)
            return nullptr;
        auto resource = std::make_unique<model::TBookResource>();
        resource->BookCode = session.BookCode();
        resource->BookResourceName = kAbcpCardResource;
        resource->BookResourceParam = card->ToJson().dump(2);
        localdb::GetBookResourceService(false)->SaveOrUpdate(resource.get());
        auto list = std::make_unique<model::TBookResourceArray>();
        list->Add(std::move(resource));
        session.Cache().RemoveCache(kAbcpCardResource);
        session.Cache().AddCache(kAbcpCardResource, std::move(list), -1, -1);
    }
    if (card && session.TenantLists().Contains(config::tenantlist::AbcpCardTenants, session.BookCode())) {
        const auto &values = session.TenantLists().Codes(config::tenantlist::AbcpCardValues);
        std::string *fields[] = {&card->AppId, &card->ProviderId, &card->TemplateId, &card->ExtemplateId};
        for (std::size_t i = 0; i < 4 && i < values.size(); ++i)
            *fields[i] = values[i];
    }
    return card;
}

std::unique_ptr<services::rpc::TBpCardJson> GetAbcpCardConfig()
{
    const auto gift = services::rpc::CoGiftRpcService::Create();
    return GetAbcpCardConfig(*gift);
}

} // namespace params
