#include "localdb/retail/PosPointExchangeFBDao.h"

#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {
constexpr unsigned kAsGiven = col::NoTrimWrite;
}

const TDaoTable &TPosPointExchangeFBDao::Table()
{
    static const TDaoTable table(
        "pos_point_exchange",
        model::TPosPointExchange::kClassInfo,
        {
            {"point_exchange_code", "PosPointExchangeCode", TParamKind::String, col::Key | kAsGiven},
            {"system_book_code", "SystemBookCode", TParamKind::String, kAsGiven},
            {"point_exchange_value", "PosPointExchangeValue", TParamKind::Memo, kAsGiven},
            {"point_exchange_name", "PosPointExchangeName", TParamKind::String, kAsGiven},
        });
    return table;
}

bool TPosPointExchangeFBDao::Exists(std::string code)
{
    return Table().CountWhere(Connection(),
                              "point_exchange_code = :point_exchange_code",
                              {TextParam("point_exchange_code", code, false)})
           == 1;
}

void TPosPointExchangeFBDao::DeleteAll()
{
    retail::ExecuteSql(Connection(), "DELETE FROM pos_point_exchange", {});
}

} // namespace localdb
