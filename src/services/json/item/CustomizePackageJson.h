// The retail POS server's customised packages: a package, its groups and each group's lines,
// one converter per level. The package's hours come as time-of-day objects ({"hour", "minute",
// "second"}) and are read as times on the package's first and last day.
#pragma once

#include "model/promotions.h"
#include "services/json/JsonConverter.h"

namespace services::json {

class TCustomizePackageGroupDetailJson
    : public TTableJsonConverter<TCustomizePackageGroupDetailJson,
                                 model::TCustomizePackageGroupDetail,
                                 model::TCustomizePackageGroupDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TCustomizePackageGroupJson
    : public TTableJsonConverter<TCustomizePackageGroupJson,
                                 model::TCustomizePackageGroup,
                                 model::TCustomizePackageGroupArray>
{
public:
    //! "groupDetailList" replaces the lines the record holds, when present.
    static const TJsonConverterDef &Table();
};

class TCustomizePackageJson
    : public TTableJsonConverter<TCustomizePackageJson, model::TCustomizePackage, model::TCustomizePackageArray>
{
public:
    //! "timeFrom" and "timeTo" are the hours on "dateFrom" and "dateTo" (left 0 without the
    //! member); "groupList" replaces the groups the record holds, when present.
    static const TJsonConverterDef &Table();
};

} // namespace services::json
