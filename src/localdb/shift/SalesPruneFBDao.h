// The three statements over the sales tables that pruning uploaded sales needs: the oldest
// settled order of a branch, the deletion of uploaded orders (their lines, kit lines,
// payments, client orders and reversal records go with them by the schema's cascades) and
// the deletion of uploaded temporary payments.
//
// They belong to the order and payment tables' data-access objects, which do not exist yet;
// until they do, this object carries exactly these operations under the same names, and the
// shift services reach it through their DAO provider, so that moving to the order DAOs later
// changes only the provider.
#pragma once

#include "core/TDateTime.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class ISalesPruneDao
{
public:
    virtual ~ISalesPruneDao() = default;

    //! The earliest ORDER_OPERATE_TIME of the branch's settled orders (state 5 or 7); the
    //! zero date when there is none.
    virtual core::TDateTime FindFirstSettledOperateTime(const std::string &bookCode,
                                                        int branchNum) = 0;
    //! Deletes the branch's orders operated before the deadline, of another business day than
    //! keptBizday, whose shift row is uploaded; only an order that itself reached the server
    //! (order_synch_flag set) and none of whose payments and reversal records is still unsent.
    virtual void DeleteSynchronized(const std::string &bookCode,
                                    int branchNum,
                                    core::TDateTime deadline,
                                    const std::string &keptBizday) = 0;
    //! Deletes the branch's temporary payments made before the deadline whose shift row is
    //! uploaded, except those of keptBizday and of the deadline's own business day.
    virtual void DeleteSynchronizedTemp(const std::string &bookCode,
                                        int branchNum,
                                        core::TDateTime deadline,
                                        const std::string &keptBizday) = 0;
};

class TSalesPruneFBDao : public ISalesPruneDao
{
public:
    TSalesPruneFBDao(soci::session &connection, std::string dbType);

    core::TDateTime FindFirstSettledOperateTime(const std::string &bookCode,
                                                int branchNum) override;
    void DeleteSynchronized(const std::string &bookCode,
                            int branchNum,
                            core::TDateTime deadline,
                            const std::string &keptBizday) override;
    void DeleteSynchronizedTemp(const std::string &bookCode,
                                int branchNum,
                                core::TDateTime deadline,
                                const std::string &keptBizday) override;

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoSalesPruneFBDao
{
public:
    //! A DAO on the connection when dbType is exactly "Firebird", else null.
    static std::shared_ptr<ISalesPruneDao> Create(soci::session &connection,
                                                  const std::string &dbType);
};

} // namespace localdb
