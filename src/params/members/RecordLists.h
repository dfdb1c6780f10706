// Small questions the card rules ask of the optional record lists of a card type or a present:
// whether a list has entries, and whether one of its entries matches.
#pragma once

namespace params::detail {

//! The list exists and is not empty.
template <class TArray>
bool HasEntries(const TArray *list)
{
    return list && list->Count() > 0;
}

//! Some entry of the list (which may be null) matches.
template <class TArray, class Match>
bool Holds(const TArray *list, Match &&match)
{
    for (int i = 0; list && i < list->Count(); ++i)
        if (const auto *entry = list->GetItems(i); entry && match(*entry))
            return true;
    return false;
}

} // namespace params::detail
