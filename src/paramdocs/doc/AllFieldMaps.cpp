#include "paramdocs/cards/CardGoodsXMLSerializable.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"
#include "paramdocs/cards/CardUserTransfer.h"
#include "paramdocs/doc/FieldMap.h"
#include "paramdocs/docs/AllpayParamXMLSerializable.h"
#include "paramdocs/docs/ChainDeliveryParamXMLSerializable.h"
#include "paramdocs/docs/ItemParamXMLSerializable.h"
#include "paramdocs/docs/PointRuleParamXMLSerializable.h"
#include "paramdocs/docs/PosActionParamXMLSerializable.h"
#include "paramdocs/docs/PriceTagItemXMLSerializable.h"
#include "paramdocs/docs/ReportXMLSerializable.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "paramdocs/retail/FeeItemXMLSerializable.h"
#include "paramdocs/retail/GridCustomSettingXMLSerializable.h"
#include "paramdocs/retail/PosItemSequenceXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "paramdocs/retail/PosPaymentTypeParamXMLSerializable.h"
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"
#include "paramdocs/retail/TicketParamXMLSerializable.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"
#include "paramdocs/retail/AdjustmentReasonXMLSerializable.h"
#include "paramdocs/retail/KDTParamXMLSerializable.h"
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"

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
        &TPosItemSequenceXMLSerializable::Fields(),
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
        &TCardUserHelper::Fields(),
        &TCardBalanceHelper::Fields(),
        &TReportXMLSerializable::Fields(),
        &TPointRuleParamXMLSerializable::Fields(),
        &TPointRuleParamXMLSerializable::CategoryFields(),
        &TPosItemBrandXMLSerializable::Fields(),
        &TPosItemParamXMLSerializable::Fields(),
        &TPosClientParamXMLSerializable::Fields(),
        &TChainDeliveryParamXMLSerializable::Fields(),
        &TPriceTagItemXMLSerializable::TagFields(),
        &TPriceTagItemXMLSerializable::ItemFields(),
        &TPriceTagItemXMLSerializable::CategoryFields(),
        &TAllpayParamXMLSerializable::Fields(),
        &TPosActionParamXMLSerializable::Fields(),
        &TPosActionParamXMLSerializable::BranchFields(),
        &TPosActionParamXMLSerializable::CardTypeFields(),
        &TPosActionParamXMLSerializable::LevelFields(),
        &TDepositPresentXMLSerializable::Fields(),
        &TPointExchangeXMLSerializable::Fields(),
        &TFeeItemXMLSerializable::Fields(),
        &TAdjustmentReasonXMLSerializable::Fields(),
        &TKDTParamXMLSerializable::Fields(),
        &TPOSShowCollectXMLSerializable::Fields(),
    };
}

} // namespace paramdocs
