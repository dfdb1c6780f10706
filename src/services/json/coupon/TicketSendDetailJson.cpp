#include "services/json/coupon/TicketSendDetailJson.h"

#include "services/json/BundleLists.h"
#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"
#include "services/json/policy/PolicyRows.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

namespace services::json {

using namespace rows;
using model::TTicketSendDetail;

namespace {

constexpr unsigned kDetailRecord = 1; // J: ToJson
constexpr unsigned kDetailItem = 2;   // L: the items of ToJsonList
constexpr unsigned kDetailRead = 4;   // F: FromJson
constexpr unsigned kDetailBasic = 8;  // B: FromJsonBasic and FromResult
constexpr unsigned kDetailCard = 16;  // C: ToCardJson and the items of ToRequestJson
constexpr unsigned kDetailWritten = kDetailRecord | kDetailItem | kDetailCard;
constexpr unsigned kDetailAll = kDetailWritten | kDetailRead | kDetailBasic;

TJsonKeyRow NotZeroDetailDate(std::string key, std::string property)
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

// The card server drops an order money too small to count.
TJsonKeyRow CreateOrderMoney()
{
    return Computed("createOrderMoney", [](const TROComplexType &record, TJsonValue &object, bool) {
        const double money = As<TTicketSendDetail>(record).CreateOrderMoney;
        if (money > 0.00001)
            object["createOrderMoney"] = DoubleText(money);
    });
}

// The branches a coupon is not honoured at when the till is offline: a list object of numbers.
TJsonKeyRow OfflineExceptionBranches()
{
    return Computed("offlineExceptionBranchIds", {}, [](const TJsonValue &object, TROComplexType &record) {
        const TJsonValue *list = Member(&object, "offlineExceptionBranchIds");
        if (IsNil(list))
            return;
        auto &coupon = As<TTicketSendDetail>(record);
        model::TAppliedBranchArray *branches = coupon.GetOfflineExceptionBranchIds();
        if (const TJsonValue *items = ListItems(list)) {
            for (const TJsonValue &item : *items)
                branches->Add()->AppliedBranchNum = ReadInt(&item);
        }
    });
}

const std::vector<TFormRow> &SendDetailRows()
{
    static const std::vector<TFormRow> rows = {
        {kDetailAll, Trimmed("ticketSendFid", "TicketSendFid")},
        {kDetailAll, Int("ticketSendDetailNum", "TicketSendDetailNum")},
        {kDetailAll, Trimmed("ticketSendDetailPrintNum", "TicketSendDetailPrintNum")},
        {kDetailAll, Money("ticketSendDetailValue", "TicketSendDetailValue")},
        {kDetailAll, NotZeroDetailDate("ticketSendDetailValidDate", "TicketSendDetailValidDate")},
        {kDetailAll, Trimmed("ticketSendDetailType", "TicketSendDetailType")},
        {kDetailAll, Trimmed("ticketSendDetailTypeCode", "TicketSendDetailTypeCode")},
        {kDetailAll, State()},
        {kDetailAll, Trimmed("ticketSendDetailMemo", "TicketSendDetailMemo")},
        {kDetailAll, Bool("ticketSendDetailSyncFlag", "TicketSendDetailSyncFlag")},
        {kDetailAll, Trimmed("ticketSendDetailUuid", "TicketSendDetailUuid")},
        {kDetailAll, Trimmed("ticketSendBarCode", "TicketSendDetailBarCode")},
        {kDetailWritten | kDetailRead, Trimmed("ticketSendDetailBranch", "TicketSendDetailBranch")},
        {kDetailWritten | kDetailRead,
         Int("ticketSendDetailBranchNum", "TicketSendDetailBranchNum")},
        {kDetailAll, NotZeroDetailDate("ticketSendDetailTime", "TicketSendDetailTime")},
        {kDetailAll, Trimmed("ticketSendDetailUser", "TicketSendDetailUser")},
        {kDetailAll, Int("ticketSendDetailCardNum", "TicketSendDetailCardNum")},
        {kDetailAll, NotZeroDetailDate("ticketSendDetailSendTime", "TicketSendDetailSendTime")},
        {kDetailAll, Int("ticketSendDetailSendBranch", "TicketSendDetailSendBranch")},
        {kDetailAll, NotZeroDetailDate("ticketSendDetailValidStart", "TicketSendDetailValidStart")},
        {kDetailAll, Trimmed("ticketSendDetailOrderNo", "TicketSendDetailOrderNo")},
        {kDetailItem | kDetailCard | kDetailRead | kDetailBasic, Money("ticketSendDetailOrderMoney", "TicketSendDetailOrderMoney")},
        {kDetailAll, Trimmed("ticketSendDetailPreOrderNo", "TicketSendDetailPreOrderNo")},
        {kDetailAll, Trimmed("ticketSendDetailPassword", "TicketSendDetailPassword")},
        {kDetailAll, Trimmed("ticketSendDetailSource", "TicketSendDetailSource")},
        // Written here; the full reader takes it after the branch lists.
        {kDetailWritten, Trimmed("actionId", "ActionId")},
        {kDetailWritten, Trimmed("systemBookCode", "SystemBookCode")},
        {kDetailAll, Int64("couponActionDetailId", "CouponActionDetailId")},
        {kDetailAll, Text("ticketSendDetailPhone", "TicketSendDetailPhone")},
        {kDetailWritten, Money("actualValue", "ActualValue")},
        {kDetailItem | kDetailCard, Money("relateOrderRawMoney", "RelateOrderRawMoney")},
        {kDetailAll, Text("customerId", "TicketSendDetailCustomerId")},
        // The record form writes the sale price right after the customer.
        {kDetailRecord, Money("ticketSendDetailSalePrice", "TicketSendDetailSalePrice")},
        {kDetailAll, Text("invalidScore", "InvalidScore")},
        {kDetailAll, Text("invalidOrderNo", "InvalidOrderNo")},
        {kDetailItem | kDetailCard | kDetailRead | kDetailBasic, Money("ticketSendDetailSalePrice", "TicketSendDetailSalePrice")},
        {kDetailAll, Text("transactionNo", "TransactionNo", TJsonWhen::NotEmpty)},
        {kDetailWritten, DepositFlag()},
        {kDetailCard, CreateOrderMoney()},
        {kDetailRead, Unwrapped<TTicketSendDetail>("applyBranchNums", &TTicketSendDetail::ApplyBranchNums)},
        {kDetailRead, Unwrapped<TTicketSendDetail>("exceptionBranchIds", &TTicketSendDetail::ExceptionBranchIds)},
        {kDetailRead, Unwrapped<TTicketSendDetail>("scenes", &TTicketSendDetail::Scenes)},
        {kDetailRead, OfflineExceptionBranches()},
        {kDetailRead, ReadOnly(Trimmed("actionId", "ActionId"))},
    };
    return rows;
}

// The applied-branch list travels as the XML text of the branch column.
void ReadAppliedBranches(const TJsonValue &, TROComplexType &record)
{
    auto &coupon = As<TTicketSendDetail>(record);
    if (!coupon.TicketSendDetailBranch.empty())
        coupon.SetAppliedBranchArray(paramdocs::TAppliedBranchXMLSerializable::Deserialize(coupon.TicketSendDetailBranch));
}

// The card server takes its whole numbers as decimal texts, the state code too.
void NumbersAsText(const TROComplexType &, TJsonValue &object, bool)
{
    for (const char *key : {"ticketSendDetailNum", "ticketSendDetailBranchNum", "ticketSendDetailCardNum",
                            "ticketSendDetailSendBranch", "couponActionDetailId"}) {
        auto found = object.find(key);
        if (found != object.end() && found->is_number_integer())
            *found = std::to_string(found->get<std::int64_t>());
    }
    auto state = object.find("state");
    if (state != object.end() && state->is_object()) {
        auto code = state->find("stateCode");
        if (code != state->end() && code->is_number_integer())
            *code = std::to_string(code->get<std::int64_t>());
    }
}

const char *const kServerClass = "com.tarvik.module.message.export.dto.TicketSendDetailDTO";
const char *const kCardServerClass = "com.tarvik.module.card.dto.TicketSendDetailDTO";

// The coupon sends and the synchronisation bundles carry their coupons in the list-item form
// and are read back with the full reader.
[[maybe_unused]] const bool g_couponCodecRegistered = [] {
    TBundleListCodec codec;
    codec.WriteList = [](const TROArray &coupons) {
        return json::ToJsonList(TTicketSendDetailJson::ListItemTable(), &coupons, true);
    };
    codec.ReadList = [](const TJsonValue &listObject) {
        return json::FromJsonList(TTicketSendDetailJson::Table(), &listObject);
    };
    codec.ReadRecord = [](const TJsonValue &object) { return json::FromJson(TTicketSendDetailJson::Table(), &object); };
    RegisterBundleListCodec("ticketSendDetails", std::move(codec));
    return true;
}();

} // namespace

const TJsonConverterDef &TTicketSendDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TTicketSendDetailJson", TTicketSendDetail::kClassInfo,
                                      model::TTicketSendDetailArray::kClassInfo, kServerClass,
                                      SelectRows(SendDetailRows(), kDetailRecord, kDetailRead));
        d.AfterRead = ReadAppliedBranches;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TTicketSendDetailJson::ListItemTable()
{
    static const TJsonConverterDef def = MakeDef("TTicketSendDetailJson.ListItem", TTicketSendDetail::kClassInfo,
                                                 model::TTicketSendDetailArray::kClassInfo, kServerClass,
                                                 SelectRows(SendDetailRows(), kDetailItem, 0));
    return def;
}

