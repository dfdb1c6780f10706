#include "paramdocs/docs/AllpayParamXMLSerializable.h"

#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

const TFieldMap &TAllpayParamXMLSerializable::Fields()
{
    static const TFieldMap map("支付聚合", model::TAllpayParam::kClassInfo, {
        {"AppID", "AppID", TFieldKind::String},
        {"Secret", "Secret", TFieldKind::String},
        {"PosDepositToCenterAccount", "PosDepositToCenterAccount", TFieldKind::Boolean},
        {"PosVipCardUserCenterAccount", "PosVipCardUserCenterAccount", TFieldKind::Boolean},
        {"ExchangeCardSaleToCenterAccount", "ExchangeCardSaleToCenterAccount", TFieldKind::Boolean},
    });
    return map;
}

std::unique_ptr<model::TAllpayParam> TAllpayParamXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto param = std::make_unique<model::TAllpayParam>();
    Fields().ReadChildren(document.Root(), *param);
    return param;
}

} // namespace paramdocs
