// Where the local shift services get their data-access objects: by default the factories on
// the connection they are given; a test replaces one of them to make a chosen call fail
// inside a real transaction on the real database.
#pragma once

#include "localdb/orders/PaymentFBDao.h"
#include "localdb/orders/PosOrderFBDao.h"
#include "localdb/retail/AccountBankFBDao.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "localdb/shift/ShiftTablePaymentFBDao.h"
#include "localdb/shift/ShiftTableSummaryFBDao.h"

#include <memory>
#include <string>

namespace localdb {

class TShiftDaoProvider
{
public:
    virtual ~TShiftDaoProvider() = default;

    virtual std::shared_ptr<IShiftTableFBDao> ShiftTables(soci::session &connection,
                                                          const std::string &dbType)
    {
        return CoShiftTableFBDao::Create(connection, dbType);
    }
    virtual std::shared_ptr<IShiftTableSummaryDao> Summaries(soci::session &connection,
                                                             const std::string &dbType)
    {
        return CoShiftTableSummaryFBDao::Create(connection, dbType);
    }
    virtual std::shared_ptr<IShiftTablePaymentDao> Payments(soci::session &connection,
                                                            const std::string &dbType)
    {
        return CoShiftTablePaymentDao::Create(connection, dbType);
    }
    virtual std::shared_ptr<IAccountBankFBDao> Accounts(soci::session &connection,
                                                        const std::string &dbType)
    {
        return CoAccountBankFBDao::Create(connection, dbType);
    }
    //! The order table, whose uploaded orders the close prunes.
    virtual std::shared_ptr<IPosOrderFBDao> Orders(soci::session &connection,
                                                   const std::string &dbType)
    {
        return CoPosOrderFBDao::Create(connection, dbType);
    }
    //! The payment tables, whose uploaded temporary payments the close prunes.
    virtual std::shared_ptr<IPaymentFBDao> OrderPayments(soci::session &connection,
                                                         const std::string &dbType)
    {
        return CoPaymentFBDao::Create(connection, dbType);
    }
};

//! The provider given, or the default one when null.
inline std::shared_ptr<TShiftDaoProvider>
ProviderOrDefault(std::shared_ptr<TShiftDaoProvider> provider)
{
    return provider ? std::move(provider) : std::make_shared<TShiftDaoProvider>();
}

} // namespace localdb
