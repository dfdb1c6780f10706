#include "params/retail/ParamGetters.h"

#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/payment/PaymentTypes.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <exception>

namespace params {

std::shared_ptr<const model::TPosSaleParam> GetPosSaleParam()
{
    ISessionState &session = Session();
    return cache::GetSingle<model::TPosSaleParamArray, model::TPosSaleParam>(
        session.Cache(), cachekey::PosSaleParam, [&] {
            return session.Sources().RetailParamService()->LoadPosSaleParam(session.BookCode());
        });
}

std::shared_ptr<const model::TPosPaymentTypeParamArray> GetPosPaymentTypeParams()
{
    ISessionState &session = Session();
    try {
        auto list = cache::GetList<model::TPosPaymentTypeParamArray>(
            session.Cache(), cachekey::PosPaymentTypeParams, [&] {
                auto loaded = session.Sources().RetailParamService()->LoadPosPaymentTypeParam(
                    session.BookCode());
                if (!loaded)
                    loaded = std::make_unique<model::TPosPaymentTypeParamArray>();
                return ArrangePaymentTypes(*loaded);
            });
        if (list)
            return list;
    } catch (const std::exception &e) {
        // An empty tender list must be explainable from the log.
        session.Log().LogError(std::string("读取支付方式失败：") + e.what());
    }
    return std::make_shared<const model::TPosPaymentTypeParamArray>();
}

std::shared_ptr<const model::TTicketParamArray> GetTicketParams()
{
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TTicketParamArray>(
            session.Cache(), cachekey::TicketParams, [&] {
                return session.Sources().RetailParamService()->LoadTicketParam(
                    session.BookCode());
            });
    } catch (const std::exception &e) {
        session.Log().LogError(std::string("解析消费券失败：") + e.what());
        return nullptr;
    }
}

std::shared_ptr<const model::TStoreMatrixArray> GetBranchStoreMatrices(const std::string &bookCode,
                                                                       int branchNum)
{
    ISessionState &session = Session();
    const std::string key = cachekey::BranchStoreMatrices(bookCode, branchNum);
    if (auto hit = cache::Peek<model::TStoreMatrixArray>(session.Cache(), key))
        return hit;
    session.Log().LogInfo("开始读取商品分店属性缓存A");
    auto list = cache::GetList<model::TStoreMatrixArray>(session.Cache(), key, [&] {
        return session.Sources().StoreMatrixService()->FindBranchArray(bookCode, branchNum);
    });
    session.Log().LogInfo("完成读取商品分店属性缓存A");
    return list;
}

bool HasBranchStoreMatrices(const std::string &bookCode, int branchNum)
{
    return Session().Cache().GetCache(cachekey::BranchStoreMatrices(bookCode, branchNum)) !=
           nullptr;
}

} // namespace params
