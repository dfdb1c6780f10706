// consume_point: every spending of card points at this till (on exchange items or into stored
// value). Texts are trimmed when read; on writing the columns up to consume_point_ref_bill_no
// are trimmed and the later ones written as they are. The item grade is a 64-bit number.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace localdb {

class IConsumePointDao
    : public ITableObject<model::TConsumePoint, model::TConsumePointArray, TKey<std::string>>
{
public:
    virtual std::unique_ptr<model::TConsumePointArray>
    FindByShiftTable(const std::string &bookCode, int branchNum, const std::string &bizday,
                     int shiftTableNum) = 0;
    virtual std::unique_ptr<model::TConsumePointArray> FindByBizday(const std::string &bookCode,
                                                                    core::TDateTime day) = 0;
};

//! An empty ConsumePointFid is numbered on Insert with the day's document number of the
//! tenant, branch and business day (no prefix), written back into the record.
class TConsumePointFBDao final : public TTableObjectOf<IConsumePointDao, TConsumePointFBDao>
{
public:
    using Base = TTableObjectOf<IConsumePointDao, TConsumePointFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TConsumePointArray> FindByShiftTable(const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &bizday,
                                                                int shiftTableNum) override;
    std::unique_ptr<model::TConsumePointArray> FindByBizday(const std::string &bookCode,
                                                            core::TDateTime day) override;

protected:
    void BeforeWrite(model::TConsumePoint &point, TWriteOp op) override;
};

using CoConsumePointDao = TDaoFactory<IConsumePointDao, TConsumePointFBDao>;

} // namespace localdb
