/*
 * Turns JSON from the business server into branch item records, price-tag requests with their
 * lines, item suppliers, distribution figures and sale summaries. There is one constant table per
 * record, and each is marked ReadOnly, so its rows serve reading alone. The tables stand by
 * themselves except for the price-tag request, which builds the table of its lines into its own
 * list row and needs a step after reading. Each table is created on its first use and then shared.
 */
#include "services/json/logistics/LogisticsReadersJson.h"

#include "services/json/logistics/DocumentRows.h"

namespace services::json {

using namespace rows;

// The two dates, branchItemRecoredInDate and branchItemRecoredProductingDate, are read by Text
// rows and so stay the texts the JSON holds; code that wants to compare them as dates must convert
// them first. The key strings are what is looked up in the JSON, so their spelling has to stay as
// it is even if a property is renamed.
const TJsonConverterDef &TBranchItemRecoredJson::Table()
{
    static const TJsonConverterDef def = [] {
        // ReadOnly is given once for the whole table, so the rows need no ReadOnly wrapper of
        // their own, unlike the single read-only rows in the table of TPriceAdjustmentJson.
        TJsonConverterDef d =
            MakeDef("TBranchItemRecoredJson",
                    model::TBranchItemRecored::kClassInfo,
                    model::TBranchItemRecoredArray::kClassInfo,
                    "",
                    {
                        Text("branchItemRecoredNum", "BranchItemRecoredNum"),
                        Int("itemNum", "ItemNum"),
                        Text("systemBookCode", "SystemBookCode"),
                        Int("branchNum", "BranchNum"),
                        Int("storehouseNum", "StorehouseNum"),
                        Int("branchItemRecoredMatrixNum", "BranchItemRecoredMatrixNum"),
                        Text("branchItemRecoredType", "BranchItemRecoredType"),
                        Text("branchItemRecoredInDate", "BranchItemRecoredInDate"),
                        Text("branchItemRecoredProductingDate", "BranchItemRecoredProductingDate"),
                        Number("branchItemRecoredUseRate", "BranchItemRecoredUseRate"),
                        Text("branchItemRecoredUseUnit", "BranchItemRecoredUseUnit"),
                        Number("branchItemRecoredUsePrice", "BranchItemRecoredUsePrice"),
                    },
                    TRowUse::ReadOnly);

        return d;
    }();
    return def;
}

// itemGradeNum needs the Int64 row: a grade such as 3000000000 lies above 2147483647, the largest
// value of a 32-bit integer. The other numbers are read by Int rows. This table is used on its own
// for a line, and by TPricetagRequestJson for the lines inside a request.
const TJsonConverterDef &TPricetagRequestDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TPricetagRequestDetailJson",
                    model::TPricetagRequestDetail::kClassInfo,
                    model::TPricetagRequestDetailArray::kClassInfo,
                    "",
                    {
                        Text("pricetagRequestFid", "PricetagRequestFid"),
                        Int("pricetagDetailNum", "PricetagDetailNum"),
                        Int("itemNum", "ItemNum"),
                        Int64("itemGradeNum", "ItemGradeNum"),
                        Int("pricetagDetailCopies", "PricetagDetailCopies"),
                        Text("pricetagDetailMemo", "PricetagDetailMemo"),
                        Int("pricetagDetailItemMatrixNum", "PricetagDetailItemMatrixNum"),
                    },
                    TRowUse::ReadOnly);

        return d;
    }();
    return def;
}

// Key and property need not match. The state arrives under the short key "state" and goes to
// PricetagRequestState through a DocumentState row, and pricetagRequestDetails fills
// PricetagRequestDetailArray. Amount, SKU figure and print count are taken from the JSON as sent;
// nothing here works them out from the lines.
const TJsonConverterDef &TPricetagRequestJson::Table()
{
    // Building this table also builds the line table, because Table() of the lines is called while
    // the row list is being made. The dependency must stay one-way.
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TPricetagRequestJson",
                    model::TPricetagRequest::kClassInfo,
                    model::TPricetagRequestArray::kClassInfo,
                    "",
                    {
                        Text("pricetagRequestFid", "PricetagRequestFid"),
                        Text("outSystemBookCode", "OutSystemBookCode"),
                        Int("branchNum", "BranchNum"),
                        Text("systemBookCode", "SystemBookCode"),
                        Int("outBranchNum", "OutBranchNum"),
                        DocumentState("state", "PricetagRequestState"),
                        Text("pricetagRequestCreator", "PricetagRequestCreator"),
                        Text("pricetagRequestAuditor", "PricetagRequestAuditor"),
                        Text("pricetagRequestPrinter", "PricetagRequestPrinter"),
                        Date("pricetagRequestCreateTime", "PricetagRequestCreateTime"),
                        Bool("pricetagRequestTransferFlag", "PricetagRequestTransferFlag"),
                        Text("pricetagRequestUuid", "PricetagRequestUuid"),
                        Text("pricetagRequestMemo", "PricetagRequestMemo"),
                        Int("pricetagRequestPrintCount", "PricetagRequestPrintCount"),
                        Number("pricetagRequestAmount", "PricetagRequestAmount"),
                        Int("pricetagRequestSku", "PricetagRequestSku"),
                        List("pricetagRequestDetails",
                             "PricetagRequestDetailArray",
                             TPricetagRequestDetailJson::Table()),
                    },
                    TRowUse::ReadOnly);
        // Set after MakeDef and run once the record has been read. It calls the array getter, so a
        // request that came without pricetagRequestDetails has an empty array and callers can loop
        // over it without a special case. The other tables in this group hold no list and need no
        // such step.
        d.AfterRead = KeepLines(&model::TPricetagRequest::GetPricetagRequestDetailArray);
        return d;
    }();
    return def;
}

