#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "paramdocs/doc/FieldMap.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/retail/GridCustomSettingXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "paramdocs/retail/PosPaymentTypeParamXMLSerializable.h"
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"
#include "paramdocs/retail/TicketParamXMLSerializable.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"

namespace paramdocs {

std::vector<const TFieldMap *> AllFieldMaps()
{
    return {
        &TPosSaleParamXMLSerializable::Fields(),
        &TPosPaymentTypeParamXMLSerializable::Fields(),
        &TAppliedBranchXMLSerializable::Fields(),
        &TTicketParamXMLSerializable::Fields(),
        &TTicketParamXMLSerializable::PlatformFields(),
        &TTicketParamXMLSerializable::PlatformValueFields(),
        &TDiscountCategoryXMLSerializable::Fields(),
        &TDiscountCategoryXMLSerializable::CategoryFields(),
        &TPosItemXMLSerializable::Fields(),
        &TPosItemGradeXMLSerializable::Fields(),
        &TPOSItemCategoryXMLSerializable::Fields(),
        &TColumnCustomSettingXMLSerializable::Fields(),
        &TTouchFormStyleXMLSerializable::Fields(),
        &TAppUserPropertyXMLSerializable::Fields(),
        &TBookSystemParamXMLSerializable::Fields(),
        &TCardTypeXMLSerializable::Fields(),
        &TCardTypeXMLSerializable::BranchFields(),
        &TPointRangeXMLSerializable::Fields(),
        &TLadderTypeXMLSerializable::Fields(),
        &TCardParaXMLSerializable::Fields(),
        &TBranchCardParaXMLSerializable::Fields(),
    };
}

} // namespace paramdocs
