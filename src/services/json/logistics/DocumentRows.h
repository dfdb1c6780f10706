// Rows every back-office document shares: the acting user and the line list
// that a reader must leave as an array, never as nothing.
#pragma once

#include "services/json/RowMakers.h"
#include "services/json/org/OrganisationJson.h"

namespace services::json::rows {

//! "appUser" as the brief user object (with its class), only for a user with a number;
//! never read: the server decides who acted on a document.
template <typename TDocument>
TJsonKeyRow BriefAppUser()
{
    return Computed("appUser", [](const TROComplexType &record, TJsonValue &object, bool) {
        const model::TAppUser *user = As<TDocument>(record).PeekAppUser();
        if (user != nullptr && user->AppUserNum != 0)
            object["appUser"] = TAppUserJson::ToBriefJson(*user, true);
    });
}

//! After reading: the document's line array exists, empty when the JSON had no lines.
template <typename TDocument, typename TArray>
TReadFn KeepLines(TArray *(TDocument::*get)())
{
    return [get](const TJsonValue &, TROComplexType &record) { (As<TDocument>(record).*get)(); };
}

//! A record array whose list object is written by the nested converter with the
//! caller's hint flag (not forced on).
inline TJsonKeyRow
ListWithCallerHint(std::string key, std::string property, const TJsonConverterDef &nested)
{
    TJsonKeyRow row = List(std::move(key), std::move(property), nested);
    row.HintAlways = false;
    return row;
}

//! Every Date row of the rows written only for a date that is set.
inline std::vector<TJsonKeyRow> DatesWhenSet(std::vector<TJsonKeyRow> rows)
{
    for (TJsonKeyRow &row : rows) {
        if (row.Form == TJsonForm::Date)
            row.When = TJsonWhen::NotZero;
    }
    return rows;
}

} // namespace services::json::rows
