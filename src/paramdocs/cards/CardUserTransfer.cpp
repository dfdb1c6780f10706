#include "paramdocs/cards/CardUserTransfer.h"

#include "model/state.h"
#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

namespace {

constexpr const char *kCardUser = "CARD_USER";
constexpr const char *kCardBalance = "CARD_BALANCE";
constexpr const char *kStateCode = "CARD_USER_STATE_CODE";
constexpr const char *kStateName = "CARD_USER_STATE_NAME";

// every value of the dump is trimmed before it is converted
constexpr unsigned kT = kTrimValue;

} // namespace

const TFieldMap &TCardUserHelper::Fields()
{
    using K = TFieldKind;
    static const TFieldMap map(kCardUser, model::TCardUser::kClassInfo, {
        {"CARD_USER_NUM", "CardUserNum", K::Integer, kT},
        {"SYSTEM_BOOK_CODE", "SystemBookCode", K::String},
        {"CARD_USER_CUST_NAME", "CardUserCustName", K::String},
        {"CARD_USER_BIRTH", "CardUserBirth", K::DateTime, kT},
        {"CARD_USER_CUST_SEX", "CardUserCustSex", K::String},
        {"CARD_USER_ID_CARD_TYPE", "CardUserIdCardType", K::String},
        {"CARD_USER_ID_CARD_NUM", "CardUserIdCardNum", K::String},
        {"CARD_USER_PHONE", "CardUserPhone", K::String},
        {"CARD_USER_ADDRESS", "CardUserAddress", K::String},
        {"CARD_USER_EMAIL", "CardUserEmail", K::String},
        {"CARD_USER_DATE", "CardUserDate", K::DateTime, kT},
        {"CARD_USER_DEADLINE", "CardUserDeadline", K::DateTime, kT},
        {"CARD_USER_PASSWORD", "CardUserPassword", K::String},
        {"CARD_USER_CARD_TYPE", "CardUserCardType", K::Integer, kT},
        {"CARD_USER_STORAGE", "CardUserStorage", K::String},
        {"CARD_USER_MEMO", "CardUserMemo", K::String},
        {"CARD_USER_TIPS", "CardUserTips", K::String},
        {"CARD_USER_FIRM", "CardUserFirm", K::String},
        {"CARD_USER_PHYSICAL_NUM", "CardUserPhysicalNum", K::String},
        {"CARD_USER_PRINTED_NUM", "CardUserPrintedNum", K::String},
        {"CARD_USER_ENROLL_SHOP", "CardUserEnrollShop", K::Integer, kT},
        {"CARD_USER_INIT_TIME", "CardUserInitTime", K::DateTime, kT},
        {"CARD_USER_DEPOSIT_COUNT", "CardUserDepositCount", K::Integer, kT},
        {"CARD_USER_CONSUME_COUNT", "CardUserConsumeCount", K::Integer, kT},
        {"CARD_USER_INVOICE_COUNT", "CardUserInvoiceCount", K::Integer, kT},
        {"CARD_USER_BALANCE_COUNT", "CardUserBalanceCount", K::Integer, kT},
        {"CARD_USER_TOTAL_CASH", "CardUserTotalCash", K::Double, kT},
        {"CARD_USER_TOTAL_INVOICE", "CardUserTotalInvoice", K::Double, kT},
        {"CARD_USER_REF_NUM", "CardUserRefNum", K::String},
        {"CARD_USER_REF_TYPE", "CardUserRefType", K::String},
        {"CARD_USER_LOCKED", "CardUserLocked", K::Boolean, kT},
        {"CARD_USER_OPERATOR", "CardUserOperator", K::String},
        {"CARD_USER_FLAG", "CardUserFlag", K::Boolean, kT},
        {"CARD_USER_LAST_EDIT_TIME", "CardUserLastEditTime", K::DateTime, kT},
        {"CARD_USER_UUID", "CardUserUuid", K::String},
        {"card_user_revoker", "CardUserRevoker", K::String},
        {"card_user_revoke_time", "CardUserRevokeTime", K::DateTime, kT},
        // the one value the dump converts as it stands
        {"card_user_revoke_shop", "CardUserRevokeShop", K::Integer},
    });
    return map;
}

const TFieldMap &TCardBalanceHelper::Fields()
{
    using K = TFieldKind;
    static const TFieldMap map(kCardBalance, model::TCardBalance::kClassInfo, {
        {"CARD_USER_NUM", "CardUserNum", K::Integer, kT},
        {"CARD_BALANCE_TOTAL_DEPOSIT", "CardBalanceTotalDeposit", K::Double, kT},
        {"CARD_BALANCE_TOTAL_CONSUME", "CardBalanceTotalConsume", K::Double, kT},
        {"CARD_BALANCE_MONEY", "CardBalanceMoney", K::Double, kT},
    });
    return map;
}

std::unique_ptr<model::TCardUserArray> TCardUserHelper::Deserialize(const std::string &text)
{
    TDocument doc(text);
    auto cardUsers = std::make_unique<model::TCardUserArray>();
    for (pugi::xml_node child : ElementChildren(doc.Root())) {
        if (Named(child, kCardUser))
            cardUsers->Add(DeserializeNode(child));
    }
    return cardUsers;
}

std::unique_ptr<model::TCardUser> TCardUserHelper::DeserializeNode(pugi::xml_node node)
{
    auto cardUser = std::make_unique<model::TCardUser>();
    Fields().ReadChildren(node, *cardUser, [&](pugi::xml_node child) {
        // code and name come from two elements and are not checked against each other
        if (Named(child, kStateCode))
            cardUser->GetCardUserState()->Code = ToInteger(Trimmed(ElementText(child)));
        else if (Named(child, kStateName))
            cardUser->GetCardUserState()->Name = Trimmed(ElementText(child));
        else if (Named(child, kCardBalance))
            cardUser->SetCardBalance(TCardBalanceHelper::DeserializeNode(child));
    });
    return cardUser;
}

std::unique_ptr<model::TCardBalance> TCardBalanceHelper::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TCardBalance>(Fields(), node);
}

} // namespace paramdocs
