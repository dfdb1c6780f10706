// The local card user and card user query services: the card screens' operations (issue,
// replace, renew, report lost, read a presented card), the point and paid-member records, the
// member searches and the shift's card lists, and the bulk saves of the card downloads. The
// operations with no local meaning keep the refusal of the generated base. Every write runs
// in one transaction of the shared connection; reads open none.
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
    //! Issues a card: stored with the last edit time 0 whatever the caller set, so a card
    //! issued here never moves the downloads' starting point. The register is not used.
    std::unique_ptr<model::TCardUser> DeliverCardCenter(const model::TCardUser *ACardUser,
                                                        const model::TCardUserRegister *ACardUserRegister) override;
    //! Stores the replacement, then removes every exception row of its card user.
    std::unique_ptr<model::TReplaceCard> ReplaceCard(const model::TReplaceCard *AReplaceCard) override;
    //! The presented card from the local tables only (card_user is not read): state 3
    //! "初始化|启用", then the state, lock and tips of its exception row, then the numbers of
    //! the card user's newest replacement.
    std::unique_ptr<model::TCardUser> LoadCardUser(std::int32_t ACardUserNum,
                                                   const std::string &APrintedNum,
                                                   const std::string &APhysicalNum) override;
    std::unique_ptr<model::TRelatCard> RelatCardCenter(const model::TRelatCard *ARelatCard) override;
    //! An exception row in state 7 "初始化|启用|挂失"; a second report of the card fails on the
    //! key and keeps the first.
    std::unique_ptr<model::TCardLoss> LossCard(const model::TCardLoss *ACardLoss) override;
    //! Removes every exception row of the card user, downloaded ones included.
    std::unique_ptr<model::TCardLoss> CancelLossCard(const model::TCardLoss *ACardLoss) override;
    //! The card user's consumptions and deposits not yet uploaded or of today; the other lists
    //! stay empty. The load type is not used.
    std::unique_ptr<model::TCardUserData> LoadCardUserData(std::int32_t ACardUserNum,
                                                           const std::string &ALoadType) override;
    //! Null when the number has no row.
    std::unique_ptr<model::TCardUser> GetCardUser(std::int32_t ACustNum) override;
    //! The card user's point movements not yet delivered; 0 when none.
    double GetCardUserPoint(std::int32_t ACardUserNum) override;
    //! The same without the movements of point exchanges and points turned into deposits.
    double GetCardUserTotalPoint(std::int32_t ACardUserNum) override;
    //! Stores the movement dated now.
    std::unique_ptr<model::TClientPoint> SaveClientPoint(const model::TClientPoint *AClientPoint) override;
    //! The latest change time of the book's card users (of one enroll shop unless 0); 0 when none.
    core::TDateTime FindMaxCardUserEditTime(const std::string &ASystemBookCode,
                                            std::int32_t ABranchNum) override;
    //! Nothing is kept locally: false.
    bool ChangeCardStorage(std::int32_t ACardUserNum, const std::string &ACardStorage) override;
    //! Stores the sale dated now, in one transaction with the check of its shift (refused when
    //! closed or missing, outside practice mode).
    std::unique_ptr<model::TVipCardUserLog> SaveVipCardUserLog(const model::TVipCardUserLog *AVipCardUserLog) override;
    //! Every paid-member log of the shift.
    std::unique_ptr<model::TVipCardUserLogArray> FindCardUserLogByShift(const std::string &SystemBookCode,
                                                                        std::int32_t BranchNum,
                                                                        const std::string &ShiftTableBizday,
                                                                        std::int32_t ShiftTableNum) override;
    //! The shift's logs still to upload; count-card purchases never.
    std::unique_ptr<model::TVipCardUserLogArray> FindUnSyncCardUserLogByShift(const std::string &SystemBookCode,
                                                                              std::int32_t BranchNum,
                                                                              const std::string &ShiftTableBizday,
                                                                              std::int32_t ShiftTableNum) override;
    //! Marks the logs as delivered, all in one transaction (the caller's list is not changed);
    //! a log without its row changes nothing.
    void UpdateVipCardUserLogFlag(const model::TVipCardUserLogArray *VipCardUserLogList) override;
    //! Whether the server has the movement; false, with one WARN line, when its row is missing.
    bool CheckClientPointSynch(const model::TClientPoint *AClientPoint) override;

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
    //! Always the exact printed number of the book; AEqual is not used.
    std::unique_ptr<model::TCardUserArray> FindByPrintedNum(const std::string &ASystemBookCode,
                                                            const std::string &ACardUserPrintedNum,
                                                            bool AEqual) override;
    std::unique_ptr<model::TCardUserArray> FindByPhone(const std::string &ASystemBookCode,
                                                       const std::string &ACardUserPhone) override;
    //! The name exactly when AEqual, else as a part of the name.
    std::unique_ptr<model::TCardUserArray> FindByName(const std::string &ASystemBookCode,
                                                      const std::string &ACardUserCustName,
                                                      bool AEqual) override;
    //! The three day lists: every branch and shift of the book on the day of the date.
    std::unique_ptr<model::TCardConsumeArray> FindConsumeListByBizDate(const std::string &ASystemBookCode,
                                                                       core::TDateTime ABizDate) override;
    std::unique_ptr<model::TCardDepositArray> FindDepositListByBizDate(const std::string &ASystemBookCode,
                                                                       core::TDateTime ABizDate) override;
    std::unique_ptr<model::TConsumePointArray> FindPointListByBizDate(const std::string &ASystemBookCode,
                                                                      core::TDateTime ABizDate) override;
    std::unique_ptr<model::TRelatCardArray> FindRelatCardByShiftTable(const std::string &SystemBookCode,
                                                                      std::int32_t BranchNum,
                                                                      const std::string &BizDay,
                                                                      std::int32_t ShiftTableNum) override;
    std::unique_ptr<model::TReplaceCardArray> FindReplaceCardByShiftTable(const std::string &ASystemBookCode,
                                                                          std::int32_t ABranchNum,
                                                                          const std::string &ABizday,
                                                                          std::int32_t AShiftTableNum) override;
    std::int32_t CountCardUserLogByShiftTable(const std::string &SystemBookCode,
                                              std::int32_t BranchNum,
                                              const std::string &BizDay,
                                              std::int32_t ShiftTableNum,
                                              const std::string &CardUserLogType) override;
    //! Stores the log in one transaction; an empty number gets a new GUID text, an empty
    //! context a blank (in the stored row: the caller's record is not changed).
    void SaveCardUserLog(const model::TCardUserLog *ACardUserLog) override;

protected:
    TShopDBPool *Pool() const { return m_pool; }

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
