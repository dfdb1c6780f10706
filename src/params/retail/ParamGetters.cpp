/*
 * Serves the session's retail parameters by pairing a cache key with a loader lambda and handing
 * both to cache::GetSingle for one document or cache::GetList for an array. The getters with plain
 * loads share RetailDocument and RetailList, which supply the session, the service and the book
 * code. Payment types, tickets and branch store matrices call the cache themselves because they
 * add their own error handling or log lines. The loaders capture locals by reference, so they may
 * run only while the getter is still on the stack.
 */
#include "params/retail/ParamGetters.h"

#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/payment/PaymentTypes.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <exception>

namespace params {

// The rights check reads EnableUserAuthorization straight off this result without a null test, so
// callers count on getting an object.
std::shared_ptr<const model::TPosSaleParam> GetPosSaleParam()
{
    // Built once on the first call and handed to every later one, so it may depend only on the key
    // constant, not on the session or the book.
    static cache::TKeyMemo memo{cachekey::PosSaleParam};
    ISessionState &session = Session();
    return cache::GetSingle<model::TPosSaleParamArray, model::TPosSaleParam>(
        session.Cache(), memo, [&] {
            return session.Sources().RetailParamService()->LoadPosSaleParam(session.BookCode());
        });
}

std::shared_ptr<const model::TPosPaymentTypeParamArray> GetPosPaymentTypeParams()
{
    static cache::TKeyMemo memo{cachekey::PosPaymentTypeParams};
    ISessionState &session = Session();
    try {
        auto list = cache::GetList<model::TPosPaymentTypeParamArray>(
            session.Cache(), memo, [&] {
                auto loaded = session.Sources().RetailParamService()->LoadPosPaymentTypeParam(
                    session.BookCode());
                // ArrangePaymentTypes takes a reference, so a null answer of the service is turned
                // into an empty list before the dereference.
                if (!loaded)
                    loaded = std::make_unique<model::TPosPaymentTypeParamArray>();
                // The loader hands over the arranged list, not the raw one, so a cache hit needs
                // no second arranging.
                return ArrangePaymentTypes(*loaded);
            });
        if (list)
            return list;
    } catch (const std::exception &e) {
        // An empty tender list must be explainable from the log.
        session.Log().LogError(std::string("读取支付方式失败：") + e.what());
    }
    // Reached both after a caught error and after a null list from the cache call. Only the first
    // leaves a log line.
    return std::make_shared<const model::TPosPaymentTypeParamArray>();
}

std::shared_ptr<const model::TTicketParamArray> GetTicketParams()
{
    static cache::TKeyMemo memo{cachekey::TicketParams};
    ISessionState &session = Session();
    try {
        return cache::GetList<model::TTicketParamArray>(
            session.Cache(), memo, [&] {
                return session.Sources().RetailParamService()->LoadTicketParam(
                    session.BookCode());
            });
    } catch (const std::exception &e) {
        // Only what derives from std::exception is caught. GetList can also answer null by itself,
        // without this log line, so callers must test the result either way.
        session.Log().LogError(std::string("解析消费券失败：") + e.what());
        return nullptr;
    }
}

std::shared_ptr<const model::TStoreMatrixArray> GetBranchStoreMatrices(const std::string &bookCode,
                                                                       int branchNum)
{
    ISessionState &session = Session();
    const std::string key = cachekey::BranchStoreMatrices(bookCode, branchNum);
    // The look ahead of GetList keeps the two log lines below for real loads; a hit returns before
    // either is written.
    if (auto hit = cache::Peek<model::TStoreMatrixArray>(session.Cache(), key))
        return hit;
    session.Log().LogInfo("开始读取商品分店属性缓存A");
    // The key varies with book and branch, so it is built as a string on each call instead of
    // sitting in a static memo.
    auto list = cache::GetList<model::TStoreMatrixArray>(session.Cache(), key, [&] {
        return session.Sources().StoreMatrixService()->FindBranchArray(bookCode, branchNum);
    });
    // A thrown load skips this line, so a start line without its end line in the log points to a
    // failed read. A load that gives null still gets here.
    session.Log().LogInfo("完成读取商品分店属性缓存A");
    return list;
}

bool HasBranchStoreMatrices(const std::string &bookCode, int branchNum)
{
    // Agrees with GetBranchStoreMatrices only as long as both build their key with
    // cachekey::BranchStoreMatrices.
    return Session().Cache().GetCache(cachekey::BranchStoreMatrices(bookCode, branchNum)) !=
           nullptr;
}

namespace {
//! A single document of the retail parameter service under its key.
template <class TArray, class T, class Load>
std::shared_ptr<const T> RetailDocument(cache::TKeyMemo &key, Load load)
{
    // The memo has to come from the getter. A static here would exist once per template
    // instantiation, so getters with equal template arguments could end up sharing one key.
    ISessionState &session = Session();
    return cache::GetSingle<TArray, T>(session.Cache(), key, [&] {
        // The service is fetched and dereferenced inside the loader, so a cache hit never touches
        // it.
        return load(*session.Sources().RetailParamService(), session.BookCode());
    });
}

//! A list of the retail parameter service under its key.
template <class TArray, class Load>
std::shared_ptr<const TArray> RetailList(cache::TKeyMemo &key, Load load)
{
    ISessionState &session = Session();
    return cache::GetList<TArray>(session.Cache(), key, [&] {
        return load(*session.Sources().RetailParamService(), session.BookCode());
    });
}
} // namespace

std::shared_ptr<const model::TPosItemParam> GetPosItemParam()
{
    static cache::TKeyMemo memo{cachekey::PosItemParam};
    return RetailDocument<model::TPosItemParamArray, model::TPosItemParam>(
        memo,
        [](services::IRetailParamService &s, const std::string &book) {
            return s.LoadPosItemParam(book);
        });
}

std::shared_ptr<const model::TChainDeliveryParam> GetChainDeliveryParam()
{
    static cache::TKeyMemo memo{cachekey::ChainDeliveryParam};
    return RetailDocument<model::TChainDeliveryParamArray, model::TChainDeliveryParam>(
        memo,
        [](services::IRetailParamService &s, const std::string &book) {
            return s.LoadChainDeliveryParam(book);
        });
}

std::shared_ptr<const model::TPosClientParam> GetPosClientParam()
{
    static cache::TKeyMemo memo{cachekey::PosClientParam};
    return RetailDocument<model::TPosClientParamArray, model::TPosClientParam>(
        memo,
        [](services::IRetailParamService &s, const std::string &book) {
            return s.LoadPosClientParam(book);
        });
}

std::shared_ptr<const model::TFeeItemArray> GetFeeItems()
{
    static cache::TKeyMemo memo{cachekey::FeeItems};
    return RetailList<model::TFeeItemArray>(
        memo, [](services::IRetailParamService &s, const std::string &book) {
            return s.LoadFeeItemList(book);
        });
}

std::shared_ptr<const model::TObjectMapArray> GetCustomerGroupParams()
{
    static cache::TKeyMemo memo{cachekey::CustomerGroupParams};
    // The service's name for this list is user group, while the getter and the key say customer
    // group; all three mean the same data here.
    return RetailList<model::TObjectMapArray>(
        memo,
        [](services::IRetailParamService &s, const std::string &book) {
            return s.LoadUserGroupParam(book);
        });
}

std::shared_ptr<const model::TPointRuleArray> GetPointRules(const std::string &bookCode)
{
    static cache::TKeyMemo memo{cachekey::PointRules};
    return RetailList<model::TPointRuleArray>(
        memo, [&](services::IRetailParamService &s, const std::string &own) {
            return s.LoadPointRuleParam(bookCode.empty() ? own : bookCode);
        });
}

} // namespace params
