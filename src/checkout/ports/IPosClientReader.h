// The business server's client records for the on-account tender: the client and its
// accumulated on-account total. Until the business client serves them the till has none:
// TAbsentPosClientReader fails every read, so no on-account payment passes without its
// credit check.
#pragma once

#include <memory>
#include <string>

namespace model {
class TPosClient;
}

namespace checkout {

class IPosClientReader
{
public:
    virtual ~IPosClientReader() = default;
    //! The client; raises with the server's words when it cannot be read.
    virtual std::unique_ptr<model::TPosClient> GetPosClient(const std::string &bookCode, int branchNum,
                                                            const std::string &clientFid) = 0;
    //! The client's accumulated on-account balance; 0 when it cannot be read.
    virtual double GetClientSignTotal(const model::TPosClient &client) = 0;
};

class TAbsentPosClientReader final : public IPosClientReader
{
public:
    static constexpr const char *kError = "客户查询服务不可用";
    std::unique_ptr<model::TPosClient> GetPosClient(const std::string &, int, const std::string &) override;
    double GetClientSignTotal(const model::TPosClient &) override { return 0; }
};

} // namespace checkout
