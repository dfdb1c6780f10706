// The local shift-table service over the till's own database: which shifts are open or not yet
// uploaded, how far back the oldest unuploaded one lies, the branch checks of the login, the
// synchronised marks, the shift's totals for the close screen, today's document-number prefix
// and the jumps of the day counters, and the restore of the newest records and counters the
// server reports for this till. Export and import are the base's refusal.
#pragma once

#include "localdb/shift/ShiftDaoProvider.h"
#include "services/shifts.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalShiftTableService final : public services::TLocalShiftTableServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null) and the given DAOs (the
    //! factories when null).
    explicit TLocalShiftTableService(TShopDBPool *pool = nullptr,
                                     std::shared_ptr<TShiftDaoProvider> daos = nullptr);

    static const char *ClassName() { return "TLocalShiftTableService"; }

    //! The branch's shifts whose business day lies between the two days, both included.
    std::unique_ptr<model::TShiftTableArray> FindByBizdayScope(const std::string &SystemBookCode,
                                                               std::int32_t BranchNum,
                                                               core::TDateTime BizdayFrom,
                                                               core::TDateTime BizDayTo) override;
    //! Shifts needing a hand-over that are not uploaded, of the last 90 days, newest first.
    std::unique_ptr<model::TShiftTableArray> FindNotSynchronized(const std::string &SystemBookCode,
                                                                 std::int32_t BranchNum) override;
    //! Marks a closed shift synchronised (the whole row is written); an open one stays as it is.
    void UpdateSynchronizedTag(const model::TShiftTable *ShiftTable) override;
    //! Clears the synchronised mark of that one shift.
    void UpdateUnSynchronizedTag(const std::string &ASystemBookCode,
                                 std::int32_t ABranchNum,
                                 const std::string &AShiftTableBizday,
                                 std::int32_t AShiftTableNum) override;
    std::int32_t FindShiftTableCount(const std::string &ASystemBookCode,
                                     std::int32_t ABranchNum) override;
    //! Whole days from the start of the oldest unuploaded shift to now; 0 without one.
    std::int32_t FindUnUploadDay(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! The open shifts of active users; the open shifts of other users are closed on the spot,
    //! all in one transaction.
    std::unique_ptr<model::TShiftTableArray> FindUnCloseShift(const std::string &ASystemBookCode,
                                                              std::int32_t ABranchNum) override;
    //! True when the branch has no shift at all, else when one of its shifts carries the id.
    bool CheckTerminalId(const std::string &ASystemBookCode,
                         std::int32_t ABranchNum,
                         const std::string &ATerminalId) override;
    bool CheckOtherBranchShiftTable(const std::string &ASystemBookCode,
                                    std::int32_t ABranchNum) override;
    bool CheckNowBranchShiftTable(const std::string &ASystemBookCode,
                                  std::int32_t ABranchNum) override;
    //! A shift of another branch on or after the business day.
    bool CheckOtherBranchSevenDay(const std::string &ASystemBookCode,
                                  std::int32_t ABranchNum,
                                  const std::string &AShiftTableBizday) override;

    //! The shift's payment, card-deposit and card-consumption totals with the shift's key;
    //! number, account, money, flag and cashier stay empty.
    std::unique_ptr<model::TShiftTableSummary>
    CalcShiftTableSummary(const model::TShiftTable *AShiftTable) override;
    //! The first 14 characters of today's document numbers (book, branch, yy, day of the year,
    //! this till's machine sequence).
    std::string FindPrix(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! Moves the day's card-deposit and card-consumption counters on by 100, in one
    //! transaction (the shift number takes no part).
    void AppendShiftTableKey(const std::string &ASystemBookCode,
                             std::int32_t ABranchNum,
                             const std::string &AShiftTableBizday,
                             std::int32_t AShiftTableNum) override;
    //! Moves the day's order and payment counters on by 1000, in one transaction.
    void AppendPosOrderShiftTableKey(const std::string &ASystemBookCode,
                                     std::int32_t ABranchNum,
                                     const std::string &AShiftTableBizday,
                                     std::int32_t AShiftTableNum) override;

    //! Restores, in one transaction, the newest records the server reports for this till and the
    //! day counters behind them, so that numbers made after a rebuilt database continue after
    //! them. A counter never moves back; any failure leaves nothing of the call.
    void SaveMaxData(const model::TLocalMaxData *ALocalMaxData) override;

private:
    std::shared_ptr<IShiftTableFBDao> Shifts();

    void AdvanceDayCounters(const std::string &bookCode,
                            int branchNum,
                            const std::string &bizday,
                            const char *firstItem,
                            const char *secondItem,
                            int step);

    TShopDBPool *m_pool;
    std::shared_ptr<TShiftDaoProvider> m_daos;
};

//! The counter value of a document key: the whole key when it begins with a Latin letter,
//! else the whole number of its last four characters without leading zeros ("...0012" gives
//! "12"). Raises core::EConvertError when those characters are not a number.
std::string KeySequenceOf(const std::string &key);
//! The number of the last four characters once every letter A to Z is removed; "1" when that
//! fails for any reason.
std::string LetterlessKeySequenceOf(const std::string &key);

//! Hands this class out as the local shift-table service (and withdraws it).
void RegisterLocalShiftTableService();
void UnregisterLocalShiftTableService();

} // namespace localdb
