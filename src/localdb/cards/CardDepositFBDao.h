// card_deposit: every stored-value deposit posted at this till; card_change: every movement of
// a card's change wallet. Writing either never touches the card user row. The texts of
// card_deposit from deposit_fid to deposit_branch_name are trimmed when written, the later ones
// (machine, open id, client fid, seller, customer id, pay number, present number, channel
// transaction number, operator phone, gift JSON) written as they are; card_change trims every
// text. Reading trims every text. The other rules are those of CardTables.h.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class ICardDepositDao
    : public ITableObject<model::TCardDeposit, model::TCardDepositArray, TKey<std::string>>
{
public:
    //! Inserts a pending deposit into tmp_card_deposit: every column but customer_id, an empty
    //! number numbered as Insert numbers it (written back into the record).
    virtual model::TCardDeposit &InsertTmp(model::TCardDeposit &deposit) = 0;
    //! Sets deposit_synch_flag of the record's row from the record.
    virtual void UpdateSynchFlag(const model::TCardDeposit &deposit) = 0;
    //! The deposits of one shift; only the ones not yet uploaded when onlyUnsynchronised.
    virtual std::unique_ptr<model::TCardDepositArray>
    FindByShiftTable(const std::string &bookCode, int branchNum, const std::string &bizday,
                     int shiftTableNum, bool onlyUnsynchronised) = 0;
    //! The same of the pending deposits.
    virtual std::unique_ptr<model::TCardDepositArray>
    FindTmpByShiftTable(const std::string &bookCode, int branchNum, const std::string &bizday,
                        int shiftTableNum, bool onlyUnsynchronised) = 0;
    //! Every deposit of the tenant on the business day of `day`.
    virtual std::unique_ptr<model::TCardDepositArray> FindByBizday(const std::string &bookCode,
                                                                   core::TDateTime day) = 0;
    //! The amounts of the branch's deposits not yet uploaded whose shift is not yet
    //! synchronised; a deposit without its shift row does not count; 0 when none.
    virtual double SumUnSynchDeposit(const std::string &bookCode, int branchNum) = 0;
    //! Marks every deposit of the shift as not uploaded.
    virtual void ResetShiftSynchFlag(const model::TShiftTable &shift) = 0;
    //! The card user's deposits not yet uploaded or of today (the clock's day).
    virtual std::unique_ptr<model::TCardDepositArray> FindByCustNum(int cardUserNum) = 0;
    //! Removes the pending deposit of that number.
    virtual void DeleteTmp(const std::string &depositFid) = 0;
    //! A pending deposit has that number.
    virtual bool ExistsTmp(const std::string &depositFid) = 0;
};

//! An empty DepositFid is numbered on Insert and InsertTmp "A" + the day's card deposit
//! document number of the deposit's tenant, branch and business day, written back into the
//! record. Update leaves deposit_open_id as it is.
class TCardDepositFBDao final : public TTableObjectOf<ICardDepositDao, TCardDepositFBDao>
{
public:
    using Base = TTableObjectOf<ICardDepositDao, TCardDepositFBDao>;
    //! clock: "today" of FindByCustNum; the system clock when null.
    TCardDepositFBDao(soci::session &connection,
                      std::string dbType,
                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();
    //! tmp_card_deposit: the columns of card_deposit but customer_id.
    static const TDaoTable &TmpTable();

    //! "A" + the next card deposit document number of the tenant, branch and business day.
    static std::string NextDepositFid(soci::session &connection, const model::TCardDeposit &deposit);

    model::TCardDeposit &InsertTmp(model::TCardDeposit &deposit) override;
    void UpdateSynchFlag(const model::TCardDeposit &deposit) override;
    std::unique_ptr<model::TCardDepositArray> FindByShiftTable(const std::string &bookCode,
                                                               int branchNum,
                                                               const std::string &bizday,
                                                               int shiftTableNum,
                                                               bool onlyUnsynchronised) override;
    std::unique_ptr<model::TCardDepositArray> FindTmpByShiftTable(const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &bizday,
                                                                  int shiftTableNum,
                                                                  bool onlyUnsynchronised) override;
    std::unique_ptr<model::TCardDepositArray> FindByBizday(const std::string &bookCode,
                                                           core::TDateTime day) override;
    double SumUnSynchDeposit(const std::string &bookCode, int branchNum) override;
    void ResetShiftSynchFlag(const model::TShiftTable &shift) override;
    std::unique_ptr<model::TCardDepositArray> FindByCustNum(int cardUserNum) override;
    void DeleteTmp(const std::string &depositFid) override;
    bool ExistsTmp(const std::string &depositFid) override;

protected:
    void BeforeWrite(model::TCardDeposit &deposit, TWriteOp op) override;

private:
    std::unique_ptr<model::TCardDepositArray> ShiftRows(const TDaoTable &table,
                                                        const std::string &bookCode, int branchNum,
                                                        const std::string &bizday,
                                                        int shiftTableNum, bool onlyUnsynchronised);

    std::shared_ptr<const core::IClock> m_clock;
};

using CoCardDepositDao = TDaoFactory<ICardDepositDao, TCardDepositFBDao>;

class ICardChangeDao
    : public ITableObject<model::TCardChange, model::TCardChangeArray, TKey<std::string>>
{
public:
    //! The shift's movements not yet uploaded.
    virtual std::unique_ptr<model::TCardChangeArray>
    FindUnsynchByShiftTable(const std::string &bookCode, int branchNum, const std::string &bizday,
                            int shiftTableNum) = 0;
    //! Sets card_change_synch_flag of the record's row from the record.
    virtual void UpdateSynchFlag(const model::TCardChange &change) = 0;
    //! Marks every movement of the shift as not uploaded.
    virtual void ResetShiftSynchFlag(const model::TShiftTable &shift) = 0;
};

//! A change is written with the number its caller put into CardChangeFid.
class TCardChangeFBDao final : public TTableObjectOf<ICardChangeDao, TCardChangeFBDao>
{
public:
    using Base = TTableObjectOf<ICardChangeDao, TCardChangeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TCardChangeArray> FindUnsynchByShiftTable(const std::string &bookCode,
                                                                     int branchNum,
                                                                     const std::string &bizday,
                                                                     int shiftTableNum) override;
    void UpdateSynchFlag(const model::TCardChange &change) override;
    void ResetShiftSynchFlag(const model::TShiftTable &shift) override;
};

using CoCardChangeDao = TDaoFactory<ICardChangeDao, TCardChangeFBDao>;

} // namespace localdb
