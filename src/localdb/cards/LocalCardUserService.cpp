#include "localdb/cards/LocalCardUserService.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardDownloadStore.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/CardServiceKit.h"
#include "localdb/cards/CardUserFBDao.h"
#include "localdb/cards/CardUserLogFBDao.h"
#include "localdb/cards/ClientPointFBDao.h"
#include "localdb/cards/ConsumePointFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "paramdocs/states/DocStates.h"

#include <utility>

namespace localdb {

namespace {

using cards::CopyOf;
using cards::Required;

//! The local database's session and type, for the factories of the data-access objects.
struct TLocalDb
{
    explicit TLocalDb(TShopDBPool *pool)
        : Session(PoolOrDefault(pool).GetConnection())
        , Type(TShopDBPool::GetDBType())
    {}

    soci::session &Session;
    std::string Type;
};

//! The bulk saves run on the pool's script session.
TCardDownloadStore DownloadStore(TShopDBPool &pool, std::shared_ptr<const core::IClock> clock,
                                 const std::string &machineId)
{
    pool.ConnectFIBDatabase();
    return TCardDownloadStore(pool.GetConnection(), std::move(clock), machineId);
}

} // namespace

TLocalCardUserService::TLocalCardUserService(TShopDBPool *pool,
                                             std::shared_ptr<const core::IClock> clock,
                                             std::string machineId)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
    , m_machineId(std::move(machineId))
{}

std::unique_ptr<model::TObjectSyncLogArray>
TLocalCardUserService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return std::make_unique<model::TObjectSyncLogArray>();
    return DownloadStore(PoolOrDefault(m_pool), m_clock, m_machineId).Synchronize(*SynchBasic);
}

void TLocalCardUserService::UpdateFlagList(const model::TCardUserArray *ACardUserList)
{
    if (!ACardUserList)
        return;
    DownloadStore(PoolOrDefault(m_pool), m_clock, m_machineId).UpdateFlagList(*ACardUserList);
}

std::unique_ptr<model::TObjectSyncLogArray>
TLocalCardUserService::SynchronizeArray(const model::TCardUserArray *ACardUserArray,
                                        std::int32_t /*ABranchNum*/)
{
    const model::TCardUserArray empty;
    DownloadStore(PoolOrDefault(m_pool), m_clock, m_machineId)
        .SynchronizeArray(ACardUserArray ? *ACardUserArray : empty);
    return nullptr;
}

TLocalCardUserQueryService::TLocalCardUserQueryService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalCardUserQueryService::ImportReplaceCard(const model::TReplaceCardArray *AImportData)
{
    if (!AImportData)
        return;
    DownloadStore(PoolOrDefault(m_pool), nullptr, {}).ImportReplaceCard(*AImportData);
}


// --- the card screens' operations ----------------------------------------------------------

std::unique_ptr<model::TCardUser>
TLocalCardUserService::DeliverCardCenter(const model::TCardUser *ACardUser,
                                         const model::TCardUserRegister * /*ACardUserRegister*/)
{
    auto card = CopyOf(ACardUser, "DeliverCardCenter");
    TLocalDb db(m_pool);
    auto users = Required(CoCardUserDao::Create(db.Session, db.Type), "card_user");
    WithTransaction(db.Session, [&] {
        // A card issued here never raises the latest change time the downloads start from.
        card->CardUserLastEditTime = core::TDateTime(0);
        users->Insert(*card);
    });
    return card;
}

std::unique_ptr<model::TReplaceCard>
TLocalCardUserService::ReplaceCard(const model::TReplaceCard *AReplaceCard)
{
    auto replacement = CopyOf(AReplaceCard, "ReplaceCard");
    TLocalDb db(m_pool);
    auto replacements = Required(CoReplaceCardDao::Create(db.Session, db.Type), "replace_card");
    auto exceptions =
        Required(CoCardUserExceptionDao::Create(db.Session, db.Type), "card_user_exception");
    WithTransaction(db.Session, [&] {
        replacements->Insert(*replacement);
        // the new card starts clean: no loss report or lock of the old one carries over
        exceptions->DeleteByCardUserNum(replacement->ReplaceCardCustNum);
    });
    return replacement;
}

