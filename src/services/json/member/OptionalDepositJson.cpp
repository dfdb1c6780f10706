#include "services/json/member/OptionalDepositJson.h"

#include "model/itemdata.h"
#include "model/items.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

//! The items of a java list object ({"list": [...]}); none for anything else.
const TJsonValue *ListOf(const TJsonValue &object, const char *key)
{
    auto member = object.find(key);
    if (member == object.end() || !member->is_object())
        return nullptr;
    auto list = member->find("list");
    return list != member->end() && list->is_array() ? &*list : nullptr;
}

std::string ItemText(const TJsonValue &item)
{
    return item.is_string() ? item.get<std::string>() : item.dump();
}

std::int64_t ItemNumber(const TJsonValue &item)
{
    if (item.is_number_integer())
        return item.get<std::int64_t>();
    try {
        return std::stoll(ItemText(item));
    } catch (const std::exception &) {
        return 0;
    }
}

TJsonKeyRow Nested(std::string key, std::string property, TJsonForm form, const TJsonConverterDef &nested)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), form, TJsonWhen::HasElements);
    row.Nested = &nested;
    row.HintAlways = true;
    return row;
}

} // namespace

const TJsonConverterDef &TCouponDetailJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonConverterDef d = MakeDef("TCouponDetailJson",
                                      model::TCouponDetail::kClassInfo,
                                      model::TCouponDetailArray::kClassInfo,
                                      "com.tarvik.module.activity.dto.CouponDetailDTO",
                                      {
                                          Int("activityDetailId", "ActivityDetailId", TJsonWhen::AboveZero),
                                          Text("couponActionDetailId", "CouponActionDetailId"),
                                          Date("beginTime", "BeginTime"),
                                          Date("endTime", "EndTime"),
                                          Int("couponAmount", "CouponAmount"),
                                          Text("couponName", "CouponName"),
                                          Int("batchId", "BatchId", TJsonWhen::AboveZero),
                                          Int("couponConsumeAmount", "CouponConsumeAmount", TJsonWhen::AboveZero),
                                          Int("couponCountReceived", "CouponCountReceived", TJsonWhen::AboveZero),
                                          Int("couponFaildAmount", "CouponFaildAmount", TJsonWhen::AboveZero),
                                          Int("couponGetLimit", "CouponGetLimit", TJsonWhen::AboveZero),
                                          Int("couponSendAmount", "CouponSendAmount", TJsonWhen::AboveZero),
                                          Int("templateId", "TemplateId", TJsonWhen::AboveZero),
                                          Int("afterDayNum", "AfterDayNum"),
                                          Int("validityDayNum", "ValidityDayNum"),
                                          Int("validityType", "ValidityType"),
                                          Int("couponId", "CouponId"),
                                          ReadOnly(Bool("directCoupon", "DirectCoupon")),
                                      });
        // The validity type decides which of the dates and the day counts the server reads.
        d.AfterWrite = [](const TROComplexType &record, TJsonValue &object, bool) {
            const int type = As<model::TCouponDetail>(record).ValidityType;
            if (type != 1) {
                object.erase("beginTime");
                object.erase("endTime");
            }
            if (type != 2) {
                object.erase("afterDayNum");
                object.erase("validityDayNum");
            }
        };
        return d;
    }();
    return def;
}

const TJsonConverterDef &TLotteryDTOJson::Table()
{
    static const TJsonConverterDef def = MakeDef("TLotteryDTOJson",
                                                 model::TLotteryDTO::kClassInfo,
                                                 "com.tarvik.module.corvid.core.dto.other.LotteryDTO",
                                                 {Text("id", "Id"), Text("name", "Name")});
    return def;
}

const TJsonConverterDef &TOptionalDepositDTOJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TOptionalDepositDTOJson",
        model::TOptionalDepositDTO::kClassInfo,
        model::TOptionalDepositDTOArray::kClassInfo,
        "",
        {
            Text("customerActionId", "CustomerActionId"),
            Number("money", "Money"),
            Bool("enableGiftMoney", "EnableGiftMoney"),
            Bool("enableGiftGrowthValue", "EnableGiftGrowthValue"),
            Bool("enableGiftPoint", "EnableGiftPoint"),
            Text("customerActionName", "CustomerActionName"),
            Int("giftPoint", "GiftPoint"),
            Number("rightMoney", "RightMoney"),
            Int("depositGiftNum", "DepositGiftNum"),
            Bool("actionIncrease", "ActionIncrease"),
            Bool("onlyFirst", "OnlyFirst"),
            Int("couponReserve", "CouponReserve"),
            Int("repeat", "Repeat"),
            Date("dateTo", "DateTo"),
            Int("depositCouponNum", "DepositCouponNum"),
            Int("couponSend", "CouponSend"),
            Int("giftGrowthValue", "GiftGrowthValue"),
            Bool("depositGiftOptional", "DepositGiftOptional"),
            Number("giftMoney", "GiftMoney"),
            Int("proportion", "Proportion"),
            Bool("enableLottery", "EnableLottery"),
            Int("giftLottery", "GiftLottery"),
            Bool("enableLevel", "EnableLevel"),
            Text("giftLevelId", "GiftLevelId"),
            Text("giftCategoryId", "GiftCategoryId"),
            Computed("paymentTypes", {}, [](const TJsonValue &object, TROComplexType &record) {
                const TJsonValue *list = ListOf(object, "paymentTypes");
                if (!list)
                    return;
                std::string joined;
                for (const TJsonValue &item : *list)
                    joined += (joined.empty() ? "" : ",") + ItemText(item);
                As<model::TOptionalDepositDTO>(record).PaymentTypes = joined;
            }),
            Computed("couponDetails", {}, [](const TJsonValue &object, TROComplexType &record) {
                auto &offer = As<model::TOptionalDepositDTO>(record);
                auto member = object.find("couponDetails");
                if (member == object.end() || member->is_null())
                    return;
                auto coupons = TCouponDetailJson::FromJsonList(&*member);
                offer.HasCoupons = coupons && coupons->Count() > 0;
                offer.SetCouponDetails(std::move(coupons));
            }),
            Computed("lottery", {}, [](const TJsonValue &object, TROComplexType &record) {
                auto member = object.find("lottery");
                if (member != object.end())
                    As<model::TOptionalDepositDTO>(record).SetLottery(TLotteryDTOJson::FromJson(&*member));
            }),
        },
        TRowUse::ReadOnly);
    return def;
}

