#include "localdb/cards/CardTables.h"

#include <utility>

namespace localdb::cards {

std::string CardBizday(core::TDateTime day)
{
    return core::FormatDateTime("yyyymmdd", day);
}

TSqlParam FlagParam(std::string name, bool value)
{
    return TSqlParam{std::move(name), value, TParamKind::Boolean};
}

} // namespace localdb::cards