std::unique_ptr<model::TCardUser> TLocalCardUserService::LoadCardUser(std::int32_t ACardUserNum,
                                                                      const std::string &APrintedNum,
                                                                      const std::string &APhysicalNum)
{
    TLocalDb db(m_pool);
    auto exceptions =
        Required(CoCardUserExceptionDao::Create(db.Session, db.Type), "card_user_exception");
    auto replacements = Required(CoReplaceCardDao::Create(db.Session, db.Type), "replace_card");

    auto card = std::make_unique<model::TCardUser>();
    card->CardUserNum = ACardUserNum;
    card->CardUserPrintedNum = APrintedNum;
    card->CardUserPhysicalNum = APhysicalNum;
    (void)card->SetCardUserState(paramdocs::CardStateInitOrEnabled());
    if (auto exception = exceptions->Read(APhysicalNum, APrintedNum, ACardUserNum)) {
        if (const model::TState *state = exception->PeekExceptionCardUserState())
            (void)card->SetCardUserState(
                std::unique_ptr<model::TState>(static_cast<model::TState *>(state->Clone().release())));
        card->CardUserLocked = exception->ExceptionCardUserLocked;
        card->CardUserTips = exception->ExceptionMessage;
    }
    // numbers other than the presented ones tell the caller the card has been replaced
    if (auto newest = replacements->FindLastByCustNum(ACardUserNum)) {
        card->CardUserPrintedNum = newest->ReplaceCardNewPrintedNum;
        card->CardUserPhysicalNum = newest->ReplaceCardNewPhysicalNum;
    }
    return card;
}

std::unique_ptr<model::TRelatCard>
TLocalCardUserService::RelatCardCenter(const model::TRelatCard *ARelatCard)
{
    auto renewal = CopyOf(ARelatCard, "RelatCardCenter");
    TLocalDb db(m_pool);
    auto renewals = Required(CoRelatCardDao::Create(db.Session, db.Type), "relat_card");
    WithTransaction(db.Session, [&] { renewals->Insert(*renewal); });
    return renewal;
}

std::unique_ptr<model::TCardLoss> TLocalCardUserService::LossCard(const model::TCardLoss *ACardLoss)
{
    auto loss = CopyOf(ACardLoss, "LossCard");
    TLocalDb db(m_pool);
    auto exceptions =
        Required(CoCardUserExceptionDao::Create(db.Session, db.Type), "card_user_exception");
    model::TCardUserException lost;
    lost.ExceptionCardPhysicalNum = loss->CardLossPhysicalNum;
    lost.ExceptionCardPrintedNum = loss->CardLossPrintedNum;
    lost.ExceptionCardUserNum = loss->CardUserNum;
    lost.ExceptionCardUserName = loss->CardLossCustName;
    lost.ExceptionCardUserBookCode = loss->SystemBookCode;
    (void)lost.SetExceptionCardUserState(paramdocs::CardStateInitEnabledOrLost());
    lost.ExceptionCardUserLocked = false;
    lost.ExceptionCardUserLevel = 0;
    // A second report of the same card fails on the table's key and keeps the first.
    WithTransaction(db.Session, [&] { exceptions->Insert(lost); });
    return loss;
}

std::unique_ptr<model::TCardLoss>
TLocalCardUserService::CancelLossCard(const model::TCardLoss *ACardLoss)
{
    auto loss = CopyOf(ACardLoss, "CancelLossCard");
    TLocalDb db(m_pool);
    auto exceptions =
        Required(CoCardUserExceptionDao::Create(db.Session, db.Type), "card_user_exception");
    WithTransaction(db.Session, [&] { exceptions->DeleteByCardUserNum(loss->CardUserNum); });
    return loss;
}

std::unique_ptr<model::TCardUserData>
TLocalCardUserService::LoadCardUserData(std::int32_t ACardUserNum, const std::string & /*ALoadType*/)
{
    TLocalDb db(m_pool);
    auto consumes = Required(CoCardConsumeDao::Create(db.Session, db.Type, m_clock), "card_consume");
    auto deposits = Required(CoCardDepositDao::Create(db.Session, db.Type, m_clock), "card_deposit");
    auto data = std::make_unique<model::TCardUserData>();
    (void)data->SetCardConsumeList(consumes->FindByCustNum(ACardUserNum));
    (void)data->SetCardDepositList(deposits->FindByCustNum(ACardUserNum));
    return data;
}

std::unique_ptr<model::TCardUser> TLocalCardUserService::GetCardUser(std::int32_t ACustNum)
{
    TLocalDb db(m_pool);
    return Required(CoCardUserDao::Create(db.Session, db.Type), "card_user")->Read(ACustNum);
}

double TLocalCardUserService::GetCardUserPoint(std::int32_t ACardUserNum)
{
    TLocalDb db(m_pool);
    return Required(CoClientPointDao::Create(db.Session, db.Type, m_clock), "client_point")
        ->SumUnsynchPoint(ACardUserNum);
}

