/*
 * Does the stock-check screens' shared server work: reading stock and batches, saving an order,
 * finding the user to test rights on and wording a failure. The functions keep no state between
 * calls and take what they need from the env. A failure while saving reaches the caller as an
 * exception, which CheckOrderErrorText can turn into text, while a failed user-centre login is
 * caught here.
 */
#include "sale/stockcheck/CheckOrderEnv.h"

#include "core/Codec.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"
#include "model/ERemoteException.h"
#include "params/documents/DocumentIdentity.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/items/RemoteStock.h"
#include "services/json/logistics/CheckOrderJson.h"
#include "services/retail/BizJsonRpcService.h"

namespace sale {

TScopeSources ServerScopeSources(const TCheckOrderEnv &env, int storehouseNum)
{
    // The lambdas copy the book code and the numbers instead of holding `env`, so the sources can
    // be used after the env reference is gone. Only the server object behind `biz` has to stay
    // alive.
    TScopeSources sources;
    services::IBizJsonRpcService *biz = env.Biz;
    const std::string book = env.BookCode;
    const int branch = env.BranchNum;
    sources.Inventories = [biz, book, branch, storehouseNum] {
        return params::RemoteStock(*biz).FindStorehouseInventories(book, branch, storehouseNum, std::nullopt);
    };
    sources.Batches = [biz, book, storehouseNum](int itemNum) {
        return params::RemoteStock(*biz).FindStoreItemBatches(book, storehouseNum, itemNum);
    };
    // Unlike the two readers, which run when called, the user is taken now: the sources keep
    // whoever is logged in at this moment.
    sources.User = env.User ? env.User() : nullptr;
    return sources;
}

std::unique_ptr<model::TInventoryLnDetail> PickInventoryBatch(const TCheckOrderEnv &env, int storehouseNum, int itemNum)
{
    services::IBizJsonRpcService *biz = env.Biz;
    const std::string book = env.BookCode;
    return SelectInventoryBatch(
        [biz, book](int storehouse, int item) { return params::RemoteStock(*biz).FindStoreItemBatches(book, storehouse, item); },
        env.BatchPickerView,
        storehouseNum,
        itemNum);
}

std::unique_ptr<model::TCheckOrder> SaveCheckOrderOnce(const TCheckOrderEnv &env, const model::TCheckOrder &order)
{
    services::IBizJsonRpcService &biz = *env.Biz;
    if (!order.CheckOrderFid.empty() || !env.Pending)
        return biz.SaveOrUpdateCheckOrderV2(order);
    // Storehouse 12 and a date of 1700000000000 milliseconds give "12-1700000000000". A retry must
    // therefore carry the same CheckOrderDate, or it counts as another order.
    const std::string key = std::to_string(order.StorehouseNum) + "-"
                            + std::to_string(core::DateTimeToUnixMillis(order.CheckOrderDate, true));
    return params::SaveDocumentOnce<model::TCheckOrder>(
        *env.Pending,
        "checkOrder",
        key,
        services::json::TCheckOrderJson::ToJson(order, true),
        [&] { return biz.SaveOrUpdateCheckOrderV2(order); },
        [&] { return params::FindSavedCheckOrder(biz, order); });
}

std::unique_ptr<model::TAppUser> UserCentreUser(const TCheckOrderEnv &env, bool &loggedIn)
{
    // Turns false only on an exception: having no user, being offline or getting no record from
    // the user centre all leave it true.
    loggedIn = true;
    const std::shared_ptr<const model::TAppUser> active = env.User ? env.User() : nullptr;
    if (!active)
        return nullptr;
    std::unique_ptr<model::TAppUser> user = model::CloneOf(*active);
    if (!(env.NewUserCenter && env.NewUserCenter() && env.Online && env.Online()) || !env.UserCenterLogin)
        return user;
    try {
        // The stored password is kept encrypted with the user's key; the user centre wants it
        // in the clear. It goes to the call only, never to a log line.
        const std::string password =
            core::DecryptWithHexKey(core::TrimControl(active->AppUserPassword), active->AppUserPwKey, false);
        if (std::unique_ptr<model::TAppUser> centre = env.UserCenterLogin(active->AppUserCode, password))
            return centre;
    } catch (const std::exception &e) {
        core::LogError(std::string("查询用户错误：") + e.what());
        loggedIn = false;
    }
    return user;
}

std::string CheckOrderErrorText(const std::exception &error)
{
    // An empty AddonMessage falls through to what(), so a server error without one still shows its
    // message.
    if (const auto *remote = dynamic_cast<const model::ERemoteException *>(&error))
        if (!remote->AddonMessage().empty())
            return remote->AddonMessage();
    return error.what();
}

} // namespace sale
