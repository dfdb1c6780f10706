// One price tag to print: the item (with its grade or matrix entry when the tag is for one),
// how many copies, the key/value texts of a document the tag comes from, the trace record and
// the texts the servers keep for the item.
//
// The item, grade and matrix entry are shared pointers to constant records: a tag stays
// readable when the item cache is reloaded during a print, and no tag can change a cached
// record. Copies of a tag share its key/value list and own their trace record.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/settings.h"
#include "params/items/ItemLookup.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace params {

class TPosItemEx
{
public:
    //! No matrix entry, no grade, no trace record and an empty key/value list.
    TPosItemEx();
    explicit TPosItemEx(TPosItemPtr item);
    TPosItemEx(const TPosItemEx &) = delete;
    TPosItemEx &operator=(const TPosItemEx &) = delete;
    TPosItemEx(TPosItemEx &&) noexcept = default;
    TPosItemEx &operator=(TPosItemEx &&) noexcept = default;
    ~TPosItemEx();

    //! One more copy of the tag: every field copied, the trace record copied, the key/value
    //! list shared.
    std::unique_ptr<TPosItemEx> Clone() const;

    TPosItemPtr PosItem;
    std::shared_ptr<const model::TItemMatrix> ItemMatrix;
    TPosItemGradePtr ItemGrade;
    int Copies = 0;
    //! The remark the print list screens show beside the item; never printed.
    std::string Memo;
    //! Read by the Map* names; never null.
    std::shared_ptr<model::TObjectMapArray> Variables;
    std::unique_ptr<model::TItemRecording> Recording;
    std::array<std::string, 15> ItemExtend;
    std::array<std::string, 3> MatrixExtend;
    //! The item's inspection report display number.
    std::string ZItemCode;

    //! ItemExtend1 .. ItemExtend15 by their number (1 to 15).
    std::string &ItemExtendN(int n) { return ItemExtend.at(static_cast<std::size_t>(n - 1)); }
    const std::string &ItemExtendN(int n) const
    {
        return ItemExtend.at(static_cast<std::size_t>(n - 1));
    }
    //! MatrixExtend1 .. MatrixExtend3 by their number (1 to 3).
    std::string &MatrixExtendN(int n) { return MatrixExtend.at(static_cast<std::size_t>(n - 1)); }
    const std::string &MatrixExtendN(int n) const
    {
        return MatrixExtend.at(static_cast<std::size_t>(n - 1));
    }

    //! The value of the first entry of Variables whose key equals the key letter for letter;
    //! empty when none.
    std::string VariableValue(const std::string &key) const;
    //! Adds an entry to Variables (a later entry of the same key is never read).
    void AddVariable(std::string key, std::string value);
};

//! The tags of one print; the screens keep their tags, a print adds its copies.
using TPosItemExList = std::vector<std::shared_ptr<TPosItemEx>>;

} // namespace params
