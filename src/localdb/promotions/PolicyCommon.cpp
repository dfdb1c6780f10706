/*
 * Turns the list texts of promotion rows into model arrays and runs the SQL steps that the policy
 * tables share. A reader first checks for a text that trims to nothing, then lets the "?xml" mark
 * choose between the XML and the JSON parser. The readers that take a TListSource go through
 * ListFromText, which names the row in errors and warnings; those without one pass parser errors
 * on unchanged and log nothing themselves. The branch list finally reaches AdmitCount, which turns
 * it into a number of copies. No state is kept between calls.
 */
#include "localdb/promotions/PolicyCommon.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/DaoEngine.h"
#include "localdb/FieldList.h"
#include "localdb/TableDao.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/retail/ObjectMapXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "services/json/PolicyListJson.h"
#include "services/jsonrpc/JsonUtils.h"

#include <soci/soci.h>

#include <cmath>

namespace localdb::promotions {

namespace detail {

// The search is not anchored, so blanks or a byte order mark ahead of the declaration do not hide
// it. An XML document without a declaration goes to the JSON reader.
bool IsXmlText(const std::string &text)
{
    return text.find("?xml") != std::string::npos;
}

namespace {
std::string SourceText(const TListSource &source)
{
    return std::string(source.Table) + "." + source.Column + " of " + source.Number;
}
} // namespace

// Called from the catch block of ListFromText, which relies on it not returning: control would
// otherwise fall through to the JSON reader. Only the what() text of the first error is carried
// over.
void RaiseListError(const TListSource &source, const std::exception &error)
{
    throw core::Exception("Unreadable XML list in " + SourceText(source) + ": " + error.what());
}

// Parses just to test the text; the caller's reader then parses it again for the values.
void WarnUnlessJson(const std::string &text, const TListSource &source)
{
    if (!services::ParseJsonLenient(text))
        core::LogWarn("List text of " + SourceText(source) + " is not JSON; read as empty");
}

} // namespace detail

using detail::IsXmlText;

// For the list 3, 5, 3, branch 3 gives 2 without the except flag and 0 with it, while branch 4
// gives 0 and 1. AdmittedCopies clones the policy that many times, so a repeated branch yields
// repeated policies.
int AdmitCount(const model::TAppliedBranchArray *branches, bool exceptBranch, int branchNum)
{
    // A reader's null for a blank column and an empty array are treated alike here.
    if (!branches || branches->Count() == 0)
        return 1;
    // decimal texts of whole numbers are equal exactly when the numbers are
    int named = 0;
    for (int i = 0; i < branches->Count(); ++i)
        if (branches->GetItems(i)->AppliedBranchNum == branchNum) {
            // One match settles an exclusion, whatever follows in the list.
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

std::unique_ptr<model::TAppliedBranchArray> AppliedBranchesFromText(const std::string &text,
                                                                    const TListSource &source)
{
    return ListFromText(
        text,
        source,
        [](const std::string &t) { return paramdocs::TAppliedBranchXMLSerializable::Deserialize(t); },
        [](const std::string &t) { return services::json::TAppliedBranchJson::FromJsonText(t); });
}

std::unique_ptr<model::TCardTypeArray> CardTypesFromText(const std::string &text,
                                                         const TListSource &source)
{
    return ListFromText(
        text,
        source,
        [](const std::string &t) { return paramdocs::TCardTypeAbbrXMLSerializable::Deserialize(t); },
        [](const std::string &t) { return services::json::TCardTypeJson::FromJsonText(t); });
}

std::unique_ptr<model::TObjectMapArray> ObjectItemsFromText(const std::string &text,
                                                            const TListSource &source)
{
    return ListFromText(
        text,
        source,
        [](const std::string &t) { return paramdocs::TObjectMapXMLSerializable::Deserialize(t); },
        [](const std::string &t) { return services::json::TObjectItemJson::FromJsonText(t); });
}

std::unique_ptr<model::TPosItemArray> PosItemsFromText(const std::string &text,
                                                       const TListSource &source)
{
    return ListFromText(
        text,
        source,
        [](const std::string &t) { return paramdocs::TPosItemXMLSerializable::Deserialize(t); },
        [](const std::string &t) { return services::json::TPosItemAbbrJson::FromJsonText(t); });
}

// Policy packages do not use this reader: their ladder text goes through FromPackageJsonText
// instead of FromJsonText.
std::unique_ptr<model::TLadderArray> LaddersFromText(const std::string &text,
                                                     const TListSource &source)
{
    return ListFromText(
        text,
        source,
        [](const std::string &t) { return paramdocs::TLadderTypeXMLSerializable::Deserialize(t); },
        [](const std::string &t) { return services::json::TLadderJson::FromJsonText(t); });
}

// Several blanks also shrink to one. The column needs NoTrimWrite for the blank to survive the
// write, and the readers take it for an absent list.
void BlankWhenEmpty(std::string &text)
{
    if (TrimBlanks(text).empty())
        text.assign(1, ' ');
}

// Must run while the headers still exist, since the subquery finds the lines through them. The
// names are pasted into the statement and have to be constants; only the book is bound.
void DeleteLinesOfBook(soci::session &session,
                       const TDaoTable &lines,
                       std::string_view numberColumn,
                       std::string_view headerTable,
                       const std::string &book)
{
    const std::string number(numberColumn);
    lines.DeleteWhere(session,
                      number + " IN (Select " + number + " FROM  " + std::string(headerTable) +
                          " WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE)",
                      {TextParam("SYSTEM_BOOK_CODE", book)});
}

core::TDateTime MaxOfBook(soci::session &session,
                          std::string_view column,
                          std::string_view table,
                          const std::string &book)
{
    core::TDateTime latest;
    TFieldList fields;
    // An aggregate without GROUP BY returns one row even for a book without headers, its value
    // then being NULL. The alias gives the result a fixed name whatever column was asked for.
    ForEachRow(session,
               "SELECT MAX(" + std::string(column) + ") AS LAST_EDIT_TIME FROM " +
                   std::string(table) + " WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
               {TextParam("SYSTEM_BOOK_CODE", book, false)},
               [&](const soci::row &row) {
                   // The field list has to be loaded from the row before the value can be looked
                   // up by name.
                   fields.LoadFields(row);
                   latest = TRowValues(row, fields).DateTime("LAST_EDIT_TIME");
               });
    return latest;
}

// Days are the whole part and the time is the fraction, so 45000.75 becomes 45000.
core::TDateTime TodayOf(core::TDateTime now)
{
    return core::TDateTime(std::trunc(now.Value()));
}

} // namespace localdb::promotions
