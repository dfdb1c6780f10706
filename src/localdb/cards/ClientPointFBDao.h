// client_point: the till's ledger of member point movements. A row written with
// client_point_sync false waits for the upload; downloaded rows and the movements of a point
// consumption are stored true and never uploaded from here. Texts are trimmed when read and
// when written, except the tenant code and customer_id, written as they are (a blank tenant
// code as NULL); a branch below 1 is stored NULL. The other rules are those of CardTables.h.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>
#include <vector>

namespace localdb {

//! The operate types of the postings of a point consumption.
inline constexpr const char *kPointExchangeType = "积分兑换";
inline constexpr const char *kPointToDepositType = "积分转储值";

class IClientPointDao
    : public ITableObject<model::TClientPoint, model::TClientPointArray, TKey<std::string>>
{
public:
    //! The movements of the tenant and branch still to be uploaded, at least a minute old.
    virtual std::unique_ptr<model::TClientPointArray> FindUnsynch(const std::string &bookCode,
                                                                  int branchNum) = 0;
    //! Sets client_point_sync of the record's row from the record.
    virtual void UpdateSynchFlag(const model::TClientPoint &point) = 0;
    //! Every key, in row order.
    virtual std::vector<std::string> FindAllFids() = 0;
    //! The card user's points not yet uploaded; 0 when none.
    virtual double SumUnsynchPoint(int cardUserNum) = 0;
    //! The same without the postings of point consumptions (operate type "积分兑换" or
    //! "积分转储值").
    virtual double SumUnsynchPointExceptExchange(int cardUserNum) = 0;
    //! Removes the synchronised rows of the card users from first to last.
    virtual void DeleteSynchedByCardUserRange(int firstCardUserNum, int lastCardUserNum) = 0;
};

//! An empty ClientPointFid gets a new GUID text on Insert, left in the record.
class TClientPointFBDao final : public TTableObjectOf<IClientPointDao, TClientPointFBDao>
{
public:
    using Base = TTableObjectOf<IClientPointDao, TClientPointFBDao>;
    //! clock: "now" of FindUnsynch; the system clock when null.
    TClientPointFBDao(soci::session &connection,
                      std::string dbType,
                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TClientPointArray> FindUnsynch(const std::string &bookCode,
                                                          int branchNum) override;
    void UpdateSynchFlag(const model::TClientPoint &point) override;
    std::vector<std::string> FindAllFids() override;
    double SumUnsynchPoint(int cardUserNum) override;
    double SumUnsynchPointExceptExchange(int cardUserNum) override;
    void DeleteSynchedByCardUserRange(int firstCardUserNum, int lastCardUserNum) override;

protected:
    void BeforeWrite(model::TClientPoint &point, TWriteOp op) override;

private:
    std::shared_ptr<const core::IClock> m_clock;
};

using CoClientPointDao = TDaoFactory<IClientPointDao, TClientPointFBDao>;

} // namespace localdb
