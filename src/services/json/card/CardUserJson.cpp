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
constexpr unsigned kPlain = 1;  // the transfer object, written and read
constexpr unsigned kEntity = 2; // the card entity, written only

std::vector<TFormRow> CardUserRows()
{
    constexpr unsigned kBoth = kPlain | kEntity;
    std::vector<TFormRow> rows;
    for (TJsonKeyRow &row : HolderRows())
        rows.push_back({kBoth, std::move(row)});
    const std::vector<TFormRow> middle = {
        {kBoth, NotZeroDate("cardUserDate", "CardUserDate")},
        {kBoth, NotZeroDate("cardUserDeadline", "CardUserDeadline")},
        {kBoth, Trimmed("cardUserPassword", "CardUserPassword")},
        {kBoth, Int("cardUserCardType", "CardUserCardType")},
        {kBoth, Trimmed("cardUserStorage", "CardUserStorage")},
        {kBoth, Trimmed("cardUserMemo", "CardUserMemo")},
        {kBoth, Trimmed("cardUserTips", "CardUserTips")},
        {kBoth, Trimmed("cardUserFirm", "CardUserFirm")},
        {kBoth, Trimmed("cardUserPhysicalNum", "CardUserPhysicalNum")},
        {kBoth, Trimmed("cardUserPrintedNum", "CardUserPrintedNum")},
        {kPlain, StateObject("state", "CardUserState", kPlainState)},
        {kEntity, StateObject("state", "CardUserState", kEntityState)},
        {kBoth, Int("cardUserEnrollShop", "CardUserEnrollShop")},
        {kBoth, NotZeroDate("cardUserInitTime", "CardUserInitTime")},
        {kBoth, Int("cardUserDepositCount", "CardUserDepositCount")},
        {kBoth, Int("cardUserConsumeCount", "CardUserConsumeCount")},
        {kBoth, Int("cardUserInvoiceCount", "CardUserInvoiceCount")},
        {kBoth, Int("cardUserBalanceCount", "CardUserBalanceCount")},
        {kBoth, Money("cardUserTotalCash", "CardUserTotalCash")},
        {kBoth, ReadOnly(Money("cardPreDepositMoney", "CardPreDepositMoney"))},
        {kBoth, Money("cardUserTotalInvoice", "CardUserTotalInvoice")},
        {kBoth, Trimmed("cardUserRefNum", "CardUserRefNum")},
        {kBoth, Trimmed("cardUserRefType", "CardUserRefType")},
        {kBoth, Bool("cardUserLocked", "CardUserLocked")},
        {kBoth, Trimmed("cardUserOperator", "CardUserOperator")},
        {kBoth, Bool("cardUserFlag", "CardUserFlag")},
        {kBoth, NotZeroDate("cardUserLastEditTime", "CardUserLastEditTime")},
        {kBoth, Trimmed("cardUserUuid", "CardUserUuid")},
        {kBoth, Trimmed("cardUserRevoker", "CardUserRevoker")},
        {kBoth, NotZeroDate("cardUserRevokeTime", "CardUserRevokeTime")},
        {kBoth, Int("cardUserRevokeShop", "CardUserRevokeShop")},
        {kBoth, Bool("cardUserExceptionFlag", "CardUserExceptionFlag")},
        {kBoth, Trimmed("cardUserOpenId", "CardUserOpenId")},
        {kBoth, Trimmed("cardUserExceptionMemo", "CardUserExceptionMemo")},
        {kBoth, Bool("cardUserChangeEnabled", "CardUserChangeEnabled")},
        // The reader's tail, in its own order.
        {kBoth, ReadOnly(Text("cardUserCardTypeName", "CardUserCardTypeName"))},
        {kBoth, ReadOnly(Text("customerId", "CustomerId"))},
        {kBoth, ReadOnly(Int("defaultCard", "DefaultCard"))},
    };
    rows.insert(rows.end(), middle.begin(), middle.end());
    TJsonKeyRow balance = Row("cardBalance", "CardBalance", TJsonForm::Record, TJsonWhen::Always);
    balance.Nested = &TCardBalanceJson::Table();
    rows.push_back({kPlain, ReadOnly(balance)});
    rows.push_back({kBoth, ReadOnly(Trimmed("cardUserAlipayNo", "CardUserAlipayNo"))});

    // The writers' tail: the Alipay number before the balance, the member id after the shift.
    rows.push_back({kBoth, WriteOnly(Trimmed("cardUserAlipayNo", "CardUserAlipayNo"))});
    rows.push_back({kPlain,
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
        rows.push_back({kBoth, WriteOnly(row)});
    return rows;
}

TJsonConverterDef CardUserDef(const char *name, const char *javaClass, unsigned form)
{
    return MakeDef(name,
                   model::TCardUser::kClassInfo,
                   model::TCardUserArray::kClassInfo,
                   javaClass,
                   SelectRows(CardUserRows(), form, form == kPlain ? kPlain : 0));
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
    static const TJsonConverterDef def =
        CardUserDef("TCardUserJson", "com.tarvik.module.base.export.dto.CardUserDTO", kPlain);
    return def;
}

const TJsonConverterDef &TCardUserJson::EntityTable()
{
    static const TJsonConverterDef def =
        CardUserDef("TCardUserJson.Entity", "com.tarvik.module.card.entity.CardUser", kEntity);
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
