// The list pattern of the documents: one item element per record, read in document order;
// children of other names (and comments, text) are skipped.
#pragma once

#include "paramdocs/doc/DocReader.h"

#include <memory>
#include <string>

namespace paramdocs {

//! Appends one record per child of `parent` named `item`, read by `readNode`.
template <class TArray, class ReadNode>
void AppendItems(pugi::xml_node parent, const char *item, TArray &list, ReadNode &&readNode)
{
    for (pugi::xml_node child : ElementChildren(parent)) {
        if (Named(child, item))
            list.Add(readNode(child));
    }
}

//! A new array of the root's `item` children; the root's name is not checked.
template <class TArray, class ReadNode>
std::unique_ptr<TArray> ReadListDocument(const std::string &text,
                                         const char *item,
                                         ReadNode &&readNode)
{
    const TDocument document(text);
    auto list = std::make_unique<TArray>();
    AppendItems(document.Root(), item, *list, readNode);
    return list;
}

} // namespace paramdocs
