#include "localdb/cards/CardTables.h"

#include <cmath>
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

double TwoDecimals(double value)
{
    return std::round(value * 100 + std::copysign(1e-7, value)) / 100;
}

} // namespace localdb::cards
