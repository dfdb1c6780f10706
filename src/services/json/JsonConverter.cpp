#include "services/json/JsonConverter.h"

#include "core/Base64.h"
#include "core/Exception.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TText.h"
#include "model/state.h"
#include "services/json/order/PosOrderDetailJson.h"
#include "services/json/order/PosOrderJson.h"
#include "services/json/order/SalePartsJson.h"
#include "services/json/card/CardUserJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/item/ItemJson.h"
#include "services/json/item/ItemRecordsJson.h"
#include "services/json/logistics/CheckOrderJson.h"
#include "services/json/logistics/AdjustmentOrderJson.h"
#include "services/json/logistics/PriceAdjustmentJson.h"
#include "services/json/logistics/TransferOrderJson.h"
#include "services/json/logistics/AssembleSplitJson.h"
#include "services/json/logistics/ReceiveOrderJson.h"
#include "services/json/logistics/WholesaleOrderJson.h"
#include "services/json/logistics/InnerOrderJson.h"
#include "services/json/logistics/ProcessingInOrderJson.h"
#include "services/json/logistics/LogisticsReadersJson.h"
#include "services/json/member/MemberConfigJson.h"
#include "services/json/member/MemberDtoJson.h"
#include "services/json/member/OptionalDepositJson.h"
#include "services/json/messageboard/MessageBoardJson.h"
#include "services/json/org/BranchMachineJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/json/org/TerminalSettingsJson.h"
#include "services/json/params/CouponParamJson.h"
#include "services/json/params/RetailListJson.h"
#include "services/json/params/StockActionJson.h"
#include "services/json/policy/PolicyJson.h"
#include "services/json/policy/PolicyReadersJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/shift/ShiftTableJson.h"
#include "services/json/sync/SynchBasicJson.h"
#include "services/json/sync/SynchBundleJson.h"
#include "services/json/item/CustomizePackageJson.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace services::json {

