// card_consume: every debit of a stored-value card posted at this till, with the flags the rest
// of the system sets on it (uploaded, revoked, lucky customer, re-debit). The card user row is
// never changed here. The binding rules are those of CardTables.h.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class ICardConsumeDao
    : public ITableObject<model::TCardConsume, model::TCardConsumeArray, TKey<std::string>>
{
public:
    //! Sets consume_winning_flag of the record's row from the record.
    virtual void UpdateWinningFlag(const model::TCardConsume &consume) = 0;
    //! Sets consume_synch_flag of the record's row from the record.
    virtual void UpdateSynchFlag(const model::TCardConsume &consume) = 0;
    //! The consumptions of one shift; only the ones not yet uploaded when onlyUnsynchronised.
    virtual std::unique_ptr<model::TCardConsumeArray>
    FindByShiftTable(const std::string &bookCode,
                     int branchNum,
                     const std::string &bizday,
                     int shiftTableNum,
                     bool onlyUnsynchronised) = 0;
    virtual std::unique_ptr<model::TCardConsumeArray> FindByBizday(const std::string &bookCode,
                                                                   core::TDateTime day) = 0;
    //! Marks every consumption of the shift as not uploaded.
    virtual void ResetShiftSynchFlag(const model::TShiftTable &shift) = 0;
    //! The position, among the consumptions of the branch since startDay, of the latest lucky
    //! one (numbers compare as text); 0 when none of them is lucky.
    virtual int CountToLastWinning(const std::string &bookCode, int branchNum,
                                   core::TDateTime startDay) = 0;
    //! The position of the given consumption number in the same sequence.
    virtual int CountToConsume(const std::string &bookCode, int branchNum,
                               core::TDateTime startDay, const std::string &consumeFid) = 0;
    //! The consumptions of the branch since startDay.
    virtual int CountSince(const std::string &bookCode, int branchNum,
                           core::TDateTime startDay) = 0;
    //! The re-debits of one shift.
    virtual std::unique_ptr<model::TCardConsumeArray>
    FindReCardByShift(const std::string &bookCode, int branchNum, const std::string &bizday,
                      int shiftTableNum) = 0;
    //! The card user's consumptions not yet uploaded or of today (the clock's day).
    virtual std::unique_ptr<model::TCardConsumeArray> FindByCustNum(int cardUserNum) = 0;
};

//! An empty ConsumeFid is numbered on Insert with the day's document number of the tenant,
//! branch and business day (no prefix), written back into the record. Update leaves
//! consume_open_id as it is.
class TCardConsumeFBDao final : public TTableObjectOf<ICardConsumeDao, TCardConsumeFBDao>
{
public:
    using Base = TTableObjectOf<ICardConsumeDao, TCardConsumeFBDao>;
    //! clock: "today" of FindByCustNum; the system clock when null.
    TCardConsumeFBDao(soci::session &connection,
                      std::string dbType,
                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    void UpdateWinningFlag(const model::TCardConsume &consume) override;
    void UpdateSynchFlag(const model::TCardConsume &consume) override;
    std::unique_ptr<model::TCardConsumeArray> FindByShiftTable(const std::string &bookCode,
                                                               int branchNum,
                                                               const std::string &bizday,
                                                               int shiftTableNum,
                                                               bool onlyUnsynchronised) override;
    std::unique_ptr<model::TCardConsumeArray> FindByBizday(const std::string &bookCode,
                                                           core::TDateTime day) override;
    void ResetShiftSynchFlag(const model::TShiftTable &shift) override;
    int CountToLastWinning(const std::string &bookCode, int branchNum,
                           core::TDateTime startDay) override;
    int CountToConsume(const std::string &bookCode, int branchNum, core::TDateTime startDay,
                       const std::string &consumeFid) override;
    int CountSince(const std::string &bookCode, int branchNum, core::TDateTime startDay) override;
    std::unique_ptr<model::TCardConsumeArray> FindReCardByShift(const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &bizday,
                                                                int shiftTableNum) override;
    std::unique_ptr<model::TCardConsumeArray> FindByCustNum(int cardUserNum) override;

protected:
    void BeforeWrite(model::TCardConsume &consume, TWriteOp op) override;

private:
    std::shared_ptr<const core::IClock> m_clock;
};

using CoCardConsumeDao = TDaoFactory<ICardConsumeDao, TCardConsumeFBDao>;

} // namespace localdb
