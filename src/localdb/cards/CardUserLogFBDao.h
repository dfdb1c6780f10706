// The two logs of card events at this till. card_user_log: one row per notable operation on a
// card user ("发卡" when a card is issued, "回收" when it is taken back), counted per type by
// the shift reports. vip_card_user_log: one row per sale of the paid member programme
// (purchase, "续卡", "升级", "退款", "次卡购买") with its amount, payment and validity dates,
// and the flag the shift upload sets once the row is delivered. The binding rules are those of
// CardTables.h, with the exceptions each table names.
#pragma once

#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace localdb {

class ICardUserLogDao
    : public ITableObject<model::TCardUserLog, model::TCardUserLogArray, TKey<std::string>>
{
public:
    //! How many logs of that type the shift wrote.
    virtual int CountByShiftAndType(const std::string &bookCode,
                                    int branchNum,
                                    const std::string &bizday,
                                    int shiftTableNum,
                                    const std::string &logType) = 0;
};

//! Insert gives an empty CardUserLogFid a new 32-digit GUID text and an empty context a single
//! blank, both left in the record; the context is written as it stands, other texts trimmed.
class TCardUserLogFBDao final : public TTableObjectOf<ICardUserLogDao, TCardUserLogFBDao>
{
public:
    using Base = TTableObjectOf<ICardUserLogDao, TCardUserLogFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    int CountByShiftAndType(const std::string &bookCode,
                            int branchNum,
                            const std::string &bizday,
                            int shiftTableNum,
                            const std::string &logType) override;

protected:
    void BeforeWrite(model::TCardUserLog &log, TWriteOp op) override;
};

using CoCardUserLogDao = TDaoFactory<ICardUserLogDao, TCardUserLogFBDao>;

class IVipCardUserLogDao
    : public ITableObject<model::TVipCardUserLog, model::TVipCardUserLogArray, TKey<std::string>>
{
public:
    //! The logs of one shift, in the database's order; with onlyUnsynchronised only those
    //! still to upload: flag false, count-card purchases ("次卡购买") never among them.
    virtual std::unique_ptr<model::TVipCardUserLogArray>
    FindByShiftTable(const std::string &bookCode,
                     int branchNum,
                     const std::string &bizday,
                     int shiftTableNum,
                     bool onlyUnsynchronised) = 0;
    //! Sets vip_card_user_sync_flag of the record's row from the record.
    virtual void UpdateSyncFlag(const model::TVipCardUserLog &log) = 0;
};

//! The print number, operator, reference bill, memo, payment, level name and pay number are
//! written as they stand; the level name is also read as it stands. Category and level are
//! 64-bit values (a NULL reads 0). Update never writes the level name, the validity date or
//! the date before the sale.
class TVipCardUserLogFBDao final : public TTableObjectOf<IVipCardUserLogDao, TVipCardUserLogFBDao>
{
public:
    using Base = TTableObjectOf<IVipCardUserLogDao, TVipCardUserLogFBDao>;
    using Base::Base;

    //! The log type that never uploads.
    static constexpr const char *kCountCardPurchase = "次卡购买";

    static const TDaoTable &Table();

    std::unique_ptr<model::TVipCardUserLogArray> FindByShiftTable(const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &bizday,
                                                                  int shiftTableNum,
                                                                  bool onlyUnsynchronised) override;
    void UpdateSyncFlag(const model::TVipCardUserLog &log) override;
};

using CoVipCardUserLogDao = TDaoFactory<IVipCardUserLogDao, TVipCardUserLogFBDao>;

} // namespace localdb