namespace {

using model::TFieldKind;
using model::TROClassInfo;
using model::TROFieldInfo;

const TROFieldInfo *FindExactField(const TROClassInfo &cls, std::string_view name)
{
    for (const TROClassInfo *c = &cls; c != nullptr; c = c->Parent) {
        for (const TROFieldInfo &field : c->Fields) {
            if (name == field.Name)
                return &field;
        }
    }
    return nullptr;
}

// The field of every row, resolved once per key table.
const std::vector<const TROFieldInfo *> &ResolvedFields(const TJsonConverterDef &def)
{
    static std::shared_mutex mutex;
    static std::unordered_map<const TJsonConverterDef *, std::vector<const TROFieldInfo *>> cache;
    {
        std::shared_lock lock(mutex);
        if (auto it = cache.find(&def); it != cache.end())
            return it->second;
    }
    if (def.RecordClass == nullptr)
        throw core::Exception(def.Name + ": no record class");
    std::vector<const TROFieldInfo *> fields;
    fields.reserve(def.Rows.size());
    for (const TJsonKeyRow &row : def.Rows) {
        const TROFieldInfo *field = nullptr;
        if (row.Form != TJsonForm::Computed) {
            field = FindExactField(*def.RecordClass, row.Property);
            if (field == nullptr)
                throw core::EPropertyError(def.Name + ": " + def.RecordClass->Name
                                           + " has no property " + row.Property);
        }
        fields.push_back(field);
    }
    std::unique_lock lock(mutex);
    return cache.emplace(&def, std::move(fields)).first->second;
}

template <typename T>
T &Slot(TROComplexType &record, const TROFieldInfo &field)
{
    return *static_cast<T *>(field.Access(record));
}

template <typename T>
const T &Slot(const TROComplexType &record, const TROFieldInfo &field)
{
    // Access only hands out the member; nothing is changed through it here.
    return *static_cast<const T *>(field.Access(const_cast<TROComplexType &>(record)));
}

using ObjectPtr = std::unique_ptr<TROComplexType>;
using StreamPtr = std::unique_ptr<model::TROBinaryMemoryStream>;

TROComplexType &EnsureObject(TROComplexType &record, const TROFieldInfo &field)
{
    auto &slot = Slot<ObjectPtr>(record, field);
    if (!slot)
        slot = field.DeclaredClass->Create();
    return *slot;
}

bool IsEmptyValue(const TJsonValue *value, TJsonForm form)
{
    switch (form) {
    case TJsonForm::Text:
    case TJsonForm::TrimmedText:
        return ReadText(value).empty();
    case TJsonForm::Integer:
    case TJsonForm::Int64:
    case TJsonForm::Reference:
        return ReadInt64(value) == 0;
    case TJsonForm::DoubleText:
    case TJsonForm::Number:
        return ReadDouble(value) == 0;
    case TJsonForm::Boolean:
        return !ReadBool(value);
    case TJsonForm::Date:
        return ReadDate(value).Value() == 0;
    default:
        return IsNil(value);
    }
}

void ReadRow(const TJsonKeyRow &row,
             const TROFieldInfo *field,
             const TJsonValue &object,
             TROComplexType &record)
{
    if (row.Form == TJsonForm::Computed) {
        if (row.ReadFn)
            row.ReadFn(object, record);
        return;
    }
    if (row.Form == TJsonForm::StatePair) {
        const TJsonValue *code = Member(&object, row.Key + "StateCode");
        const TJsonValue *name = Member(&object, row.Key + "StateName");
        if (IsNil(code) && IsNil(name))
            return;
        auto &state = static_cast<model::TState &>(EnsureObject(record, *field));
        state.Code = ReadInt(code);
        state.Name = ReadText(name);
        return;
    }

    const TJsonValue *value = Member(&object, row.Key);
    if (!row.Fallback.empty() && IsEmptyValue(value, row.Form))
        value = Member(&object, row.Fallback);

    switch (row.Form) {
    case TJsonForm::Text:
    case TJsonForm::TrimmedText:
        model::SetFieldString(record, *field, ReadText(value));
        break;
    case TJsonForm::Integer:
        Slot<std::int32_t>(record, *field) = ReadInt(value);
        break;
    case TJsonForm::Int64:
        Slot<std::int64_t>(record, *field) = ReadInt64(value);
        break;
    case TJsonForm::DoubleText:
    case TJsonForm::Number:
        Slot<double>(record, *field) = ReadDouble(value);
        break;
    case TJsonForm::Boolean:
        Slot<bool>(record, *field) = ReadBool(value);
        break;
    case TJsonForm::Date:
        Slot<core::TDateTime>(record, *field) = ReadDate(value);
        break;
    case TJsonForm::StateObject:
        if (value && value->is_object()) {
            auto &state = static_cast<model::TState &>(EnsureObject(record, *field));
            state.Code = ReadInt(Member(value, "stateCode"));
            state.Name = ReadText(Member(value, "stateName"));
        }
        break;
    case TJsonForm::Base64: {
        const std::string text = ReadText(value);
        if (!text.empty()) {
            auto &slot = Slot<StreamPtr>(record, *field);
            slot = std::make_unique<model::TROBinaryMemoryStream>(core::Base64DecodeStr(text));
        }
        break;
    }
    case TJsonForm::Record:
        if (value && value->is_object())
            Slot<ObjectPtr>(record, *field) = FromJson(*row.Nested, value);
        break;
    case TJsonForm::List:
        if (!IsNil(value))
            Slot<ObjectPtr>(record, *field) = FromJsonList(*row.Nested, value);
        break;
    case TJsonForm::Reference: {
        std::int64_t number = 0;
        if (value && value->is_object())
            number = ReadInt64(Member(value, row.RefMember));
        if (field->Kind == TFieldKind::Int64)
            Slot<std::int64_t>(record, *field) = number;
        else
            Slot<std::int32_t>(record, *field) = static_cast<std::int32_t>(number);
        break;
    }
    case TJsonForm::StatePair:
    case TJsonForm::Computed:
        break;
    }
}

bool TextWanted(const TJsonKeyRow &row, const std::string &value)
{
    if (row.When == TJsonWhen::NotEmpty)
        return !value.empty();
    if (row.When == TJsonWhen::TrimmedNotEmpty)
        return !TrimText(value).empty();
    return true;
}

bool NumberWanted(const TJsonKeyRow &row, double value)
{
    if (row.When == TJsonWhen::NotZero)
        return value != 0;
    if (row.When == TJsonWhen::AboveZero)
        return value > 0;
    return true;
}

void WriteRow(const TJsonKeyRow &row,
              const TROFieldInfo *field,
              const TROComplexType &record,
              TJsonValue &object,
              bool hint)
{
    switch (row.Form) {
    case TJsonForm::Computed:
        if (row.WriteFn)
            row.WriteFn(record, object, hint);
        return;
    case TJsonForm::Text:
    case TJsonForm::TrimmedText: {
        const std::string &value = model::FieldString(record, *field);
        if (TextWanted(row, value))
            object[row.Key] = row.Form == TJsonForm::TrimmedText ? TrimText(value) : value;
        return;
    }
    case TJsonForm::Integer: {
        const std::int32_t value = Slot<std::int32_t>(record, *field);
        if (NumberWanted(row, value))
            object[row.Key] = static_cast<std::int64_t>(value);
        return;
    }
    case TJsonForm::Int64: {
        const std::int64_t value = Slot<std::int64_t>(record, *field);
        if (NumberWanted(row, static_cast<double>(value)))
            object[row.Key] = value;
        return;
    }
    case TJsonForm::DoubleText:
    case TJsonForm::Number: {
        const double value = Slot<double>(record, *field);
        if (!NumberWanted(row, value))
            return;
        if (row.Form == TJsonForm::DoubleText)
            object[row.Key] = DoubleText(value);
        else
            object[row.Key] = value == 0 ? 0.0 : value;
        return;
    }
    case TJsonForm::Boolean:
        object[row.Key] = Slot<bool>(record, *field);
        return;
    case TJsonForm::Date: {
        const core::TDateTime value = Slot<core::TDateTime>(record, *field);
        if (NumberWanted(row, value.Value()))
            object[row.Key] = DateObject(value);
        return;
    }
    case TJsonForm::StatePair: {
        const auto *state =
            static_cast<const model::TState *>(Slot<ObjectPtr>(record, *field).get());
        object[row.Key + "StateCode"] = static_cast<std::int64_t>(state ? state->Code : 0);
        object[row.Key + "StateName"] = state ? TrimText(state->Name) : std::string();
        return;
    }
    case TJsonForm::StateObject: {
        const auto *state =
            static_cast<const model::TState *>(Slot<ObjectPtr>(record, *field).get());
        TJsonValue value = TJsonValue::object();
        value["javaClass"] = row.ObjectClass;
        value["stateCode"] = static_cast<std::int64_t>(state ? state->Code : 0);
        value["stateName"] = state ? TrimText(state->Name) : std::string();
        object[row.Key] = std::move(value);
        return;
    }
    case TJsonForm::Base64: {
        const auto &stream = Slot<StreamPtr>(record, *field);
        object[row.Key] = stream ? Base64Lines(stream->Bytes()) : std::string();
        return;
    }
    case TJsonForm::Record: {
        const auto &nested = Slot<ObjectPtr>(record, *field);
        if (nested)
            object[row.Key] = ToJson(*row.Nested, *nested, row.HintAlways || hint);
        return;
    }
    case TJsonForm::List: {
        const auto *array = static_cast<const TROArray *>(Slot<ObjectPtr>(record, *field).get());
        const bool hasElements = array != nullptr && array->Count() > 0;
        if (hasElements || row.When == TJsonWhen::EvenWhenEmpty)
            object[row.Key] = ToJsonList(*row.Nested, array, row.HintAlways || hint);
        return;
    }
    case TJsonForm::Reference: {
        const std::int64_t number = field->Kind == TFieldKind::Int64
                                        ? Slot<std::int64_t>(record, *field)
                                        : Slot<std::int32_t>(record, *field);
        if (number != 0) {
            TJsonValue value = TJsonValue::object();
            value["javaClass"] = row.ObjectClass;
            value[row.RefMember] = number;
            object[row.Key] = std::move(value);
        }
        return;
    }
    }
}

bool KindFits(const TJsonKeyRow &row, const TROFieldInfo &field)
{
    switch (row.Form) {
    case TJsonForm::Text:
    case TJsonForm::TrimmedText:
        return model::IsTextField(field);
    case TJsonForm::Integer:
        return field.Kind == TFieldKind::Integer;
    case TJsonForm::Int64:
        return field.Kind == TFieldKind::Int64;
    case TJsonForm::DoubleText:
    case TJsonForm::Number:
        return field.Kind == TFieldKind::Double;
    case TJsonForm::Boolean:
        return field.Kind == TFieldKind::Boolean;
    case TJsonForm::Date:
        return field.Kind == TFieldKind::DateTime;
    case TJsonForm::StatePair:
    case TJsonForm::StateObject:
        return field.Kind == TFieldKind::Record && field.DeclaredClass != nullptr
               && std::strcmp(field.DeclaredClass->Name, "TState") == 0;
    case TJsonForm::Base64:
        return field.Kind == TFieldKind::Binary;
    case TJsonForm::Record:
        return field.Kind == TFieldKind::Record && row.Nested != nullptr
               && row.Nested->RecordClass == field.DeclaredClass;
    case TJsonForm::List:
        return field.Kind == TFieldKind::Array && row.Nested != nullptr
               && field.DeclaredClass != nullptr
               && (row.Nested->ArrayClass == field.DeclaredClass
                   || field.DeclaredClass->ItemClass == row.Nested->RecordClass);
    case TJsonForm::Reference:
        return field.Kind == TFieldKind::Integer || field.Kind == TFieldKind::Int64;
    case TJsonForm::Computed:
        return true;
    }
    return false;
}

} // namespace

