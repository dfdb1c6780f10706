#include "services/json/params/CouponParamJson.h"

#include "core/Codec.h"
#include "services/json/PolicyListJson.h"
#include "services/json/RowMakers.h"

#include <cmath>

namespace services::json {

using namespace rows;
using model::TTicketParam;

std::unique_ptr<model::TAppliedBranch> TAppliedBranchJson::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    auto branch = std::make_unique<model::TAppliedBranch>();
    branch->AppliedBranchNum = ReadInt(Member(object, "branchNum"));
    branch->AppliedBranchName = ReadText(Member(object, "branchName"));
    return branch;
}

std::unique_ptr<model::TAppliedBranchArray> TAppliedBranchJson::FromJsonList(const TJsonValue *object)
{
    auto branches = std::make_unique<model::TAppliedBranchArray>();
    if (const TJsonValue *items = ListItems(object))
        for (const TJsonValue &item : *items)
            if (auto branch = FromJson(&item))
                branches->Add(std::move(branch));
    return branches;
}

std::unique_ptr<model::TObjectMapArray> TPlatformJson::FromJson(const TJsonValue *object)
{
    auto entries = std::make_unique<model::TObjectMapArray>();
    const TJsonValue *map = Member(object, "map");
    for (const char *code : {"DY", "KB", "MT", "ZFB", "KS"}) {
        std::string text = ReadText(Member(map, code));
        if (text.empty())
            continue;
        model::TObjectMap *entry = entries->Add();
        entry->Key = code;
        entry->Value = std::move(text);
    }
    return entries;
}

