// The data-access object of shift_table: one cashier's working period on this till,
// from opening through hand-over and closing to its upload.
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "model/organisation.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

//! The refusal of a business operation on a shift that is no longer open.
inline constexpr const char *kShiftClosedText = "当前班次已关闭，不允许业务操作，请开启新的班次！";

class IShiftTableFBDao
{
public:
    virtual ~IShiftTableFBDao() = default;

    virtual std::unique_ptr<model::TShiftTable> Read(const std::string &bookCode,
                                                     int branchNum,
                                                     int shiftTableNum,
                                                     const std::string &bizday) = 0;
    //! The cashier's open shift of that business day (any tenant or branch), or null.
    virtual std::unique_ptr<model::TShiftTable> FindOpenByUserAndDay(int userNum,
                                                                     core::TDateTime bizDate) = 0;
    //! Inserts the shift; a shift without a number first gets the next one of this till's
    //! block. Returns the very record, now carrying its number.
    virtual model::TShiftTable &Save(model::TShiftTable &record) = 0;
    virtual void Update(const model::TShiftTable &record) = 0;
    virtual void SaveOrUpdate(model::TShiftTable &record) = 0;
    virtual void Delete(const model::TShiftTable &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TShiftTable> &record) = 0;
    virtual std::unique_ptr<model::TShiftTableArray> FindAll() = 0;
    virtual bool Exists(const std::string &bookCode,
                        int branchNum,
                        int shiftTableNum,
                        const std::string &bizday) = 0;
    virtual std::unique_ptr<model::TShiftTableArray> FindByBranch(const model::TBranch &branch) = 0;
    //! The shift of the latest business day up to today, open or closed; null when none.
    virtual std::unique_ptr<model::TShiftTable> FindLatest(const std::string &bookCode,
                                                           int branchNum) = 0;
    //! Closes (end now, closed and carried) the cashier's open shifts at the branch. Each is
    //! marked for the hand-over as a shift close marks it, so that the upload of closed shifts
    //! takes it, also a shift without any sale.
    virtual void CloseOpenByUser(const std::string &bookCode, int branchNum, int userNum) = 0;
    //! Closes every open shift of an earlier business day that needs no hand-over, marked for
    //! the upload as above.
    virtual void
    CloseOpenBefore(const std::string &bookCode, int branchNum, const std::string &bizday) = 0;
    virtual std::unique_ptr<model::TShiftTableArray>
    FindOpenByUser(const std::string &bookCode, int branchNum, int userNum) = 0;
    //! Marks an open shift as needing a hand-over; refuses a shift that is not open with
    //! kShiftClosedText. In practice mode it does nothing.
    virtual void UpdateNeedCarry(const std::string &bookCode,
                                 int branchNum,
                                 int shiftTableNum,
                                 const std::string &bizday) = 0;
    //! The check every local business operation makes on its shift, on the caller's session
    //! and in its transaction: nothing in practice mode; else exactly one open row of the four
    //! keys, or kShiftClosedText; then the shift is marked as needing a hand-over.
    void CheckShiftOpen(const std::string &bookCode,
                        int branchNum,
                        int shiftTableNum,
                        const std::string &bizday)
    {
        UpdateNeedCarry(bookCode, branchNum, shiftTableNum, bizday);
    }
    virtual void ClearSynchronized(const std::string &bookCode,
                                   int branchNum,
                                   int shiftTableNum,
                                   const std::string &bizday) = 0;
    virtual bool IsOpen(const std::string &bookCode,
                        int branchNum,
                        int shiftTableNum,
                        const std::string &bizday) = 0;
    //! Shifts needing a hand-over that are not uploaded, of the last 90 days, newest first.
    virtual std::unique_ptr<model::TShiftTableArray>
    FindNotSynchronized(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TShiftTableArray> FindByBizdayScope(const std::string &bookCode,
                                                                       int branchNum,
                                                                       core::TDateTime startDate,
                                                                       core::TDateTime endDate) = 0;
    virtual int CountByBranch(const std::string &bookCode, int branchNum) = 0;
    //! The earliest start of a shift needing a hand-over that is not uploaded; the zero date
    //! when there is none.
    virtual core::TDateTime FindFirstUnsyncStart(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TShiftTableArray> FindOpen(const std::string &bookCode,
                                                              int branchNum) = 0;
    virtual std::unique_ptr<model::TShiftTableArray>
    FindByBizday(const std::string &bookCode, int branchNum, const std::string &bizday) = 0;
    virtual std::unique_ptr<model::TShiftTableArray>
    FindStatusZeroSince(const std::string &bookCode, int branchNum, const std::string &bizday) = 0;
    virtual bool HasShifts(const std::string &bookCode, int branchNum) = 0;
    virtual bool HasTerminalShifts(const std::string &bookCode,
                                   int branchNum,
                                   const std::string &terminalId) = 0;
    virtual bool HasOtherBranchShifts(const std::string &bookCode, int branchNum) = 0;
    virtual bool HasBranchShifts(const std::string &bookCode, int branchNum) = 0;
    virtual bool HasOtherBranchShiftsSince(const std::string &bookCode,
                                           int branchNum,
                                           const std::string &bizday) = 0;
};

class TShiftTableFBDao final : public IShiftTableFBDao
{
public:
    TShiftTableFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TShiftTable> Read(const std::string &bookCode,
                                             int branchNum,
                                             int shiftTableNum,
                                             const std::string &bizday) override;
    std::unique_ptr<model::TShiftTable> FindOpenByUserAndDay(int userNum,
                                                             core::TDateTime bizDate) override;
    model::TShiftTable &Save(model::TShiftTable &record) override;
    void Update(const model::TShiftTable &record) override;
    void SaveOrUpdate(model::TShiftTable &record) override;
    void Delete(const model::TShiftTable &record) override;
    void Refresh(std::unique_ptr<model::TShiftTable> &record) override;
    std::unique_ptr<model::TShiftTableArray> FindAll() override;
    bool Exists(const std::string &bookCode,
                int branchNum,
                int shiftTableNum,
                const std::string &bizday) override;
    std::unique_ptr<model::TShiftTableArray> FindByBranch(const model::TBranch &branch) override;
    std::unique_ptr<model::TShiftTable> FindLatest(const std::string &bookCode,
                                                   int branchNum) override;
    void CloseOpenByUser(const std::string &bookCode, int branchNum, int userNum) override;
    void
    CloseOpenBefore(const std::string &bookCode, int branchNum, const std::string &bizday) override;
    std::unique_ptr<model::TShiftTableArray>
    FindOpenByUser(const std::string &bookCode, int branchNum, int userNum) override;
    void UpdateNeedCarry(const std::string &bookCode,
                         int branchNum,
                         int shiftTableNum,
                         const std::string &bizday) override;
    void ClearSynchronized(const std::string &bookCode,
                           int branchNum,
                           int shiftTableNum,
                           const std::string &bizday) override;
    bool IsOpen(const std::string &bookCode,
                int branchNum,
                int shiftTableNum,
                const std::string &bizday) override;
    std::unique_ptr<model::TShiftTableArray> FindNotSynchronized(const std::string &bookCode,
                                                                 int branchNum) override;
    std::unique_ptr<model::TShiftTableArray> FindByBizdayScope(const std::string &bookCode,
                                                               int branchNum,
                                                               core::TDateTime startDate,
                                                               core::TDateTime endDate) override;
    int CountByBranch(const std::string &bookCode, int branchNum) override;
    core::TDateTime FindFirstUnsyncStart(const std::string &bookCode, int branchNum) override;
    std::unique_ptr<model::TShiftTableArray> FindOpen(const std::string &bookCode,
                                                      int branchNum) override;
    std::unique_ptr<model::TShiftTableArray>
    FindByBizday(const std::string &bookCode, int branchNum, const std::string &bizday) override;
    std::unique_ptr<model::TShiftTableArray> FindStatusZeroSince(
        const std::string &bookCode, int branchNum, const std::string &bizday) override;
    bool HasShifts(const std::string &bookCode, int branchNum) override;
    bool HasTerminalShifts(const std::string &bookCode,
                           int branchNum,
                           const std::string &terminalId) override;
    bool HasOtherBranchShifts(const std::string &bookCode, int branchNum) override;
    bool HasBranchShifts(const std::string &bookCode, int branchNum) override;
    bool HasOtherBranchShiftsSince(const std::string &bookCode,
                                   int branchNum,
                                   const std::string &bizday) override;

    static const TDaoTable &Table();

private:
    std::unique_ptr<model::TShiftTableArray> Find(const std::string &where,
                                                  const std::vector<TSqlParam> &params);

    soci::session &m_connection;
    std::string m_dbType;
};

class CoShiftTableFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<IShiftTableFBDao> Create(soci::session &connection,
                                                    const std::string &dbType);
};

class TShopDBPool;

//! Whether the shift is closed in the till's database, or not held there at all (a record whose
//! shift came from elsewhere, or a database of another kind).
bool ShiftClosedOrNotHeld(TShopDBPool &pool, const std::string &book, int branch, const std::string &bizday,
                          int num);

} // namespace localdb
