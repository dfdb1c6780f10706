#include "services/json/card/CardUserJson.h"

#include "services/json/FormRows.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

constexpr const char *kPlainState = "com.tarvik.module.origin.export.State";
constexpr const char *kEntityState = "com.tarvik.module.corvid.common.dto.helper.State";

TJsonKeyRow StateObject(std::string key, std::string property, const char *stateClass)
{
    TJsonKeyRow row = Row(std::move(key), std::move(property), TJsonForm::StateObject,
                          TJsonWhen::Always);
    row.ObjectClass = stateClass;
    return row;
}

TJsonKeyRow NotZeroDate(std::string key, std::string property)
{
    return Date(std::move(key), std::move(property), TJsonWhen::NotZero);
}

//! The card holder's number and person, first in the card user and the previous card alike.
std::vector<TJsonKeyRow> HolderRows()
{
    return {
        Int("cardUserNum", "CardUserNum"),
        Trimmed("systemBookCode", "SystemBookCode"),
        Trimmed("cardUserCustName", "CardUserCustName"),
        NotZeroDate("cardUserBirth", "CardUserBirth"),
        Trimmed("cardUserCustSex", "CardUserCustSex"),
        Trimmed("cardUserIdCardType", "CardUserIdCardType"),
        Trimmed("cardUserIdCardNum", "CardUserIdCardNum"),
        Trimmed("cardUserPhone", "CardUserPhone"),
        Trimmed("cardUserAddress", "CardUserAddress"),
        Trimmed("cardUserEmail", "CardUserEmail"),
    };
}

// The forms of the card user's rows.
constexpr unsigned kCardUserPlain = 1;  // the transfer object, written and read
constexpr unsigned kCardUserEntity = 2; // the card entity, written only