namespace {

using TTicketMember = std::unique_ptr<model::TROComplexType>;

//! The entries of a code list: the plain text a,b and the java list of a and b alike, split
//! at commas and blanks, empty entries left out.
std::vector<std::string> ListEntries(const TJsonValue *value)
{
    std::vector<std::string> entries;
    const std::string text = ReadText(value);
    if (text.empty())
        return entries;
    std::string current;
    for (char c : core::UnwrapJavaList(text)) {
        if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
            if (!current.empty())
                entries.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        entries.push_back(std::move(current));
    return entries;
}

//! The leading decimal digits of the entry; 0 when there are none or they do not fit.
std::int32_t LeadingDigits(const std::string &entry)
{
    std::int64_t value = 0;
    for (char c : entry) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<std::int32_t>(value);
}

//! One category per item of the member's "list", its code the item's text.
std::unique_ptr<model::TPosItemCategoryArray> CategoriesOfList(const TJsonValue *value)
{
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    if (const TJsonValue *items = ListItems(value))
        for (const TJsonValue &item : *items)
            categories->Add()->PosItemCategoryCode = ReadText(&item);
    return categories;
}

//! A read row run when the member is present (exists and is not null).
TJsonKeyRow WhenPresent(std::string key,
                        std::function<void(const TJsonValue &member, TTicketParam &ticket)> read)
{
    return Computed(key, {},
                    [key, read = std::move(read)](const TJsonValue &object, TROComplexType &record) {
                        const TJsonValue *member = Member(&object, key);
                        if (!IsNil(member))
                            read(*member, As<TTicketParam>(record));
                    });
}

TJsonKeyRow CategoryListRow(std::string key,
                            std::unique_ptr<model::TPosItemCategoryArray> (TTicketParam::*set)(
                                std::unique_ptr<model::TPosItemCategoryArray>))
{
    return WhenPresent(std::move(key), [set](const TJsonValue &member, TTicketParam &ticket) {
        (void)(ticket.*set)(CategoriesOfList(&member));
    });
}

TJsonKeyRow PlatformRow(std::string key,
                        std::unique_ptr<model::TObjectMapArray> (TTicketParam::*set)(
                            std::unique_ptr<model::TObjectMapArray>))
{
    return WhenPresent(std::move(key), [set](const TJsonValue &member, TTicketParam &ticket) {
        (void)(ticket.*set)(TPlatformJson::FromJson(&member));
    });
}

// The manual-change flags: plain booleans, except for the threshold coupon, where each is
// true unless its member says otherwise.
void ReadManualChangeFlags(const TJsonValue &object, TROComplexType &record)
{
    auto &ticket = As<TTicketParam>(record);
    const TJsonValue *minMoney = Member(&object, "manualChangedIncludeMinMoney");
    const TJsonValue *item = Member(&object, "enableManualChangedDiscount");
    if (TrimText(ticket.TicketCategory) != "指定门槛券") {
        ticket.ManualChangedIncludeMinMoney = ReadBool(minMoney);
        ticket.ManualChangedIncludeItem = ReadBool(item);
        return;
    }
    ticket.ManualChangedIncludeMinMoney = ReadText(minMoney).empty() ? true : ReadBool(minMoney);
    ticket.ManualChangedIncludeItem = ReadText(item).empty() ? true : ReadBool(item);
}

void ApplyCategoryRules(const TJsonValue &, TROComplexType &record)
{
    auto &ticket = As<TTicketParam>(record);
    ticket.TicketAmount = 1;
    ticket.TicketName = TrimText(ticket.TicketName);
    ticket.TicketCode = TrimText(ticket.TicketCode);
    ticket.TicketCategory = TrimText(ticket.TicketCategory);
    if (ticket.TicketCategory == "消费折扣券") {
        // The form keeps the rate in the limit's key and the limit in the rate's.
        const double limit = ticket.TicketDiscountRate;
        ticket.TicketDiscountRate = ticket.TicketLimitMoney;
        ticket.TicketLimitMoney = std::fabs(limit) <= 0.001 ? 0 : limit;
    } else if (ticket.TicketCategory == "购物抵用券") {
        ticket.TicketDailyLimit = ticket.TicketCouponDailyLimit;
    }
}

} // namespace

const TJsonConverterDef &TTicketParamJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef(
            "TTicketParamJson",
            TTicketParam::kClassInfo,
            model::TTicketParamArray::kClassInfo,
            "",
            {
                Text("ticketName", "TicketName"),
                Text("ticketCode", "TicketCode"),
                Number("ticketValue", "TicketValue"),
                Bool("actived", "Actived"),
                Int("ticketLimitAmount", "TicketLimitAmount"),
                Number("ticketLimitMoney", "TicketLimitMoney"),
                Number("ticketDiscountLimitMoney", "TicketDiscountRate"),
                Int("ticketDailyLimit", "TicketDailyLimit"),
                Int("dailyConsumeLimit", "TicketCouponDailyLimit"),
                Number("ticketPointValue", "TicketPointValue"),
                Int("ticketDefaultValidDay", "TicketDefaultValidDay"),
                Text("ticketCategory", "TicketCategory"),
                Text("ticketMemo", "TicketMemo"),
                Bool("ticketUsedSelf", "TicketUsedSelf"),
                Bool("exceptPromotionItems", "TicketExceptPolicy"),
                Bool("moneyExceptPromotionItems", "MoneyExceptPromotionItems"),
                Bool("noEntryByHand", "NoEntryByHand"),
                Text("paymentTypes", "PaymentTypes"),
                Bool("allItem", "AllItem"),
                Int64("couponActionDetailId", "CouponActionDetailId"),
                Bool("delete", "TicketDelete"),
                Text("ticketSource", "TicketSource"),
                Bool("online", "OnlineTicket"),
                Bool("doorsillAllItem", "DoorsillAllItem"),
                Number("deductAmount", "TicketItemOffsetAmount"),
                Bool("policyPromotionQuantityCannotDiscount", "TicketExceptPolicyPromotionQuantity"),
                Bool("policyPromotionMoneyCannotDiscount", "TicketExceptPolicyPromotionMoney"),
                Bool("policyDiscountCannotDiscount", "TicketExceptPolicyDiscount"),
                Bool("policyPresentCannotDiscount", "TicketExceptPolicyPresent"),
                Bool("cannotUseWithCardDiscount", "TicketExceptMemberPrice"),
                Int("ticketStartValidDays", "TicketDefaultStartValidDay"),
                Bool("enableCardFoldUp", "EnableCardFoldUp"),
                Number("ticketSalePrice", "TicketItemPrice"),
                Bool("randomValueFlag", "RandomValueFlag"),
                Number("itemCouponDiscount", "ItemCouponDiscount"),
                Number("randomMiniValue", "RandomMiniValue"),
                Bool("ticketLimitAmountLoop", "TicketLimitAmountLoop"),
                Computed("enableManualChangedDiscount", {}, ReadManualChangeFlags),
                WhenPresent("offlineExceptionBranchIds",
                            [](const TJsonValue &member, TTicketParam &ticket) {
                                (void)ticket.SetOfflineExceptionBranchIds(
                                    TAppliedBranchJson::FromJsonNumberList(&member));
                            }),
                Computed("categoryCodes", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             const auto entries = ListEntries(Member(&object, "categoryCodes"));
                             if (entries.empty())
                                 return;
                             auto *categories = As<TTicketParam>(record).GetPosItemCategories();
                             for (const std::string &code : entries)
                                 categories->Add()->PosItemCategoryCode = code;
                         }),
                CategoryListRow("exceptCategoryCodes", &TTicketParam::SetExceptPosItemCategories),
                Computed("itemNums", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             const auto entries = ListEntries(Member(&object, "itemNums"));
                             if (entries.empty())
                                 return;
                             auto *items = As<TTicketParam>(record).GetPosItems();
                             for (const std::string &entry : entries)
                                 if (const std::int32_t number = LeadingDigits(entry); number != 0)
                                     items->Add()->ItemNum = number;
                         }),
                Computed("itemGradeNums", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             const std::string text = ReadText(Member(&object, "itemGradeNums"));
                             if (!text.empty())
                                 As<TTicketParam>(record).PosItemGradeNums = core::UnwrapJavaList(text);
                         }),
                WhenPresent("branchs",
                            [](const TJsonValue &member, TTicketParam &ticket) {
                                (void)ticket.SetAppliedBranchArray(TAppliedBranchJson::FromJsonList(&member));
                            }),
                WhenPresent("branchNums",
                            [](const TJsonValue &member, TTicketParam &ticket) {
                                (void)ticket.SetAppliedBranchArray(
                                    TAppliedBranchJson::FromJsonNumberList(&member));
                            }),
                PlatformRow("platformValueTypes", &TTicketParam::SetThirdValueCouponList),
                PlatformRow("platformSalePriceTypes", &TTicketParam::SetThirdSaleCouponList),
                PlatformRow("platformInfos", &TTicketParam::SetThirdCouponList),
                CategoryListRow("doorsillCategoryCodes", &TTicketParam::SetDoorsillCategoryCodes),
                CategoryListRow("doorsillExceptCategoryCodes",
                                &TTicketParam::SetDoorsillExceptCategoryCodes),
                WhenPresent("doorsillItemNums",
                            [](const TJsonValue &member, TTicketParam &ticket) {
                                auto items = std::make_unique<model::TAppliedItemArray>();
                                if (const TJsonValue *list = ListItems(&member))
                                    for (const TJsonValue &item : *list)
                                        items->Add()->ItemNum = ReadInt(&item);
                                (void)ticket.SetDoorsillItemNums(std::move(items));
                            }),
                WhenPresent("doorsillItemGradeNums",
                            [](const TJsonValue &member, TTicketParam &ticket) {
                                ticket.DoorsillItemGradeNums = core::UnwrapJavaList(ReadText(&member));
                            }),
            },
            TRowUse::ReadOnly);
        d.AfterRead = ApplyCategoryRules;
        return d;
    }();
    return def;
}

