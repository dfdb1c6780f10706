// What every promotion table and its local service share: the applied-branch filter of the
// valid-policy lookups, the readers of the list columns (XML when the text holds "?xml", JSON
// otherwise), the deep copies a valid-policy lookup hands out, and the steps every header table
// takes with its lines (stamped inserts, deletes by header and by book, the last-edit maximum).
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/settings.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace localdb::promotions {

//! How many times a policy counts for the branch: once for every branch when its list is
//! empty (or absent), also with the except flag; with the except flag once unless the list
//! names the branch; without it once for every element that names the branch. Branch numbers
//! are compared as their decimal texts.
int AdmitCount(const model::TAppliedBranchArray *branches, bool exceptBranch, int branchNum);

//! The list column readers: null for a text that is empty when trimmed; XML ("?xml" anywhere in
//! the text, a malformed document raises the reader's error), else JSON (an unparsable text or
//! one without "list" gives an empty array).
std::unique_ptr<model::TAppliedBranchArray> AppliedBranchesFromText(const std::string &text);
std::unique_ptr<model::TCardTypeArray> CardTypesFromText(const std::string &text);
std::unique_ptr<model::TObjectMapArray> ObjectItemsFromText(const std::string &text);

//! The valid-policy result for a branch: for each candidate in order, `prepare` (fields set on
//! the candidate before it is copied, such as its sequence), then one deep copy per admission
//! of AdmitCount. The copies share nothing with the candidates, which the caller frees.
template <class TArray, class Prepare>
std::unique_ptr<TArray> AdmittedCopies(const TArray &candidates, int branchNum, Prepare &&prepare)
{
    auto result = std::make_unique<TArray>();
    for (int i = 0; i < candidates.Count(); ++i) {
        auto &policy = *candidates.GetItems(i);
        prepare(policy);
        const int count = AdmitCount(policy.PeekAppliedBranchArray(), policy.ExceptBranch, branchNum);
        for (int n = 0; n < count; ++n)
            result->TROArray::Add(policy.Clone());
    }
    return result;
}

//! The policy row a list text belongs to, named by the errors and warnings of its reading.
struct TListSource
{
    const char *Table;
    const char *Column;
    const std::string &Number;
};

namespace detail {
bool IsXmlText(const std::string &text);
//! Raises the XML reader's failure again as a core::Exception naming the row.
[[noreturn]] void RaiseListError(const TListSource &source, const std::exception &error);
//! A WARN line naming the row when the text is not JSON at all (the list then reads empty).
void WarnUnlessJson(const std::string &text, const TListSource &source);
} // namespace detail

//! A list column read by `xml` when the text holds "?xml" (a malformed document fails, the
//! error naming the table, column and policy), else by `json` (a text that does not parse reads
//! empty, logged at WARN with the same names); null for a text empty when trimmed.
template <class Xml, class Json>
auto ListFromText(const std::string &text, const TListSource &source, Xml &&xml, Json &&json)
    -> decltype(json(text))
{
    if (TrimBlanks(text).empty())
        return nullptr;
    if (detail::IsXmlText(text)) {
        try {
            return xml(text);
        } catch (const std::exception &error) {
            detail::RaiseListError(source, error);
        }
    }
    detail::WarnUnlessJson(text, source);
    return json(text);
}

//! A list column that is always JSON (null for a text empty when trimmed; WARN as above).
template <class Json>
auto JsonListFromText(const std::string &text, const TListSource &source, Json &&json)
    -> decltype(json(text))
{
    if (TrimBlanks(text).empty())
        return nullptr;
    detail::WarnUnlessJson(text, source);
    return json(text);
}

std::unique_ptr<model::TAppliedBranchArray> AppliedBranchesFromText(const std::string &text,
                                                                    const TListSource &source);
std::unique_ptr<model::TCardTypeArray> CardTypesFromText(const std::string &text,
                                                         const TListSource &source);
std::unique_ptr<model::TObjectMapArray> ObjectItemsFromText(const std::string &text,
                                                            const TListSource &source);
std::unique_ptr<model::TPosItemArray> PosItemsFromText(const std::string &text,
                                                       const TListSource &source);
//! The discount-policy ladder: XML or JSON by the mark.
std::unique_ptr<model::TLadderArray> LaddersFromText(const std::string &text,
                                                     const TListSource &source);

//! A NOT NULL list text that is empty when trimmed becomes a single blank (the caller keeps it).
void BlankWhenEmpty(std::string &text);

//! Stamps every line with its header's number (`stamp`) and inserts it, in array order.
template <class TLines, class TLineDao, class Stamp>
void InsertLines(TLines *lines, TLineDao &dao, Stamp &&stamp)
{
    if (!lines)
        return;
    for (int i = 0; i < lines->Count(); ++i) {
        auto &line = *lines->GetItems(i);
        stamp(line);
        dao.Insert(line);
    }
}

//! Deletes the lines one by one, each by its own key.
template <class TLineDao, class TLines>
void DeleteEach(TLineDao &dao, const TLines &lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        dao.Delete(*lines.GetItems(i));
}

//! Deletes the stored lines of a header (its line object's FindByPolicy) one by one.
template <class TLineDao, class THeader>
void DeleteEachLine(TLineDao &dao, const THeader &header)
{
    DeleteEach(dao, *dao.FindByPolicy(header));
}

//! DELETE FROM <lines> WHERE <number> IN (Select <number> FROM <headers> WHERE SYSTEM_BOOK_CODE
//! = :SYSTEM_BOOK_CODE), the book trimmed.
void DeleteLinesOfBook(soci::session &session,
                       const TDaoTable &lines,
                       std::string_view numberColumn,
                       std::string_view headerTable,
                       const std::string &book);

//! SELECT MAX(<column>) of the book's (untrimmed) headers; zero when none has a value.
core::TDateTime MaxOfBook(soci::session &session,
                          std::string_view column,
                          std::string_view table,
                          const std::string &book);

//! The date part of the clock's now.
core::TDateTime TodayOf(core::TDateTime now);

//! The headers a valid-policy statement selected, as the kind's array in the statement's order:
//! those `keep` accepts (read before their lines), each then completed.
template <class TArray, class TRecord, class Keep, class Complete>
std::unique_ptr<TArray> KeptRows(TRecordList rows, Keep &&keep, Complete &&complete)
{
    auto result = std::make_unique<TArray>();
    for (auto &row : rows) {
        std::unique_ptr<TRecord> record(static_cast<TRecord *>(row.release()));
        if (!keep(*record))
            continue;
        complete(*record);
        result->Add(std::move(record));
    }
    return result;
}

} // namespace localdb::promotions