std::vector<TFormRow> CardUserRows()
{
    constexpr unsigned kCardUserBoth = kCardUserPlain | kCardUserEntity;
    std::vector<TFormRow> rows;
    for (TJsonKeyRow &row : HolderRows())
        rows.push_back({kCardUserBoth, std::move(row)});
    const std::vector<TFormRow> middle = {
        {kCardUserBoth, NotZeroDate("cardUserDate", "CardUserDate")},
        {kCardUserBoth, NotZeroDate("cardUserDeadline", "CardUserDeadline")},
        {kCardUserBoth, Trimmed("cardUserPassword", "CardUserPassword")},
        {kCardUserBoth, Int("cardUserCardType", "CardUserCardType")},
        {kCardUserBoth, Trimmed("cardUserStorage", "CardUserStorage")},
        {kCardUserBoth, Trimmed("cardUserMemo", "CardUserMemo")},
        {kCardUserBoth, Trimmed("cardUserTips", "CardUserTips")},
        {kCardUserBoth, Trimmed("cardUserFirm", "CardUserFirm")},
        {kCardUserBoth, Trimmed("cardUserPhysicalNum", "CardUserPhysicalNum")},
        {kCardUserBoth, Trimmed("cardUserPrintedNum", "CardUserPrintedNum")},
        {kCardUserPlain, StateObject("state", "CardUserState", kPlainState)},
        {kCardUserEntity, StateObject("state", "CardUserState", kEntityState)},
        {kCardUserBoth, Int("cardUserEnrollShop", "CardUserEnrollShop")},
        {kCardUserBoth, NotZeroDate("cardUserInitTime", "CardUserInitTime")},
        {kCardUserBoth, Int("cardUserDepositCount", "CardUserDepositCount")},
        {kCardUserBoth, Int("cardUserConsumeCount", "CardUserConsumeCount")},
        {kCardUserBoth, Int("cardUserInvoiceCount", "CardUserInvoiceCount")},
        {kCardUserBoth, Int("cardUserBalanceCount", "CardUserBalanceCount")},
        {kCardUserBoth, Money("cardUserTotalCash", "CardUserTotalCash")},
        {kCardUserBoth, ReadOnly(Money("cardPreDepositMoney", "CardPreDepositMoney"))},
        {kCardUserBoth, Money("cardUserTotalInvoice", "CardUserTotalInvoice")},
        {kCardUserBoth, Trimmed("cardUserRefNum", "CardUserRefNum")},
        {kCardUserBoth, Trimmed("cardUserRefType", "CardUserRefType")},
        {kCardUserBoth, Bool("cardUserLocked", "CardUserLocked")},
        {kCardUserBoth, Trimmed("cardUserOperator", "CardUserOperator")},
        {kCardUserBoth, Bool("cardUserFlag", "CardUserFlag")},
        {kCardUserBoth, NotZeroDate("cardUserLastEditTime", "CardUserLastEditTime")},
        {kCardUserBoth, Trimmed("cardUserUuid", "CardUserUuid")},
        {kCardUserBoth, Trimmed("cardUserRevoker", "CardUserRevoker")},
        {kCardUserBoth, NotZeroDate("cardUserRevokeTime", "CardUserRevokeTime")},
        {kCardUserBoth, Int("cardUserRevokeShop", "CardUserRevokeShop")},
        {kCardUserBoth, Bool("cardUserExceptionFlag", "CardUserExceptionFlag")},
        {kCardUserBoth, Trimmed("cardUserOpenId", "CardUserOpenId")},
        {kCardUserBoth, Trimmed("cardUserExceptionMemo", "CardUserExceptionMemo")},
        {kCardUserBoth, Bool("cardUserChangeEnabled", "CardUserChangeEnabled")},
        // The reader's tail, in its own order.
        {kCardUserBoth, ReadOnly(Text("cardUserCardTypeName", "CardUserCardTypeName"))},
        {kCardUserBoth, ReadOnly(Text("customerId", "CustomerId"))},
        {kCardUserBoth, ReadOnly(Int("defaultCard", "DefaultCard"))},
    };
    rows.insert(rows.end(), middle.begin(), middle.end());
    TJsonKeyRow balance = Row("cardBalance", "CardBalance", TJsonForm::Record, TJsonWhen::Always);
    balance.Nested = &TCardBalanceJson::Table();
    rows.push_back({kCardUserPlain, ReadOnly(balance)});
    rows.push_back({kCardUserBoth, ReadOnly(Trimmed("cardUserAlipayNo", "CardUserAlipayNo"))});

    // The writers' tail: the Alipay number before the balance, the member id after the shift.
    rows.push_back({kCardUserBoth, WriteOnly(Trimmed("cardUserAlipayNo", "CardUserAlipayNo"))});
    rows.push_back({kCardUserPlain,
                    Computed("cardBalance", [](const TROComplexType &record, TJsonValue &object, bool) {
                        const model::TCardBalance *held = As<model::TCardUser>(record).PeekCardBalance();
                        const model::TCardBalance empty;
                        object["cardBalance"] = TCardBalanceJson::ToJson(held ? *held : empty, true);
                    })});
    const std::vector<TJsonKeyRow> tail = {
        Money("cardUserTempPoint", "CardUserTempPoint"),
        Computed("oriCardUser",
                 [](const TROComplexType &record, TJsonValue &object, bool) {
                     const model::TOriCardUser *previous =
                         As<model::TCardUser>(record).PeekOriCardUser();
                     if (previous && previous->CardUserNum != 0)
                         object["oriCardUser"] = TOriCardUserJson::ToJson(*previous, true);
                 }),
        Text("revokeShiftBizday", "RevokeShiftBizday"),
        Int("revokeShiftNum", "RevokeShiftNum"),
        Money("revokeBalance", "RevokeBalance"),
        Text("shiftTableBizday", "ShiftTableBizday"),
        Int("shiftTableNum", "ShiftTableNum"),
        Text("customerId", "CustomerId"),
        Text("revokeReason", "RevokeReason"),
    };
    for (const TJsonKeyRow &row : tail)
        rows.push_back({kCardUserBoth, WriteOnly(row)});
    return rows;
}

TJsonConverterDef CardUserDef(const char *name, const char *javaClass, unsigned form)
{
    return MakeDef(name,
                   model::TCardUser::kClassInfo,
                   model::TCardUserArray::kClassInfo,
                   javaClass,
                   SelectRows(CardUserRows(), form, form == kCardUserPlain ? kCardUserPlain : 0));
}

} // namespace

const TJsonConverterDef &TCardBalanceJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCardBalanceJson",
        model::TCardBalance::kClassInfo,
        model::TCardBalanceArray::kClassInfo,
        "com.tarvik.module.base.export.dto.CardBalanceDTO",
        {
            Int("cardUserNum", "CardUserNum"),
            Money("cardBalanceTotalDeposit", "CardBalanceTotalDeposit"),
            Money("cardBalanceTotalConsume", "CardBalanceTotalConsume"),
            Money("cardBalanceMoney", "CardBalanceMoney"),
            Money("cardChangeMoney", "CardChangeMoney"),
            ReadOnly(Money("cardBalancePresentMoney", "CardBalancePresentMoney")),
        });
    return def;
}

