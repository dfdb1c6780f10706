// The digests of the downloaded data sets: what each set's digest is made of, so that a
// store can tell an unchanged download from a changed one and skip the unchanged.
//
// Four rules: the content of the set's list (MD5 of its rows' wire form, Base64), a text made
// of named fields of its rows (MD5 of the text, Base64; an empty text is a new identifier for
// the kinds whose empty list must always be stored again), a new identifier every time (the
// sets the stores always replace), and the digest the set already carries.
#pragma once

#include "core/TDateTime.h"

#include <functional>
#include <string>
#include <vector>

namespace model {
class TSynchBasic;
class TROComplexType;
} // namespace model

namespace synch {

enum class TDigestRule {
    ListContent, //!< the rows of the set's list as the wire carries them
    FieldText,   //!< the text of named fields of the rows
    NewId,       //!< a new identifier on every download
    Kept,        //!< the digest the set was made with
};

struct TSynchDigestRow
{
    const char *Name; //!< the data set's name
    TDigestRule Rule;
    //! FieldText rows: the text of the set's rows.
    std::string (*FieldText)(const model::TSynchBasic &set) = nullptr;
    //! FieldText rows: an empty text gives a new identifier instead of its digest.
    bool NewIdWhenEmpty = false;
    //! Appended to the digest.
    const char *Suffix = "";
};

//! One row per data set that has a digest.
const std::vector<TSynchDigestRow> &SynchDigestRows();
//! The row of the data set, or null (a set without a digest rule).
const TSynchDigestRow *FindSynchDigestRow(const std::string &name);

//! Gives the set the digest of its rule; false (the set unchanged) when it has no rule.
//! `newId` makes the new identifiers (by default the random ones of the model).
bool ApplySynchDigest(model::TSynchBasic &set, const std::function<std::string()> &newId = {});

//! The digest a download by command gives a promotion set: MD5 of its rows' named fields in
//! Base64, the empty text's digest for an empty list; other sets keep theirs.
std::string CommandPolicyDigest(const model::TSynchBasic &set);

//! MD5 of a list's rows as the wire carries them, in Base64: the digest of a list that travels
//! outside a set (the sales report formats).
std::string ListContentDigest(const model::TROComplexType &list);

//! MD5 of the text, its 16 bytes in Base64.
std::string TextDigest(const std::string &text);
//! A date inside a field text.
std::string DigestDateText(core::TDateTime value);

} // namespace synch
