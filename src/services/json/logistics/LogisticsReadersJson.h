// Records the business server sends and the till never sends back: branch item records
// by lot, price-tag requests, item suppliers, distribution figures and item sale summaries.
// Texts are read as they come.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/reports.h"
#include "services/json/JsonConverter.h"

namespace services::json {

//! A branch's item record of one lot.
class TBranchItemRecoredJson : public TTableJsonConverter<TBranchItemRecoredJson,
                                                          model::TBranchItemRecored,
                                                          model::TBranchItemRecoredArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! One price-tag request line; the grade number is 64-bit.
class TPricetagRequestDetailJson : public TTableJsonConverter<TPricetagRequestDetailJson,
                                                              model::TPricetagRequestDetail,
                                                              model::TPricetagRequestDetailArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A price-tag request; without lines in the JSON it keeps an empty line array.
class TPricetagRequestJson : public TTableJsonConverter<TPricetagRequestJson,
                                                        model::TPricetagRequest,
                                                        model::TPricetagRequestArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A supplier that may deliver an item to a branch.
class TStoreItemSupplierJson : public TTableJsonConverter<TStoreItemSupplierJson,
                                                          model::TStoreItemSupplier,
                                                          model::TStoreItemSupplierArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! The distribution centre's figures of an item at a branch.
class TDistributionCentreMatrixJson
    : public TTableJsonConverter<TDistributionCentreMatrixJson,
                                 model::TDistributionCentreMatrix,
                                 model::TDistributionCentreMatrixArray>
{
public:
    static const TJsonConverterDef &Table();
};

//! A row of the item sale summary: its seven figures, nothing else.
class TRptItemSaleSummaryJson : public TTableJsonConverter<TRptItemSaleSummaryJson,
                                                           model::TRptItemSaleSummary,
                                                           model::TRptItemSaleSummaryArray>
{
public:
    static const TJsonConverterDef &Table();
};

} // namespace services::json
