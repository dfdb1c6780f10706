// The routines through which the sale road uses the retail POS server's cache and the
// business server's promotion counters: each wraps one service call with the till's tenant
// code and branch, its log lines and, for the writes, a bounded retry. One object lives for the
// whole run (it keeps the new-user-centre answer); user-interface thread only.
#pragma once

#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

class TRemoteRoutines
{
public:
    using TServiceMaker = std::function<std::unique_ptr<IRetailPosRpcService>()>;
    using TBizMaker = std::function<std::unique_ptr<IBizJsonRpcService>()>;
    using TSleep = std::function<void(int milliseconds)>;

    //! The tenant code and branch of every call; a service is made for each use. The sleep
    //! waits between the attempts of a write (the real one by default).
    TRemoteRoutines(std::string bookCode,
                    int branchNum,
                    TServiceMaker retailPos,
                    TBizMaker biz,
                    TSleep sleep = {});

    //! Every error swallowed; `value` left as passed then.
    void RemoteGetPosCache(const std::string &key, std::string &value);
    //! Up to three attempts 1000 ms apart; only a failure outside the service call is retried
    //! (the service itself logs and swallows the server's).
    void RemoteSetPosCache(const std::string &key, const std::string &value, int expireTime);
    void RemoteDeletePosCache(const std::string &key);
    //! Nothing after a failure (logged "读取促销限量活动错误[%s]").
    std::optional<TPolicyActionList> RemoteFindPolicySaleAmounts(const TPolicyActionList &actions);
    //! Asked at most once per run: a failure or false answers false thereafter.
    bool RemoteCheckNewUser();
    //! The next RemoteCheckNewUser asks the server again.
    void ForgetNewUserAnswer() { m_newUser = -1; }
    //! The server's kit lines of the item, for the tenant; an empty list when it has none.
    //! Errors reach the caller.
    std::unique_ptr<model::TPosItemKitArray> RemoteFindPosItemKits(int itemNum);

private:
    std::string m_bookCode;
    int m_branchNum;
    TServiceMaker m_retailPos;
    TBizMaker m_biz;
    TSleep m_sleep;
    //! 1 yes, 0 no (or the ask failed), -1 not asked yet.
    int m_newUser = -1;
};

} // namespace services
