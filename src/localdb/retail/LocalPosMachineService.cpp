#include "localdb/retail/LocalPosMachineService.h"

#include "core/Base64.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "model/sync.h"

namespace localdb {

namespace {

constexpr const char *kMachineSequenceKey = "POS_MACHINE_SEQUENCE";

} // namespace

TLocalPosMachineService::TLocalPosMachineService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalPosMachineService::SavePosMachine(std::unique_ptr<model::TPosMachine> &APosMachine)
{
    if (!APosMachine)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->Save(*APosMachine); });
}

void TLocalPosMachineService::UpdatePosMachine(const model::TPosMachine *APosMachine)
{
    if (!APosMachine)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->Update(*APosMachine); });
}

void TLocalPosMachineService::RemovePosMachine(const model::TPosMachine *APosMachine)
{
    if (!APosMachine)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->Delete(*APosMachine); });
}

std::unique_ptr<model::TPosMachineArray>
TLocalPosMachineService::FindMachineByBranch(const std::string &ASystemBookcode,
                                             std::int32_t ABranchNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosMachineFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByBranch(ASystemBookcode, ABranchNum);
}

void TLocalPosMachineService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string digestName = retail::DigestName(ASynchBasic->SynchBasicItemName);
    const retail::TDigestRow digest = retail::ReadDigest(
        connection, ASynchBasic->SystemBookCode, ASynchBasic->BranchNum, digestName);
    if (digest.Text == ASynchBasic->SynchBasicDigest)
        return;
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    const retail::TRetailState &state = retail::RetailState();
    const model::TPosMachineArray *machines = ASynchBasic->PeekPosMachineList();
    // Machines, this till's item list and the digest go in together: a failure anywhere
    // leaves the previous download whole, and the next download tries again.
    WithTransaction(connection, [&] {
        dao->DeleteAll();
        dao->DeleteAllDetails();
        for (int i = 0; machines && i < machines->Count(); ++i) {
            const model::TPosMachine *downloaded = machines->GetItems(i);
            if (!downloaded)
                continue;
            const bool own = downloaded->PosMachineTerminalId == state.MachineId;
            if (!own) {
                dao->Save(*downloaded);
                continue;
            }
            auto machine = std::unique_ptr<model::TPosMachine>(
                static_cast<model::TPosMachine *>(downloaded->Clone().release()));
            if (!state.PosAccessToken.empty() && state.PosAccessTokenCreate.Value() != 0) {
                machine->PosMachineToken = core::Base64EncodeStr(state.PosAccessToken);
                machine->PosMachineTokenCreate = state.PosAccessTokenCreate;
            }
            machine->PosMachineLastStart = retail::RetailNow();
            dao->Save(*machine);
            const model::TPosMachineDetailArray *details = downloaded->PeekPosMachineDetails();
            for (int d = 0; details && d < details->Count(); ++d) {
                const model::TPosMachineDetail *item = details->GetItems(d);
                if (!item)
                    continue;
                model::TPosMachineDetail row;
                row.SystemBookCode = item->SystemBookCode;
                row.BranchNum = item->BranchNum;
                row.PosMachineNum = item->PosMachineNum;
                row.ItemNum = item->ItemNum;
                row.ItemSequence = item->ItemSequence;
                dao->SaveDetail(row);
            }
        }
        retail::WriteDigest(connection,
                            ASynchBasic->SystemBookCode,
                            ASynchBasic->BranchNum,
                            digestName,
                            ASynchBasic->SynchBasicDigest);
    });
}

std::unique_ptr<model::TPosMachine> TLocalPosMachineService::FindMachineByTerminalId(
    const std::string &SystemBookCode, std::int32_t BranchNum, const std::string &TerminalId)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosMachineFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByTerminalId(SystemBookCode, BranchNum, TerminalId);
}

void TLocalPosMachineService::UpdatePosMachineToken(const model::TPosMachine *APosMachine)
{
    if (!APosMachine)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->UpdateToken(*APosMachine); });
}

std::unique_ptr<model::TPosMachine> TLocalPosMachineService::ReadMachineByNum(
    const std::string &ASystemBookcode, std::int32_t BranchNum, std::int32_t PosMachineNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPosMachineFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->Read(ASystemBookcode, BranchNum, PosMachineNum);
}

void TLocalPosMachineService::UpdatePosMachineStart(const std::string &ASystemBookcode,
                                                    std::int32_t BranchNum,
                                                    std::int32_t PosMachineNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection,
                    [&] { dao->UpdateLastStart(ASystemBookcode, BranchNum, PosMachineNum); });
}

void TLocalPosMachineService::UpdatePosMachineRequestId(const std::string &ASystemBookcode,
                                                        std::int32_t BranchNum,
                                                        std::int32_t PosMachineNum,
                                                        const std::string &RequestId)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoPosMachineFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        dao->UpdateRequestId(ASystemBookcode, BranchNum, PosMachineNum, RequestId);
    });
}

std::int32_t TLocalPosMachineService::GetPosMachineSequence(const std::string &ASystemBookcode)
{
    soci::session &connection = PoolOrDefault(m_pool).GetConnection();
    return WithTransaction(connection, [&] {
        return TPKFBGenerator::GetBookKey(connection, ASystemBookcode, kMachineSequenceKey);
    });
}

void TLocalPosMachineService::SaveOrUpdateMachineSequence(const std::string &ASystemBookcode,
                                                          const std::string &AKeyValue)
{
    soci::session &connection = PoolOrDefault(m_pool).GetConnection();
    WithTransaction(connection, [&] {
        TPKFBGenerator::SetBookKey(connection, ASystemBookcode, AKeyValue, kMachineSequenceKey);
    });
}

} // namespace localdb