double TLocalCardUserService::GetCardUserTotalPoint(std::int32_t ACardUserNum)
{
    TLocalDb db(m_pool);
    return Required(CoClientPointDao::Create(db.Session, db.Type, m_clock), "client_point")
        ->SumUnsynchPointExceptExchange(ACardUserNum);
}

std::unique_ptr<model::TClientPoint>
TLocalCardUserService::SaveClientPoint(const model::TClientPoint *AClientPoint)
{
    auto point = CopyOf(AClientPoint, "SaveClientPoint");
    TLocalDb db(m_pool);
    auto points = Required(CoClientPointDao::Create(db.Session, db.Type, m_clock), "client_point");
    WithTransaction(db.Session, [&] {
        point->ClientPointDate = m_clock->Now();
        points->Insert(*point);
    });
    return point;
}

core::TDateTime TLocalCardUserService::FindMaxCardUserEditTime(const std::string &ASystemBookCode,
                                                               std::int32_t ABranchNum)
{
    TLocalDb db(m_pool);
    return Required(CoCardUserDao::Create(db.Session, db.Type), "card_user")
        ->FindMaxLastEditTime(ASystemBookCode, ABranchNum);
}

bool TLocalCardUserService::ChangeCardStorage(std::int32_t, const std::string &)
{
    return false; // the card's storage is the member server's business
}

std::unique_ptr<model::TVipCardUserLog>
TLocalCardUserService::SaveVipCardUserLog(const model::TVipCardUserLog *AVipCardUserLog)
{
    auto log = CopyOf(AVipCardUserLog, "SaveVipCardUserLog");
    TLocalDb db(m_pool);
    auto logs = Required(CoVipCardUserLogDao::Create(db.Session, db.Type), "vip_card_user_log");
    auto shifts = Required(CoShiftTableFBDao::Create(db.Session, db.Type), "shift_table");
    WithTransaction(db.Session, [&] {
        log->VipCardUserDate = m_clock->Now();
        logs->Insert(*log);
        shifts->CheckShiftOpen(log->SystemBookCode, log->BranchNum, log->ShiftTableNum,
                               log->ShiftTableBizday);
    });
    return log;
}

std::unique_ptr<model::TVipCardUserLogArray>
TLocalCardUserService::FindCardUserLogByShift(const std::string &SystemBookCode,
                                              std::int32_t BranchNum,
                                              const std::string &ShiftTableBizday,
                                              std::int32_t ShiftTableNum)
{
    TLocalDb db(m_pool);
    return Required(CoVipCardUserLogDao::Create(db.Session, db.Type), "vip_card_user_log")
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum, false);
}

std::unique_ptr<model::TVipCardUserLogArray>
TLocalCardUserService::FindUnSyncCardUserLogByShift(const std::string &SystemBookCode,
                                                    std::int32_t BranchNum,
                                                    const std::string &ShiftTableBizday,
                                                    std::int32_t ShiftTableNum)
{
    TLocalDb db(m_pool);
    return Required(CoVipCardUserLogDao::Create(db.Session, db.Type), "vip_card_user_log")
        ->FindByShiftTable(SystemBookCode, BranchNum, ShiftTableBizday, ShiftTableNum, true);
}

void TLocalCardUserService::UpdateVipCardUserLogFlag(const model::TVipCardUserLogArray *VipCardUserLogList)
{
    TLocalDb db(m_pool);
    auto logs = Required(CoVipCardUserLogDao::Create(db.Session, db.Type), "vip_card_user_log");
    WithTransaction(db.Session, [&] {
        const int count = VipCardUserLogList ? VipCardUserLogList->Count() : 0;
        for (int i = 0; i < count; ++i) {
            const model::TVipCardUserLog *given = VipCardUserLogList->GetItems(i);
            if (!given)
                continue;
            auto delivered = CopyOf(given, "UpdateVipCardUserLogFlag");
            delivered->VipCardUserSyncFlag = true;
            logs->UpdateSyncFlag(*delivered);
        }
    });
}

bool TLocalCardUserService::CheckClientPointSynch(const model::TClientPoint *AClientPoint)
{
    if (!AClientPoint)
        throw core::Exception("CheckClientPointSynch: nothing given");
    TLocalDb db(m_pool);
    auto stored = Required(CoClientPointDao::Create(db.Session, db.Type, m_clock), "client_point")
                      ->Read(AClientPoint->ClientPointFid);
    if (!stored) {
        // Callers ask about movements this till saved: a missing row was never delivered.
        core::LogWarn("CheckClientPointSynch: 积分记录[" + AClientPoint->ClientPointFid + "]不存在");
        return false;
    }
    return stored->ClientPointSync;
}