const TJsonConverterDef &TTicketSendDetailJson::BasicTable()
{
    static const TJsonConverterDef def = MakeDef("TTicketSendDetailJson.Basic", TTicketSendDetail::kClassInfo,
                                                 model::TTicketSendDetailArray::kClassInfo, kServerClass,
                                                 SelectRows(SendDetailRows(), 0, kDetailBasic));
    return def;
}

const TJsonConverterDef &TTicketSendDetailJson::CardTable()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TTicketSendDetailJson.Card", TTicketSendDetail::kClassInfo,
                                      model::TTicketSendDetailArray::kClassInfo, kCardServerClass,
                                      SelectRows(SendDetailRows(), kDetailCard, 0));
        d.AfterWrite = NumbersAsText;
        return d;
    }();
    return def;
}

TJsonValue TTicketSendDetailJson::ToJsonList(const model::TTicketSendDetailArray &coupons, bool withJavaClass)
{
    return json::ToJsonList(ListItemTable(), &coupons, withJavaClass);
}

std::unique_ptr<TTicketSendDetail> TTicketSendDetailJson::FromJsonBasic(const TJsonValue *object)
{
    return std::unique_ptr<TTicketSendDetail>(
        static_cast<TTicketSendDetail *>(json::FromJson(BasicTable(), object).release()));
}

