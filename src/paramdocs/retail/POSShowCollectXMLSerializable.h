// The business summary the main window compares turnovers with: the summarised day, the same
// day a month earlier, and both months up to that day. Written with the root "POSShowCollect"
// and one element per figure; read from any root, a missing figure being 0.
#pragma once

#include "model/sales.h"
#include "paramdocs/doc/FieldMap.h"

#include <memory>
#include <string>

namespace paramdocs {

class TPOSShowCollectXMLSerializable
{
public:
    TPOSShowCollectXMLSerializable() = delete;
    static std::unique_ptr<model::TPOSShowCollect> Deserialize(const std::string &text);
    static std::string Serialize(const model::TPOSShowCollect &collect);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
