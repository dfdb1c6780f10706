// The local POS machine service: the tills of the branch, this till's own item list,
// token and start time, and the tenant's stored machine sequence.
#pragma once

#include "services/posmachine.h"

namespace localdb {

class TShopDBPool;

class TLocalPosMachineService final : public services::TLocalPosMachineServiceBase
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalPosMachineService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPosMachineService"; }

    void SavePosMachine(std::unique_ptr<model::TPosMachine> &APosMachine) override;
    void UpdatePosMachine(const model::TPosMachine *APosMachine) override;
    void RemovePosMachine(const model::TPosMachine *APosMachine) override;
    std::unique_ptr<model::TPosMachineArray> FindMachineByBranch(const std::string &ASystemBookcode,
                                                                 std::int32_t ABranchNum) override;
    //! Replaces the machines and this till's item list with a download whose digest is new,
    //! all in one transaction; this till keeps its own token and start time.
    void Synchronize(const model::TSynchBasic *ASynchBasic) override;
    std::unique_ptr<model::TPosMachine>
    FindMachineByTerminalId(const std::string &SystemBookCode,
                            std::int32_t BranchNum,
                            const std::string &TerminalId) override;
    void UpdatePosMachineToken(const model::TPosMachine *APosMachine) override;
    std::unique_ptr<model::TPosMachine> ReadMachineByNum(const std::string &ASystemBookcode,
                                                         std::int32_t BranchNum,
                                                         std::int32_t PosMachineNum) override;
    void UpdatePosMachineStart(const std::string &ASystemBookcode,
                               std::int32_t BranchNum,
                               std::int32_t PosMachineNum) override;
    void UpdatePosMachineRequestId(const std::string &ASystemBookcode,
                                   std::int32_t BranchNum,
                                   std::int32_t PosMachineNum,
                                   const std::string &RequestId) override;
    //! The tenant's stored machine sequence; 0 when none is stored.
    std::int32_t GetPosMachineSequence(const std::string &ASystemBookcode) override;
    void SaveOrUpdateMachineSequence(const std::string &ASystemBookcode,
                                     const std::string &AKeyValue) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