const char *FormName(TJsonForm form)
{
    switch (form) {
    case TJsonForm::Text:
        return "Text";
    case TJsonForm::TrimmedText:
        return "TrimmedText";
    case TJsonForm::Integer:
        return "Integer";
    case TJsonForm::Int64:
        return "Int64";
    case TJsonForm::DoubleText:
        return "DoubleText";
    case TJsonForm::Number:
        return "Number";
    case TJsonForm::Boolean:
        return "Boolean";
    case TJsonForm::Date:
        return "Date";
    case TJsonForm::StatePair:
        return "StatePair";
    case TJsonForm::StateObject:
        return "StateObject";
    case TJsonForm::Base64:
        return "Base64";
    case TJsonForm::Record:
        return "Record";
    case TJsonForm::List:
        return "List";
    case TJsonForm::Reference:
        return "Reference";
    case TJsonForm::Computed:
        return "Computed";
    }
    return "?";
}

void ReadInto(const TJsonConverterDef &def, const TJsonValue &object, TROComplexType &record)
{
    const auto &fields = ResolvedFields(def);
    for (std::size_t i = 0; i < def.Rows.size(); ++i) {
        if (def.Rows[i].Read)
            ReadRow(def.Rows[i], fields[i], object, record);
    }
    if (def.AfterRead)
        def.AfterRead(object, record);
}

