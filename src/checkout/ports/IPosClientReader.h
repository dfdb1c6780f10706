// The business server's client records for the on-account tender: the client and its
// accumulated on-account total. TBizPosClientReader asks the business server for both.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TPosClient;
}
namespace services {
class IBizJsonRpcService;
}

namespace checkout {

class IPosClientReader
{
public:
    virtual ~IPosClientReader() = default;
    //! The client; null when the server knows none; raises with the server's words when it
    //! cannot be read.
    virtual std::unique_ptr<model::TPosClient> GetPosClient(const std::string &bookCode, int branchNum,
                                                            const std::string &clientFid) = 0;
    //! The client's accumulated on-account balance; 0 when it cannot be read, after telling
    //! the cashier on the prompt.
    virtual double GetClientSignTotal(const model::TPosClient &client, core::IPrompt &prompt) = 0;
};

//! The clients of the business server's JSON-RPC service, asked for the branch; the total is
//! the client's uncleared money at the till's own book and branch.
class TBizPosClientReader final : public IPosClientReader
{
public:
    using ServiceMaker = std::function<std::unique_ptr<services::IBizJsonRpcService>()>;
    explicit TBizPosClientReader(ServiceMaker service);
    ~TBizPosClientReader() override;

    std::unique_ptr<model::TPosClient> GetPosClient(const std::string &bookCode, int branchNum,
                                                    const std::string &clientFid) override;
    double GetClientSignTotal(const model::TPosClient &client, core::IPrompt &prompt) override;

private:
    services::IBizJsonRpcService &Service();

    ServiceMaker m_maker;
    std::unique_ptr<services::IBizJsonRpcService> m_service;
};

} // namespace checkout
