#include "services/json/coupon/TicketSendDetailJson.h"

#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;
using model::TTicketSendDetail;

namespace {

constexpr unsigned kRecord = 1; // ToJson
constexpr unsigned kItem = 2;   // the items of ToJsonList
constexpr unsigned kRead = 4;   // FromJson
constexpr unsigned kBoth = kRecord | kItem | kRead;

TJsonKeyRow NotZeroDate(std::string key, std::string property)
{
    return Date(std::move(key), std::move(property), TJsonWhen::NotZero);
}

TJsonKeyRow State()
{
    TJsonKeyRow row = Row("state", "TicketSendDetailState", TJsonForm::StateObject, TJsonWhen::Always);
    row.ObjectClass = "com.tarvik.module.origin.export.State";
    return row;
}

TJsonKeyRow DepositFlag()
{
    return Computed("depositTicket", [](const TROComplexType &record, TJsonValue &object, bool) {
        if (As<TTicketSendDetail>(record).DepositTicket)
            object["depositTicket"] = true;
    });
}

const std::vector<TFormRow> &CouponRows()
{
    static const std::vector<TFormRow> rows = {
        {kBoth, Trimmed("ticketSendFid", "TicketSendFid")},
        {kBoth, Int("ticketSendDetailNum", "TicketSendDetailNum")},
        {kBoth, Trimmed("ticketSendDetailPrintNum", "TicketSendDetailPrintNum")},
        {kBoth, Money("ticketSendDetailValue", "TicketSendDetailValue")},
        {kBoth, NotZeroDate("ticketSendDetailValidDate", "TicketSendDetailValidDate")},
        {kBoth, Trimmed("ticketSendDetailType", "TicketSendDetailType")},
        {kBoth, Trimmed("ticketSendDetailTypeCode", "TicketSendDetailTypeCode")},
        {kBoth, State()},
        {kBoth, Trimmed("ticketSendDetailMemo", "TicketSendDetailMemo")},
        {kBoth, Bool("ticketSendDetailSyncFlag", "TicketSendDetailSyncFlag")},
        {kBoth, Trimmed("ticketSendDetailUuid", "TicketSendDetailUuid")},
        {kBoth, Trimmed("ticketSendBarCode", "TicketSendDetailBarCode")},
        {kBoth, Trimmed("ticketSendDetailBranch", "TicketSendDetailBranch")},
        {kBoth, Int("ticketSendDetailBranchNum", "TicketSendDetailBranchNum")},
        {kBoth, NotZeroDate("ticketSendDetailTime", "TicketSendDetailTime")},
        {kBoth, Trimmed("ticketSendDetailUser", "TicketSendDetailUser")},
        {kBoth, Int("ticketSendDetailCardNum", "TicketSendDetailCardNum")},
        {kBoth, NotZeroDate("ticketSendDetailSendTime", "TicketSendDetailSendTime")},
        {kBoth, Int("ticketSendDetailSendBranch", "TicketSendDetailSendBranch")},
        {kBoth, NotZeroDate("ticketSendDetailValidStart", "TicketSendDetailValidStart")},
        {kBoth, Trimmed("ticketSendDetailOrderNo", "TicketSendDetailOrderNo")},
        {kItem | kRead, Money("ticketSendDetailOrderMoney", "TicketSendDetailOrderMoney")},
        {kBoth, Trimmed("ticketSendDetailPreOrderNo", "TicketSendDetailPreOrderNo")},
        {kBoth, Trimmed("ticketSendDetailPassword", "TicketSendDetailPassword")},
        {kBoth, Trimmed("ticketSendDetailSource", "TicketSendDetailSource")},
        {kBoth, Trimmed("actionId", "ActionId")},
        {kRecord | kItem, Trimmed("systemBookCode", "SystemBookCode")},
        {kBoth, Int64("couponActionDetailId", "CouponActionDetailId")},
        {kBoth, Text("ticketSendDetailPhone", "TicketSendDetailPhone")},
        {kRecord | kItem, Money("actualValue", "ActualValue")},
        {kItem, Money("relateOrderRawMoney", "RelateOrderRawMoney")},
        {kBoth, Text("customerId", "TicketSendDetailCustomerId")},
        // The record form writes the sale price right after the customer.
        {kRecord, Money("ticketSendDetailSalePrice", "TicketSendDetailSalePrice")},
        {kBoth, Text("invalidScore", "InvalidScore")},
        {kBoth, Text("invalidOrderNo", "InvalidOrderNo")},
        {kItem | kRead, Money("ticketSendDetailSalePrice", "TicketSendDetailSalePrice")},
        {kBoth, Text("transactionNo", "TransactionNo", TJsonWhen::NotEmpty)},
        {kRecord | kItem, DepositFlag()},
        {kRead, Text("applyBranchNums", "ApplyBranchNums")},
        {kRead, Text("exceptionBranchIds", "ExceptionBranchIds")},
        {kRead, Text("scenes", "Scenes")},
    };
    return rows;
}

const char *const kServerClass = "com.tarvik.module.message.export.dto.TicketSendDetailDTO";

} // namespace

const TJsonConverterDef &TTicketSendDetailJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TTicketSendDetailJson", TTicketSendDetail::kClassInfo,
                                                 model::TTicketSendDetailArray::kClassInfo, kServerClass,
                                                 SelectRows(CouponRows(), kRecord, kRead));
    return def;
}

const TJsonConverterDef &TTicketSendDetailJson::ListItemTable()
{
    static const TJsonConverterDef def = MakeDef("TTicketSendDetailJson.ListItem", TTicketSendDetail::kClassInfo,
                                                 model::TTicketSendDetailArray::kClassInfo, kServerClass,
                                                 SelectRows(CouponRows(), kItem, 0));
    return def;
}

TJsonValue TTicketSendDetailJson::ToJsonList(const model::TTicketSendDetailArray &coupons, bool withJavaClass)
{
    return json::ToJsonList(ListItemTable(), &coupons, withJavaClass);
}

} // namespace services::json
