/*
 * Converts one summary object to and from XML; both directions share a single field map, so the
 * figures read are the figures written.
 */
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"

#include "paramdocs/doc/DocReader.h"
#include "paramdocs/doc/DocWriter.h"

namespace paramdocs {

const TFieldMap &TPOSShowCollectXMLSerializable::Fields()
{
    static const TFieldMap map("POSCOLLECT", model::TPOSShowCollect::kClassInfo, {
        {"CurrentMoney", "CurrentMoney", TFieldKind::Double},
        {"LastMoney", "LastMoney", TFieldKind::Double},
        {"CurrentMonthMoney", "CurrentMonthMoney", TFieldKind::Double},
        {"LastMonthMoney", "LastMonthMoney", TFieldKind::Double},
    });
    return map;
}

std::unique_ptr<model::TPOSShowCollect> TPOSShowCollectXMLSerializable::Deserialize(const std::string &text)
{
    // Kept in a named variable because pugixml nodes are only handles into the tree, which must
    // live until ReadChildren is done.
    const TDocument document(text);
    auto collect = std::make_unique<model::TPOSShowCollect>();
    Fields().ReadChildren(document.Root(), *collect);
    return collect;
}

std::string TPOSShowCollectXMLSerializable::Serialize(const model::TPOSShowCollect &collect)
{
    // The root is named here; the map's own name "POSCOLLECT" is not used for it.
    TDocWriter writer("POSShowCollect");
    Fields().WriteChildren(writer.Root(), collect);
    return writer.Text();
}

} // namespace paramdocs
