#include "localdb/promotions/PolicyCommon.h"

#include "localdb/DaoEngine.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/retail/ObjectMapXMLSerializable.h"
#include "services/json/PolicyListJson.h"

namespace localdb::promotions {

namespace {

bool IsXmlText(const std::string &text)
{
    return text.find("?xml") != std::string::npos;
}

} // namespace

int AdmitCount(const model::TAppliedBranchArray *branches, bool exceptBranch, int branchNum)
{
    if (!branches || branches->Count() == 0)
        return 1;
    // decimal texts of whole numbers are equal exactly when the numbers are
    int named = 0;
    for (int i = 0; i < branches->Count(); ++i)
        if (branches->GetItems(i)->AppliedBranchNum == branchNum) {
            if (exceptBranch)
                return 0;
            ++named;
        }
    return exceptBranch ? 1 : named;
}

std::unique_ptr<model::TAppliedBranchArray> AppliedBranchesFromText(const std::string &text)
{
    if (TrimBlanks(text).empty())
        return nullptr;
    if (IsXmlText(text))
        return paramdocs::TAppliedBranchXMLSerializable::Deserialize(text);
    return services::json::TAppliedBranchJson::FromJsonText(text);
}

std::unique_ptr<model::TCardTypeArray> CardTypesFromText(const std::string &text)
{
    if (TrimBlanks(text).empty())
        return nullptr;
    if (IsXmlText(text))
        return paramdocs::TCardTypeAbbrXMLSerializable::Deserialize(text);
    return services::json::TCardTypeJson::FromJsonText(text);
}

std::unique_ptr<model::TObjectMapArray> ObjectItemsFromText(const std::string &text)
{
    if (TrimBlanks(text).empty())
        return nullptr;
    if (IsXmlText(text))
        return paramdocs::TObjectMapXMLSerializable::Deserialize(text);
    return services::json::TObjectItemJson::FromJsonText(text);
}

} // namespace localdb::promotions
