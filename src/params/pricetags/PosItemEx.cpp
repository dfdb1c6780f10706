/*
 * Builds, copies and queries one price tag; both constructors here leave an empty key/value list
 * ready, which AddVariable appends to and VariableValue searches from the front.
 */
#include "params/pricetags/PosItemEx.h"

#include "model/runtime/CloneOf.h"

namespace params {

TPosItemEx::TPosItemEx()
    : Variables(std::make_shared<model::TObjectMapArray>())
{}

TPosItemEx::TPosItemEx(TPosItemPtr item)
    : TPosItemEx()
{
    PosItem = std::move(item);
}

TPosItemEx::~TPosItemEx() = default;

std::unique_ptr<TPosItemEx> TPosItemEx::Clone() const
{
    // Members are copied by hand, so a new field must be added here too or printed clones lose it.
    // Variables is shared, so an entry added through one clone shows up in the others as well.
    auto copy = std::make_unique<TPosItemEx>();
    copy->PosItem = PosItem;
    copy->ItemMatrix = ItemMatrix;
    copy->ItemGrade = ItemGrade;
    copy->Copies = Copies;
    copy->Memo = Memo;
    copy->Variables = Variables;
    // The record is held by unique_ptr, so the clone needs a record of its own; a tag without one
    // yields a clone without one.
    if (Recording)
        copy->Recording = model::CloneOf(*Recording);
    copy->ItemExtend = ItemExtend;
    copy->MatrixExtend = MatrixExtend;
    copy->ZItemCode = ZItemCode;
    return copy;
}

std::string TPosItemEx::VariableValue(const std::string &key) const
{
    if (!Variables)
        return {};
    for (int i = 0; i < Variables->Count(); ++i)
        if (const model::TObjectMap *entry = (*Variables)[i]; entry && entry->Key == key)
            return entry->Value;
    return {};
}

void TPosItemEx::AddVariable(std::string key, std::string value)
{
    // Variables is a public member and may have been reset since construction.
    if (!Variables)
        Variables = std::make_shared<model::TObjectMapArray>();
    model::TObjectMap *entry = Variables->Add();
    entry->Key = std::move(key);
    entry->Value = std::move(value);
}

} // namespace params
