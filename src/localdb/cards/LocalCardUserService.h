// The local card user and card user query services: the parts built so far are the bulk saves
// of the card downloads; the other operations keep the refusal of the generated base until
// the rest of the card services joins them.
#pragma once

#include "core/TDateTime.h"
#include "services/cardusers.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalCardUserService : public services::TLocalCardUserServiceBase
{
public:
    //! The pool given, else the process-wide one; "now" from the clock (the system clock when
    //! none is given); machineId: platform::MachineId() when empty.
    explicit TLocalCardUserService(TShopDBPool *pool = nullptr,
                                   std::shared_ptr<const core::IClock> clock = nullptr,
                                   std::string machineId = {});

    static const char *ClassName() { return "TLocalCardUserService"; }

    std::unique_ptr<model::TObjectSyncLogArray> Synchronize(const model::TSynchBasic *SynchBasic) override;
    void UpdateFlagList(const model::TCardUserArray *ACardUserList) override;
    //! Returns no log array (null); the branch is not used.
    std::unique_ptr<model::TObjectSyncLogArray> SynchronizeArray(const model::TCardUserArray *ACardUserArray,
                                                                 std::int32_t ABranchNum) override;

protected:
    TShopDBPool *Pool() const { return m_pool; }
    const std::shared_ptr<const core::IClock> &Clock() const { return m_clock; }
    const std::string &MachineIdText() const { return m_machineId; }

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
    std::string m_machineId;
};

class TLocalCardUserQueryService : public services::TLocalCardUserQueryServiceBase
{
public:
    explicit TLocalCardUserQueryService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalCardUserQueryService"; }

    void ImportReplaceCard(const model::TReplaceCardArray *AImportData) override;

protected:
    TShopDBPool *Pool() const { return m_pool; }

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