const TJsonConverterDef &TOriCardUserJson::Table()
{
    static const TJsonConverterDef def = [] {
        std::vector<TJsonKeyRow> rows = HolderRows();
        const std::vector<TJsonKeyRow> rest = {
            NotZeroDate("cardUserDeadline", "CardUserDeadline"),
            Trimmed("cardUserStorage", "CardUserStorage"),
            Trimmed("cardUserMemo", "CardUserMemo"),
            Trimmed("cardUserTips", "CardUserTips"),
            Trimmed("cardUserFirm", "CardUserFirm"),
            Trimmed("cardUserPrintedNum", "CardUserPrintedNum"),
            StateObject("state", "CardUserState", kPlainState),
            Trimmed("cardUserOperator", "CardUserOperator"),
            Money("cardBalanceMoney", "CardBalanceMoney"),
            Money("cardBalancePoint", "CardBalancePoint"),
            ReadOnly(Money("cardBalancePresentMoney", "CardBalancePresentMoney")),
            Trimmed("cardUserNewPrintedNum", "CardUserNewPrintedNum"),
            Int("cardUserNewNum", "CardUserNewNum"),
            NotZeroDate("cardUserOperateTime", "CardUserOperateTime"),
            Int("cardUserOperateBranch", "CardUserOperateBranch"),
            Trimmed("cardUserOperateBizday", "CardUserOperateBizday"),
            Int("cardUserOperateShift", "CardUserOperateShift"),
        };
        rows.insert(rows.end(), rest.begin(), rest.end());
        return MakeDef("TOriCardUserJson",
                       model::TOriCardUser::kClassInfo,
                       model::TOriCardUserArray::kClassInfo,
                       "com.tarvik.module.base.export.dto.OriCardUserDTO",
                       std::move(rows));
    }();
    return def;
}

const TJsonConverterDef &TCardUserRegisterJson::Table()
{
    static const TJsonConverterDef def = MakeDef(
        "TCardUserRegisterJson",
        model::TCardUserRegister::kClassInfo,
        model::TCardUserRegisterArray::kClassInfo,
        "com.tarvik.module.pos.export.dto.CardUserRegisterDTO",
        {
            Trimmed("cardUserRegisterFid", "CardUserRegisterFid"),
            Trimmed("systemBookCode", "SystemBookCode"),
            Int("branchNum", "BranchNum"),
            Int("cardUserRegisterCustNum", "CardUserRegisterCustNum"),
            Trimmed("cardUserRegisterContent", "CardUserRegisterContent"),
            NotZeroDate("cardUserRegisterDate", "CardUserRegisterDate"),
            Bool("cardUserRegisterSyncFlag", "CardUserRegisterSyncFlag"),
            Trimmed("shiftTableBizday", "ShiftTableBizday"),
            Int("shiftTableNum", "ShiftTableNum"),
            Trimmed("cardUserRegisterType", "CardUserRegisterType"),
            Trimmed("cardUserRegisterMemo", "CardUserRegisterMemo"),
            Trimmed("cardUserRegisterOperator", "CardUserRegisterOperator"),
            Trimmed("cardUserRegisterSeller", "CardUserRegisterSeller"),
        });
    return def;
}

const TJsonConverterDef &TCardUserJson::Table()
{
    static const TJsonConverterDef def = CardUserDef(
        "TCardUserJson", "com.tarvik.module.base.export.dto.CardUserDTO", kCardUserPlain);
    return def;
}

const TJsonConverterDef &TCardUserJson::EntityTable()
{
    static const TJsonConverterDef def = CardUserDef(
        "TCardUserJson.Entity", "com.tarvik.module.card.entity.CardUser", kCardUserEntity);
    return def;
}

TJsonValue TCardUserJson::ToEntityJson(const model::TCardUser &card, bool withJavaClass)
{
    return json::ToJson(EntityTable(), card, withJavaClass);
}

TJsonValue TCardUserJson::ToEntityJsonList(const model::TCardUserArray &cards, bool withJavaClass)
{
    TJsonValue items = TJsonValue::array();
    for (int i = 0; i < cards.Count(); ++i) {
        if (const model::TCardUser *card = cards.GetItems(i))
            items.push_back(ToEntityJson(*card, withJavaClass));
    }
    return ListObject(std::move(items));
}

TJsonValue TCardUserJson::ToDeliverCardJson(const model::TCardUserRegister &registerRecord,
                                            const model::TCardUser &card,
                                            bool initAndDeliver)
{
    TJsonValue object = TJsonValue::object();
    object["cardUserRegister"] = TCardUserRegisterJson::ToJson(registerRecord, true);
    object["cardUser"] = ToEntityJson(card, true);
    object["initAndDeliver"] = initAndDeliver;
    object["javaClass"] = "com.tarvik.module.card.dto.DeliverCardDTO";
    return object;
}

} // namespace services::json