std::unique_ptr<TROComplexType> FromJson(const TJsonConverterDef &def, const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    std::unique_ptr<TROComplexType> record = def.RecordClass->Create();
    ReadInto(def, *object, *record);
    return record;
}

std::unique_ptr<TROArray> FromJsonList(const TJsonConverterDef &def, const TJsonValue *object)
{
    if (def.ArrayClass == nullptr)
        throw core::Exception(def.Name + ": no array class");
    std::unique_ptr<TROArray> array(static_cast<TROArray *>(def.ArrayClass->Create().release()));
    if (const TJsonValue *items = ListItems(object)) {
        for (const TJsonValue &item : *items) {
            if (auto record = FromJson(def, &item))
                array->Add(std::move(record));
        }
    }
    return array;
}

std::unique_ptr<TROComplexType> FromJsonText(const TJsonConverterDef &def, std::string_view text)
{
    const auto value = ParseJsonLenient(text);
    return FromJson(def, value.get());
}

std::unique_ptr<TROComplexType> FromResult(const TJsonConverterDef &def, const TJsonValue *value)
{
    return FromJson(def, Member(value, "result"));
}

std::unique_ptr<TROArray> FromResultList(const TJsonConverterDef &def, const TJsonValue *value)
{
    return FromJsonList(def, Member(value, "result"));
}