const TJsonConverterDef &TPosPaymentTypeParamJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TPosPaymentTypeParamJson",
                                      model::TPosPaymentTypeParam::kClassInfo,
                                      model::TPosPaymentTypeParamArray::kClassInfo,
                                      "",
                                      {
                                          Text("paymentTypeCode", "PaymentTypeCode"),
                                          Text("paymentTypeName", "PaymentTypeName"),
                                          Text("paymentTypeMemo", "PaymentTypeMemo"),
                                          Bool("paymentTypePos", "POSPaymentType"),
                                          Int("paymentTypeSequence", "PaymentTypeSequence"),
                                          Bool("paymentNeedCheck", "PaymentNeedCheck"),
                                          Bool("POSOrderPaymentType", "POSOrderPaymentType"),
                                          Bool("POSCardPaymentType", "POSCardPaymentType"),
                                          Bool("posPaymentEqualSource", "POSPaymentEqualSource"),
                                          Bool("enableEjectCashBox", "EnableEjectCashBox"),
                                          Bool("automaticDeduct", "AutomaticDeduct"),
                                      },
                                      TRowUse::ReadOnly);
        d.AfterRead = [](const TJsonValue &object, TROComplexType &record) {
            auto &param = As<model::TPosPaymentTypeParam>(record);
            auto present = [&object](const char *key) { return !IsNil(Member(&object, key)); };
            (void)param.SetAppliedBranchs(std::make_unique<model::TAppliedBranchArray>());
            param.EnableOpenCashDraw = present("enableEjectCashBox");
            param.EnableSortSequence = present("paymentTypeSequence");
            if (!param.EnableSortSequence)
                param.PaymentTypeSequence = 999;
            if (present("posPaymentPosScenes"))
                param.SupportPosTypes =
                    TStringListJson::FromJsonText(ReadText(Member(&object, "posPaymentPosScenes")));
            param.AllowOtherExpenses =
                present("allowOtherExpenses") ? ReadBool(Member(&object, "allowOtherExpenses")) : true;
            (void)param.SetExcludeBranchs(std::make_unique<model::TAppliedBranchArray>());
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &TPointExchangeJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TPointExchangeJson",
                                      model::TPointExchange::kClassInfo,
                                      model::TPointExchangeArray::kClassInfo,
                                      "",
                                      {
                                          Text("pointConvertNum", "GoodsNum"),
                                          Text("pointConvertName", "GoodsName"),
                                          Number("pointConvertValue", "GoodsPoint"),
                                          Int("pointConvertItemNum", "ItemNum"),
                                          Int("pointConvertItemGradeNum", "ItemGradeNum"),
                                          Bool("nameIsItemName", "NameIsItemName"),
                                          Text("pointConvertItemName", "ItemName"),
                                      },
                                      TRowUse::ReadOnly);
        d.AfterRead = [](const TJsonValue &, TROComplexType &record) {
            (void)As<model::TPointExchange>(record).SetAppliedBranchArray(
                std::make_unique<model::TAppliedBranchArray>());
        };
        return d;
    }();
    return def;
}

} // namespace services::json