const TJsonConverterDef &TOptionalDepositApplyJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TOptionalDepositApplyJson",
        model::TOptionalDepositApply::kClassInfo,
        "com.tarvik.module.activity.dto.ApplyOptionalDepositDTO",
        {
            Int("cardUserNum", "CardUserNum"),
            Text("customerActionId", "CustomerActionId"),
            Text("customerId", "CustomerId"),
            Int("growthValue", "GrowthValue"),
            Number("money", "Money"),
            Number("presentMoney", "PresentMoney"),
            Text("originalRefBillNo", "OriginalRefBillNo"),
            Int("pointValue", "PointValue"),
            Text("refBillNo", "RefBillNo"),
            Text("storeId", "StoreId"),
            Text("giftLevelId", "GiftLevelId"),
            Text("giftCategoryId", "GiftCategoryId"),
            Nested("couponList", "CouponList", TJsonForm::List, TCouponDetailJson::Table()),
            Int("giftLottery", "GiftLottery", TJsonWhen::AboveZero),
            Computed(
                "lottery",
                [](const TROComplexType &record, TJsonValue &object, bool) {
                    const auto &apply = As<model::TOptionalDepositApply>(record);
                    if (apply.GiftLottery > 0 && apply.PeekLottery())
                        object["lottery"] = TLotteryDTOJson::ToJson(*apply.PeekLottery(), true);
                },
                [](const TJsonValue &object, TROComplexType &record) {
                    auto member = object.find("lottery");
                    if (member != object.end())
                        As<model::TOptionalDepositApply>(record).SetLottery(TLotteryDTOJson::FromJson(&*member));
                }),
        });
    return def;
}

TJsonValue TOptionalDepositApplyJson::ToQueryJson(int cardUserNum,
                                                  int cardType,
                                                  const std::string &customerId,
                                                  int storeId,
                                                  double money)
{
    TJsonValue object = TJsonValue::object();
    object["cardUserNum"] = cardUserNum;
    object["cardType"] = cardType;
    object["customerId"] = customerId;
    object["money"] = money;
    object["storeId"] = storeId;
    return object;
}

const TJsonConverterDef &TGiftCardTypeJsonDTO::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TGiftCardTypeJsonDTO",
        model::TGiftCardType::kClassInfo,
        model::TGiftCardTypeArray::kClassInfo,
        "",
        {
            Text("id", "CardTypeId"),
            Text("offlineItemScope", "ItemScope"),
            Computed("offlineCategoryCodes", {}, [](const TJsonValue &object, TROComplexType &record) {
                const TJsonValue *list = ListOf(object, "offlineCategoryCodes");
                if (!list)
                    return;
                auto &type = As<model::TGiftCardType>(record);
                for (const TJsonValue &item : *list)
                    type.GetPosItemCategories()->Add()->PosItemCategoryCode = ItemText(item);
            }),
            Computed("offlineItemNums", {}, [](const TJsonValue &object, TROComplexType &record) {
                if (const TJsonValue *list = ListOf(object, "offlineItemNums"))
                    for (const TJsonValue &item : *list)
                        As<model::TGiftCardType>(record).GetPosItems()->Add()->ItemNum =
                            static_cast<std::int32_t>(ItemNumber(item));
            }),
            Computed("offlineItemGradeNums", {}, [](const TJsonValue &object, TROComplexType &record) {
                if (const TJsonValue *list = ListOf(object, "offlineItemGradeNums"))
                    for (const TJsonValue &item : *list)
                        As<model::TGiftCardType>(record).GetPosItemGrades()->Add()->ItemGradeNum = ItemNumber(item);
            }),
        },
        TRowUse::ReadOnly);
    return def;
}

} // namespace services::json
