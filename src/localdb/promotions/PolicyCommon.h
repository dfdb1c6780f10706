// What every promotion table and its local service share: the applied-branch filter of the
// valid-policy lookups, the readers of the list columns (XML when the text holds "?xml", JSON
// otherwise) and the deep copies a valid-policy lookup hands out.
#pragma once

#include "model/cards.h"
#include "model/promotions.h"
#include "model/settings.h"

#include <memory>
#include <string>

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

} // namespace localdb::promotions
