// The touch-screen layout of a branch ("触摸屏界面布局"): colours, pictures, tile and font
// sizes, the order-detail widths, per-jin display, product recognition, the column settings
// of four grids and the ordered buttons of four bars. Read and written by the till (the
// settings screen and the sale screen's grid set-up save it).
#pragma once

#include "core/TDateTime.h"
#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TTouchFormStyleXMLSerializable
{
public:
    TTouchFormStyleXMLSerializable() = delete;

    //! The tenant code plays no part: the jin preset is false for every tenant here (the
    //! default layout of a branch without a document presets it for the jin tenants).
    static std::unique_ptr<model::TTouchFormStyle> Deserialize(const std::string &tenant,
                                                               const std::string &text);
    //! The document text; "ConfigDate" holds `savedAt` (the time of saving), not the record's
    //! own date; a grid without a name is not written.
    static std::string Serialize(const model::TTouchFormStyle &style, core::TDateTime savedAt);
    //! Saved now.
    static std::string Serialize(const model::TTouchFormStyle &style);

    //! One "ActionSequence": "ActionName" and "ActionOrder" are required.
    static std::unique_ptr<model::TActionSequence> DeserializeNode(pugi::xml_node node);
    static void SerializeNode(const model::TActionSequence &action, pugi::xml_node parent);

    //! The simple elements, in the order they are written.
    static const TFieldMap &Fields();
};

} // namespace paramdocs