TJsonValue ToJson(const TJsonConverterDef &def, const TROComplexType &record, bool withJavaClass)
{
    const auto &fields = ResolvedFields(def);
    TJsonValue object = TJsonValue::object();
    if (def.JavaClassMode == TJavaClassMode::Always
        || (def.JavaClassMode == TJavaClassMode::WhenAsked && withJavaClass))
        object["javaClass"] = def.JavaClass;
    if (def.BeforeWrite)
        def.BeforeWrite(record, object, withJavaClass);
    for (std::size_t i = 0; i < def.Rows.size(); ++i) {
        if (def.Rows[i].Write)
            WriteRow(def.Rows[i], fields[i], record, object, withJavaClass);
    }
    if (def.AfterWrite)
        def.AfterWrite(record, object, withJavaClass);
    return object;
}

TJsonValue ToJsonList(const TJsonConverterDef &def, const TROArray *array, bool withJavaClass)
{
    TJsonValue items = TJsonValue::array();
    const bool elementHint = def.ListPassesHint ? withJavaClass : true;
    if (array != nullptr) {
        for (int i = 0; i < array->Count(); ++i) {
            if (const TROComplexType *element = array->GetItemRef(i))
                items.push_back(ToJson(def, *element, elementHint));
        }
    }
    return ListObject(std::move(items));
}

std::vector<std::string> CheckKeyTable(const TJsonConverterDef &def)
{
    std::vector<std::string> problems;
    if (def.RecordClass == nullptr) {
        problems.push_back(def.Name + ": no record class");
        return problems;
    }
    if (def.ArrayClass != nullptr && def.ArrayClass->ItemClass != def.RecordClass)
        problems.push_back(def.Name + ": array class " + def.ArrayClass->Name + " does not hold "
                           + def.RecordClass->Name);
    for (const TJsonKeyRow &row : def.Rows) {
        const std::string where = def.Name + " \"" + row.Key + "\"";
        if (row.Form == TJsonForm::Computed) {
            if (!row.WriteFn && !row.ReadFn)
                problems.push_back(where + ": computed row without functions");
            continue;
        }
        const TROFieldInfo *field = FindExactField(*def.RecordClass, row.Property);
        if (field == nullptr) {
            problems.push_back(where + ": " + def.RecordClass->Name + " has no property "
                               + row.Property);
            continue;
        }
        if (!KindFits(row, *field))
            problems.push_back(where + ": property " + row.Property + " is "
                               + model::FieldKindName(field->Kind) + ", form " + FormName(row.Form)
                               + " does not fit");
        if (!row.Fallback.empty() && row.Fallback == row.Key)
            problems.push_back(where + ": fallback is the key itself");
    }
    return problems;
}