// The key storeItemSupplierPri and the property StoreItemSupplierPRI differ in case, so one cannot
// be derived from the other by changing the first letter, as works for the remaining rows. The
// last price is read as a number, and its time by a Date row, unlike the dates of a branch item
// record, which stay text.
const TJsonConverterDef &TStoreItemSupplierJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TStoreItemSupplierJson",
                    model::TStoreItemSupplier::kClassInfo,
                    model::TStoreItemSupplierArray::kClassInfo,
                    "",
                    {
                        Int("supplierNum", "SupplierNum"),
                        Int("itemNum", "ItemNum"),
                        Text("systemBookCode", "SystemBookCode"),
                        Int("branchNum", "BranchNum"),
                        Int("storeItemSupplierPri", "StoreItemSupplierPRI"),
                        Number("storeItemSupplierMin", "StoreItemSupplierMin"),
                        Number("storeItemSupplierCost", "StoreItemSupplierCost"),
                        Number("storeItemSupplierMaxPrice", "StoreItemSupplierMaxPrice"),
                        Number("storeItemSupplierMinPrice", "StoreItemSupplierMinPrice"),
                        Number("storeItemSupplierLastestPrice", "StoreItemSupplierLastestPrice"),
                        Text("storeItemRefItemCode", "StoreItemRefItemCode"),
                        Date("storeItemSupplierLastestTime", "StoreItemSupplierLastestTime"),
                    },
                    TRowUse::ReadOnly);

        return d;
    }();
    return def;
}

// The three totals have rows of their own and are read, not added up. If the JSON gives
// dcmOutAmountOne 2, dcmOutAmountTwo 3 and dcmTotalOutAmount 6, the record holds 6. Code that
// changes one of the partial amounts later has to see to the total itself.
const TJsonConverterDef &TDistributionCentreMatrixJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d =
            MakeDef("TDistributionCentreMatrixJson",
                    model::TDistributionCentreMatrix::kClassInfo,
                    model::TDistributionCentreMatrixArray::kClassInfo,
                    "",
                    {
                        Text("systemBookCode", "SystemBookCode"),
                        Int("itemNum", "ItemNum"),
                        Int("branchNum", "BranchNum"),
                        Bool("dcmRecommended", "DcmRecommended"),
                        Bool("dcmRequestNew", "DcmRequestNew"),
                        Number("dcmRequestLowerLimit", "DcmRequestLowerLimit"),
                        Number("dcmRequestUpperLimit", "DcmRequestUpperLimit"),
                        Number("dcmOutAmountOne", "DcmOutAmountOne"),
                        Number("dcmOutAmountTwo", "DcmOutAmountTwo"),
                        Number("dcmTotalOutAmount", "DcmTotalOutAmount"),
                        Number("dcmRequestAmountOne", "DcmRequestAmountOne"),
                        Number("dcmRequestAmountTwo", "DcmRequestAmountTwo"),
                        Number("dcmTotalRequestAmount", "DcmTotalRequestAmount"),
                        Number("dcmWholesaleAmountOne", "DcmWholesaleAmountOne"),
                        Number("dcmWholesaleAmountTwo", "DcmWholesaleAmountTwo"),
                        Number("dcmTotalWholesaleAmount", "DcmTotalWholesaleAmount"),
                        Number("dcmRequestMultiple", "DcmRequestMultiple"),
                    },
                    TRowUse::ReadOnly);

        return d;
    }();
    return def;
}

// itemSaleTimes is a count and read as Int, while amounts and money go through Number, which
// leaves room for fractions such as 1.5. The row has no branch or date of its own, so whoever asks
// for the summary must remember what it was asked for.
const TJsonConverterDef &TRptItemSaleSummaryJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TRptItemSaleSummaryJson",
                                      model::TRptItemSaleSummary::kClassInfo,
                                      model::TRptItemSaleSummaryArray::kClassInfo,
                                      "",
                                      {
                                          Int("itemNum", "ItemNum"),
                                          Int("itemMatrixNum", "ItemMatrixNum"),
                                          Number("itemSaleAmount", "ItemSaleAmount"),
                                          Number("itemSaleMoney", "ItemSaleMoney"),
                                          Int("itemSaleTimes", "ItemSaleTimes"),
                                          Number("itemSaleAssistAmount", "ItemSaleAssistAmount"),
                                          Number("itemDiscountMoney", "ItemDiscountMoney"),
                                      },
                                      TRowUse::ReadOnly);

        return d;
    }();
    return def;
}

} // namespace services::json