std::unique_ptr<TTicketSendDetail> TTicketSendDetailJson::FromResult(const TJsonValue *reply)
{
    return FromJsonBasic(Member(reply, "result"));
}

TJsonValue TTicketSendDetailJson::ToCardJson(const TTicketSendDetail &coupon, bool withJavaClass)
{
    return json::ToJson(CardTable(), coupon, withJavaClass);
}

TJsonValue CouponUploadRequest(std::string_view bookCode,
                               int branchNum,
                               std::string_view terminalId,
                               std::string_view userCode)
{
    TJsonValue request = TJsonValue::object();
    request["systemBookCode"] = std::string(bookCode);
    request["branchNum"] = branchNum;
    request["terminalId"] = std::string(terminalId);
    request["userCode"] = std::string(userCode);
    return request;
}

TJsonValue TTicketSendDetailJson::ToRequestJson(const std::string &bookCode,
                                                std::int32_t branchNum,
                                                const std::string &terminalId,
                                                const std::string &userCode,
                                                const model::TTicketSendDetailArray &coupons,
                                                bool withJavaClass)
{
    TJsonValue request = CouponUploadRequest(bookCode, branchNum, terminalId, userCode);
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < coupons.Count(); ++i) {
        if (const TTicketSendDetail *coupon = coupons[i])
            items.push_back(ToCardJson(*coupon, withJavaClass));
    }
    request["ticketSendDetails"] = ListObject(std::move(items));
    return request;
}

} // namespace services::json