const std::vector<const TJsonConverterDef *> &AllJsonConverters()
{
    // Every record converter's key table is listed here as it is added.
    static const std::vector<const TJsonConverterDef *> all = {
        &TPosOrderJson::Table(),
        &TCheckOrderDetailJson::Table(),
        &TCheckOrderJson::Table(),
        &TCardConsumeJson::Table(),
        &TCardDepositJson::Table(),
        &TClientPointJson::Table(),
        &TReplaceCardJson::Table(),
        &TCustCouponDepositJson::Table(),
        &TVipCardUserLogJson::Table(),
        &TVipCardUserLogJson::CardTable(),
        &TConsumePointJson::Table(),
        &TConsumePointJson::PreTable(),
        &TConsumePointJson::CrmTable(),
        &TPosOrderJson::UploadTable(),
        &TPosOrderJson::ResultTable(),
        &TPosOrderJson::SnapshotTable(),
        &TPosOrderDetailJson::Table(),
        &TPosOrderDetailJson::CouponTable(),
        &TPosOrderDetailJson::UploadTable(),
        &TPosOrderDetailJson::CouponUploadTable(),
        &TPosOrderKitDetailJson::Table(),
        &TPosOrderKitDetailJson::UploadTable(),
        &TPaymentJson::Table(),
        &TPaymentJson::UploadTable(),
        &TPaymentJson::SnapshotTable(),
        &TInvoiceChangeJson::Table(),
        &TInvoiceChangeJson::UploadTable(),
        &TShiftTableJson::Table(),
        &TShiftTableJson::UploadTable(),
        &TShiftTableSummaryJson::Table(),
        &TShiftTableSummaryJson::UploadTable(),
        &TShiftTablePaymentJson::Table(),
        &TShiftTablePaymentJson::UploadTable(),
        &TRetailPosLogJson::Table(),
        &TRetailPosLogJson::UploadTable(),
        &TTicketSendJson::Table(),
        &TTicketSendJson::RequestItemTable(),
        &TTicketSendDetailJson::Table(),
        &TTicketSendDetailJson::ListItemTable(),
        &TTicketSendDetailJson::BasicTable(),
        &TTicketSendDetailJson::CardTable(),
        &TCardChangeJson::Table(),
        &TPosClientJson::Table(),
        &TSynchCheckDataJson::Table(),
        &TStorehouseJson::Table(),
        &TBranchJson::Table(),
        &TPrivilegeResourceJson::Table(),
        &TSystemRoleJson::Table(),
        &TAppUserJson::Table(),
        &TAppUserJson::FullTable(),
        &TAppUserJson::BriefTable(),
        &TBookResourceJson::Table(),
        &TManagementTemplateJson::Table(),
        &TManagementTemplateDetailJson::Table(),
        &TSystemBookJson::Table(),
        &TAccountBankJson::Table(),
        &TBranchRegionJson::Table(),
        &TBranchGroupJson::Table(),
        &TPosScreenJson::Table(),
        &TPrivilegeResourceNewJson::Table(),
        &TRolePrivilegeNewJson::Table(),
        &TBranchResourceJson::Table(),
        &TEmployeeJson::Table(),
        &TPosMachineJson::Table(),
        &TPosMachineJson::WriteTable(),
        &TPosMachineJson::InfoUpdateTable(),
        &TBranchMatrixJson::Table(),
        &TPosMachineDetailJson::Table(),
        &TUserProfileJson::Table(),
        &TPosPersistenceParamJson::Table(),
        &TInventoryJson::Table(),
        &TInventoryLnDetailJson::Table(),
        &TInventoryBatchDetailJson::Table(),
        &TInventoryMatrixJson::Table(),
        &TMarketActionJson::Table(),
        &TMarketActionDetailJson::Table(),
        &TBranchItemGradeJson::Table(),
        &TPointOrderJson::Table(),
        &TPointOrderDetailJson::Table(),
        &TSaleModeJson::Table(),
        &TSaleModeItemJson::Table(),
        &TSaleModeBranchJson::Table(),
        &TBranchItemJson::Table(),
        &TPosPaymentTypeJson::Table(),
        &TPosPointExchangeJson::Table(),
        &TCouponTypeTicketJson::Table(),
        &TRetailReportJson::Table(),
        &TSynchLogJson::Table(),
        &TOssObjectJson::Table(),
        &TTicketParamJson::Table(),
        &TPosPaymentTypeParamJson::Table(),
        &TPointExchangeJson::Table(),
        &TPosItemMatrixJson::Table(),
        &TItemBarJson::Table(),
        &TPosItemKitJson::Table(),
        &TPosItemGradeJson::Table(),
        &TPosItemJson::Table(),
        &TStoreMatrixJson::Table(),
        &TPackageItemDetailJson::Table(),
        &TPackageItemJson::Table(),
        &TPosItemPackageJson::Table(),
        &TBranchItemKitJson::Table(),
        &TItemLabelJson::Table(),
        &TItemLabelItemJson::Table(),
        &TItemLabelBranchItemJson::Table(),
        &TItemSpecJson::Table(),
        &TPolicyPromotionJson::Table(),
        &TPolicyPromotionDetailJson::Table(),
        &TPolicyPresentJson::Table(),
        &TPolicyPresentDetailJson::Table(),
        &TPolicyPromotionMoneyJson::Table(),
        &TPolicyPromotionMoneyDetailJson::Table(),
        &TPolicyPromotionQuantityJson::Table(),
        &TPolicyPromotionQuantityDetailJson::Table(),
        &TPolicyDiscountJson::Table(),
        &TPolicyDiscountDetailJson::Table(),
        &TPointPolicyJson::Table(),
        &TPointPolicyDetailJson::Table(),
        &TPolicyPackageJson::Table(),
        &TPolicyPackageDetailJson::Table(),
        &TPolicyTimeslotJson::Table(),
        &TPolicyTimeslotDetailJson::Table(),
        &TPolicyPresentBuyDetailJson::Table(),
        &TItemPolicyTemplateJson::Table(),
        &TItemPolicyTemplateDetailJson::Table(),
        &TDiscountCodeJson::Table(),
        &TDiscountCodeDetailJson::Table(),
        &TLimitPolicyBarcodeJson::Table(),
        &TVipLevelOfflineJson::Table(),
        &TVipPointRuleJson::Table(),
        &TSynchBasicJson::Table(),
        &TCardUserJson::Table(),
        &TCardUserJson::EntityTable(),
        &TCardBalanceJson::Table(),
        &TOriCardUserJson::Table(),
        &TCardUserRegisterJson::Table(),
        &TCustomerDTOJson::Table(),
        &TCustomerRegisterJson::Table(),
        &TCustomerPurchaseJson::Table(),
        &TCustomerLevelJson::Table(),
        &TCustomerLevelDetailJson::Table(),
        &TWecomCustomerDTOJson::Table(),
        // optional deposits and gift card types
        &TCouponDetailJson::Table(),
        &TLotteryDTOJson::Table(),
        &TOptionalDepositDTOJson::Table(),
        &TOptionalDepositApplyJson::Table(),
        &TGiftCardTypeJsonDTO::Table(),
        // the message board
        &TMessageAttachmentJson::Table(),
        &TMessageBoardDetailJson::Table(),
        &TMessageBoardJson::Table(),
        &TReceiveMessageBoardJson::Table(),
        // back-office documents
        &TAdjustmentOrderDetailJson::Table(),
        &TAdjustmentOrderJson::Table(),
        &TRequestOrderDetailJson::Table(),
        &TRequestOrderJson::Table(),
        &TPriceAdjustmentDetailJson::Table(),
        &TPriceAdjustmentJson::Table(),
        &TElementPriceAdjustmentDetailJson::Table(),
        &TElementPriceAdjustmentJson::Table(),
        &TOutOrderDetailJson::Table(),
        &TTransferOutOrderJson::Table(),
        &TInOrderDetailJson::Table(),
        &TTransferInOrderJson::Table(),
        &TAssembleSplitDetailJson::Table(),
        &TAssembleSplitJson::Table(),
        &TSupplierJson::Table(),
        &TReceiveOrderDetailJson::Table(),
        &TReceiveOrderJson::Table(),
        &TReturnOrderDetailJson::Table(),
        &TReturnOrderJson::Table(),
        &TWholesaleOrderDetailJson::Table(),
        &TWholesaleOrderJson::Table(),
        &TInnerOrderDetailJson::Table(),
        &TInnerOrderJson::Table(),
        &TProcessingInOrderDetailJson::Table(),
        &TProcessingInOrderJson::Table(),
        &TBranchItemRecoredJson::Table(),
        &TPricetagRequestDetailJson::Table(),
        &TPricetagRequestJson::Table(),
        &TStoreItemSupplierJson::Table(),
        &TDistributionCentreMatrixJson::Table(),
        &TRptItemSaleSummaryJson::Table(),
        &TOtherInoutJson::Table(),
        &TCustomerPointJson::Table(),
        &TCustomizePackageGroupDetailJson::Table(),
        &TCustomizePackageGroupJson::Table(),
        &TCustomizePackageJson::Table(),
    };
    return all;
}

} // namespace services::json