// --- member searches and the shift's card lists ---------------------------------------------

std::unique_ptr<model::TCardUserArray>
TLocalCardUserQueryService::FindByPrintedNum(const std::string &ASystemBookCode,
                                             const std::string &ACardUserPrintedNum,
                                             bool /*AEqual: always the exact number*/)
{
    TLocalDb db(m_pool);
    return Required(CoCardUserDao::Create(db.Session, db.Type), "card_user")
        ->FindByPrintedNum(ASystemBookCode, ACardUserPrintedNum);
}

std::unique_ptr<model::TCardUserArray>
TLocalCardUserQueryService::FindByPhone(const std::string &ASystemBookCode,
                                        const std::string &ACardUserPhone)
{
    TLocalDb db(m_pool);
    return Required(CoCardUserDao::Create(db.Session, db.Type), "card_user")
        ->FindByPhone(ASystemBookCode, ACardUserPhone);
}

std::unique_ptr<model::TCardUserArray>
TLocalCardUserQueryService::FindByName(const std::string &ASystemBookCode,
                                       const std::string &ACardUserCustName,
                                       bool AEqual)
{
    TLocalDb db(m_pool);
    return Required(CoCardUserDao::Create(db.Session, db.Type), "card_user")
        ->FindByName(ASystemBookCode, ACardUserCustName, AEqual);
}

std::unique_ptr<model::TCardConsumeArray>
TLocalCardUserQueryService::FindConsumeListByBizDate(const std::string &ASystemBookCode,
                                                     core::TDateTime ABizDate)
{
    TLocalDb db(m_pool);
    return Required(CoCardConsumeDao::Create(db.Session, db.Type), "card_consume")
        ->FindByBizday(ASystemBookCode, ABizDate);
}

std::unique_ptr<model::TCardDepositArray>
TLocalCardUserQueryService::FindDepositListByBizDate(const std::string &ASystemBookCode,
                                                     core::TDateTime ABizDate)
{
    TLocalDb db(m_pool);
    return Required(CoCardDepositDao::Create(db.Session, db.Type), "card_deposit")
        ->FindByBizday(ASystemBookCode, ABizDate);
}

std::unique_ptr<model::TConsumePointArray>
TLocalCardUserQueryService::FindPointListByBizDate(const std::string &ASystemBookCode,
                                                   core::TDateTime ABizDate)
{
    TLocalDb db(m_pool);
    return Required(CoConsumePointDao::Create(db.Session, db.Type), "consume_point")
        ->FindByBizday(ASystemBookCode, ABizDate);
}

std::unique_ptr<model::TRelatCardArray>
TLocalCardUserQueryService::FindRelatCardByShiftTable(const std::string &SystemBookCode,
                                                      std::int32_t BranchNum,
                                                      const std::string &BizDay,
                                                      std::int32_t ShiftTableNum)
{
    TLocalDb db(m_pool);
    return Required(CoRelatCardDao::Create(db.Session, db.Type), "relat_card")
        ->FindByShiftTable(SystemBookCode, BranchNum, BizDay, ShiftTableNum);
}

std::unique_ptr<model::TReplaceCardArray>
TLocalCardUserQueryService::FindReplaceCardByShiftTable(const std::string &ASystemBookCode,
                                                        std::int32_t ABranchNum,
                                                        const std::string &ABizday,
                                                        std::int32_t AShiftTableNum)
{
    TLocalDb db(m_pool);
    return Required(CoReplaceCardDao::Create(db.Session, db.Type), "replace_card")
        ->FindByShiftTable(ASystemBookCode, ABranchNum, ABizday, AShiftTableNum);
}

std::int32_t TLocalCardUserQueryService::CountCardUserLogByShiftTable(const std::string &SystemBookCode,
                                                                      std::int32_t BranchNum,
                                                                      const std::string &BizDay,
                                                                      std::int32_t ShiftTableNum,
                                                                      const std::string &CardUserLogType)
{
    TLocalDb db(m_pool);
    return Required(CoCardUserLogDao::Create(db.Session, db.Type), "card_user_log")
        ->CountByShiftAndType(SystemBookCode, BranchNum, BizDay, ShiftTableNum, CardUserLogType);
}

void TLocalCardUserQueryService::SaveCardUserLog(const model::TCardUserLog *ACardUserLog)
{
    auto log = CopyOf(ACardUserLog, "SaveCardUserLog");
    TLocalDb db(m_pool);
    auto logs = Required(CoCardUserLogDao::Create(db.Session, db.Type), "card_user_log");
    WithTransaction(db.Session, [&] { logs->Insert(*log); });
}

} // namespace localdb
