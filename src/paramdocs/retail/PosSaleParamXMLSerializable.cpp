/*
 * Builds the sale parameters in layers, each overriding the one before: the object's constructed
 * values, fixed defaults, adjustments for the tenant, and finally the values in the document. One
 * value, ChooseBarType, is worked out after the reading when the document does not give it. The
 * order of these layers is what makes the result right, so a new default belongs before the
 * reading and a derived value after it.
 */
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"

#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

namespace {

//! Marks of the reader.
constexpr unsigned kChooseBarTypeRead = 1;

} // namespace

// The field map ties each child element to a model field and a conversion. Element and field names
// are equal except for "discountCodeIdentifier", which fills DiscountCodeIdentifier. The first
// name is matched against the document, so spellings such as "ShowClientHisoryPrice" and
// "AssistScreanShowBranchImage" must stay as they are. ChooseBarType alone carries a mark, which
// Deserialize needs to tell a missing element from a given one.
const TFieldMap &TPosSaleParamXMLSerializable::Fields()
{
    // ShowPrintTips is always false: its text is not read. A bad bonus-period date is no
    // error, it leaves the date 0.
    static const TFieldMap map("零售前台销售参数", model::TPosSaleParam::kClassInfo, {
        {"CanSaleZeroPriceItem", "CanSaleZeroPriceItem", TFieldKind::Boolean},
        {"IsShowTipsForNoStoreItem", "IsShowTipsForNoStoreItem", TFieldKind::Boolean},
        {"CanSaleNoStoreItem", "CanSaleNoStoreItem", TFieldKind::Boolean},
        {"CanChangeAmountForWeightItem", "CanChangeAmountForWeightItem", TFieldKind::Boolean},
        {"IntegerOnlyForNormalItem", "IntegerOnlyForNormalItem", TFieldKind::Boolean},
        {"NeedRefBillNo", "NeedRefBillNo", TFieldKind::Boolean},
        {"OperatorAsDefaultSaleman", "OperatorAsDefaultSaleman", TFieldKind::Boolean},
        {"ClientAsDefaultSaleman", "ClientAsDefaultSaleman", TFieldKind::Boolean},
        {"CanChangeOutStorehouse", "CanChangeOutStorehouse", TFieldKind::Boolean},
        {"NeedSaleman", "NeedSaleman", TFieldKind::Boolean},
        {"PrefixOfWeightItem", "PrefixOfWeightItem", TFieldKind::String},
        {"PrecisionOfWeight", "PrecisionOfWeight", TFieldKind::Integer},
        {"PrecisionOfMoney", "PrecisionOfMoney", TFieldKind::Integer},
        {"LengthOfWeight", "LengthOfWeight", TFieldKind::Integer},
        {"DefaultUserAsSeller", "DefaultUserAsSeller", TFieldKind::Boolean},
        {"ChooseWeightOutBar", "ChooseWeightOutBar", TFieldKind::Boolean},
        {"RoundType", "RoundType", TFieldKind::String},
        {"RoundTo", "RoundTo", TFieldKind::String},
        {"ActiveAutoKit", "ActiveAutoKit", TFieldKind::Boolean},
        {"DisableClientByKey", "DisableClientByKey", TFieldKind::Boolean},
        {"ItemPosBy", "ItemPosBy", TFieldKind::String},
        {"PrefixOfPosClient", "PrefixOfPosClient", TFieldKind::String},
        {"ModifyPointActive", "ModifyPointActive", TFieldKind::Boolean},
        {"ModifyPointRange", "ModifyPointRange", TFieldKind::Double},
        {"PointPresentActive", "PointPresentActive", TFieldKind::Boolean},
        {"PointPresentStart", "PointPresentStart", TFieldKind::DateTime, kGuarded},
        {"PointPresentEnd", "PointPresentEnd", TFieldKind::DateTime, kGuarded},
        {"PointPresentProp", "PointPresentProp", TFieldKind::Double},
        {"PointPolicyActive", "PointPolicyActive", TFieldKind::Boolean},
        {"PointBirthdayActive", "PointBirthdayActive", TFieldKind::Boolean},
        {"PointBirthdayProp", "PointBirthdayProp", TFieldKind::Double},
        {"PointSpecialItemActive", "PointSpecialItemActive", TFieldKind::Boolean},
        {"ShowClientHisoryPrice", "ShowClientHisoryPrice", TFieldKind::Boolean},
        {"ValidTicket", "ValidTicket", TFieldKind::Boolean},
        {"PrefixOfBarCode", "PrefixOfBarCode", TFieldKind::String},
        {"TicketCheckBarCode", "TicketCheckBarCode", TFieldKind::Boolean},
        {"AllowTicketSelect", "AllowTicketSelect", TFieldKind::Boolean},
        {"ShowPrintTips", "ShowPrintTips", TFieldKind::Boolean, kIgnored},
        {"EnableCardPayDiscount", "EnableCardPayDiscount", TFieldKind::Boolean},
        {"AutoInventoryLnDetail", "AutoInventoryLnDetail", TFieldKind::Boolean},
        {"CancelItemNeedNote", "CancelItemNeedNote", TFieldKind::Boolean},
        {"CanReturnPolicyItem", "CanReturnPolicyItem", TFieldKind::Boolean},
        {"AutoCalcAfterWeightItem", "AutoCalcAfterWeightItem", TFieldKind::Boolean},
        {"ReverseAsRefund", "ReverseAsRefund", TFieldKind::Boolean},
        {"PosScreenNotDisplay", "PosScreenNotDisplay", TFieldKind::Boolean},
        {"CouponCancelPlatform", "CouponCancelPlatform", TFieldKind::String, kRaw},
        {"EnableUserAuthorization", "EnableUserAuthorization", TFieldKind::Boolean},
        {"PrintPosOrderFirst", "PrintPosOrderFirst", TFieldKind::Boolean},
        {"CheckCardRemote", "CheckCardRemote", TFieldKind::Boolean},
        {"PolicyDownloadToScale", "PolicyDownloadToScale", TFieldKind::Boolean},
        {"WeightItemPrintLabel", "WeightItemPrintLabel", TFieldKind::Boolean},
        {"ChangePriceItemShowDialog", "ChangePriceItemShowDialog", TFieldKind::Boolean},
        {"PrintMergePosItem", "PrintMergePosItem", TFieldKind::Boolean},
        {"CashPaymentNeedDiscount", "CashPaymentNeedDiscount", TFieldKind::Boolean},
        {"ShiftEndNeedInputActualCash", "ShiftEndNeedInputActualCash", TFieldKind::Boolean},
        {"DisableCancelDepositWithCoupon", "DisableCancelDepositWithCoupon", TFieldKind::Boolean},
        {"NeedPosOrderUserGroup", "NeedPosOrderUserGroup", TFieldKind::Boolean},
        {"DepositAlipayDiscounted", "DepositAlipayDiscounted", TFieldKind::Boolean},
        {"ReturnNeedOrderNo", "ReturnNeedOrderNo", TFieldKind::Boolean},
        {"PrefixOfPackageItem", "PrefixOfPackageItem", TFieldKind::String},
        {"discountCodeIdentifier", "DiscountCodeIdentifier", TFieldKind::String},
        {"PaymentPrintLabel", "PaymentPrintLabel", TFieldKind::Boolean},
        {"AlipayAssignedItem", "AlipayAssignedItem", TFieldKind::Boolean},
        {"POSPrintExtraOrderNo", "POSPrintExtraOrderNo", TFieldKind::Boolean},
        {"PosSameItemMerge", "PosSameItemMerge", TFieldKind::Boolean},
        {"PolicyMoneyApplyRule", "PolicyMoneyApplyRule", TFieldKind::Integer},
        {"UsedTicketNoDiscount", "UsedTicketNoDiscount", TFieldKind::Boolean},
        {"LengthOfMoney", "LengthOfMoney", TFieldKind::Integer},
        {"ChooseBarType", "ChooseBarType", TFieldKind::Integer, kPlain, kChooseBarTypeRead},
        {"EnableCashRound", "EnableCashRound", TFieldKind::Boolean},
        {"CancelLoginInput", "CancelLoginInput", TFieldKind::Boolean},
        {"AutoFirstItemCreateOrder", "AutoFirstItemCreateOrder", TFieldKind::Boolean},
        {"EnableWeighItemRound", "EnableWeighItemRound", TFieldKind::Boolean},
        {"EnableBranchCloseTime", "EnableBranchCloseTime", TFieldKind::Boolean},
        {"EnableCardOrPosClient", "EnableCardOrPosClient", TFieldKind::Boolean},
        {"HangOrderNeedSaleman", "HangOrderNeedSaleman", TFieldKind::Boolean},
        {"EnableDiscountShare", "EnableDiscountShare", TFieldKind::Boolean},
        {"BranchCloseForceShiftEnd", "BranchCloseForceShiftEnd", TFieldKind::Boolean},
        {"HideCenterThreeCardNum", "HideCenterThreeCardNum", TFieldKind::Boolean},
        {"HideFame", "HideFame", TFieldKind::Boolean},
        {"HideCenterFourPhoneNum", "HideCenterFourPhoneNum", TFieldKind::Boolean},
        {"ShowDiscount", "ShowDiscount", TFieldKind::Boolean},
        {"PosGiveMustReason", "PosGiveMustReason", TFieldKind::Boolean},
        {"CloseAllowPosDiscountRule", "CloseAllowPosDiscountRule", TFieldKind::Integer},
        {"MaxAssistScreenPictureNum", "MaxAssistScreenPictureNum", TFieldKind::Integer},
        {"AssistScreenPictureCarousel", "AssistScreenPictureCarousel", TFieldKind::Integer},
        {"ShowDiscountOnMain", "ShowDiscountOnMain", TFieldKind::Boolean},
        {"ShowDiscountCardType", "ShowDiscountCardType", TFieldKind::Integer},
        {"ShowDiscountLevel", "ShowDiscountLevel", TFieldKind::String},
        {"ShowDiscountType", "ShowDiscountType", TFieldKind::Integer},
        {"EnableShareCardDiscountAndAlicoupon", "EnableShareCardDiscountAndAlicoupon", TFieldKind::Boolean},
        {"EnableShareCouponAndAlicoupon", "EnableShareCouponAndAlicoupon", TFieldKind::Boolean},
        {"EnableSharePosDiscountAndAlicoupon", "EnableSharePosDiscountAndAlicoupon", TFieldKind::Boolean},
        {"EnableShareDepositAndAlicoupon", "EnableShareDepositAndAlicoupon", TFieldKind::Boolean},
        {"NegativeInventoryNoShiftClosed", "NegativeInventoryNoShiftClosed", TFieldKind::Boolean},
        {"TicketPrintTraceBarcode", "TicketPrintTraceBarcode", TFieldKind::Boolean},
        {"OtherCouponRule", "OtherCouponRule", TFieldKind::Integer},
        {"ShowCustomerNotice", "ShowCustomerNotice", TFieldKind::Boolean},
        {"FetchOrderOnlyScanConsume", "FetchOrderOnlyScanConsume", TFieldKind::Boolean},
        {"PresentMoneyPayRate", "PresentMoneyPayRate", TFieldKind::Double},
        {"EnablePresentMoneyPayRate", "EnablePresentMoneyPayRate", TFieldKind::Boolean},
        {"PolicyPromotionEffectiveOrder", "PolicyPromotionEffectiveOrder", TFieldKind::Integer},
        {"ApplyOnMainScreen", "ApplyOnMainScreen", TFieldKind::Boolean},
        {"ApplyOnAssistScreen", "ApplyOnAssistScreen", TFieldKind::Boolean},
        {"NotAllowedUseAccPwdAuth", "NotAllowedUseAccPwdAuth", TFieldKind::Boolean},
        {"ManagementCanSale", "ManagementCanSale", TFieldKind::Boolean},
        {"OnlyUsePrintTips", "OnlyUsePrintTips", TFieldKind::Boolean},
        {"PosCloseAllowPlaceOrder", "PosCloseAllowPlaceOrder", TFieldKind::Boolean},
        {"ShowDiscountBranchRegionNums", "ShowDiscountBranchRegionNums", TFieldKind::String},
        {"ShowDiscountDays", "ShowDiscountDays", TFieldKind::String},
        {"ShowDiscountWeeks", "ShowDiscountWeeks", TFieldKind::String},
        {"PosKitEmptyNotSale", "PosKitEmptyNotSale", TFieldKind::Boolean},
        {"AssistScreanShowBranchImage", "AssistScreanShowBranchImage", TFieldKind::Boolean},
        {"PosFetchOrderCheckPickOperator", "PosFetchOrderCheckPickOperator", TFieldKind::Boolean},
        {"ItemRoundToFen", "ItemRoundToFen", TFieldKind::Boolean},
        {"PrintInvoiceQrcode", "PrintInvoiceQrcode", TFieldKind::Boolean},
        {"RefundRoundToJiao", "RefundRoundToJiao", TFieldKind::Boolean},
        {"OnlineOrderTesvarAddItemWeightFlag", "OnlineOrderTesvarAddItemWeightFlag", TFieldKind::Boolean},
        {"EnableWeightRatio", "EnableWeightRatio", TFieldKind::Boolean},
        {"WeightUnit", "WeightUnit", TFieldKind::String},
        {"ChangePriceCodeIdentifier", "ChangePriceCodeIdentifier", TFieldKind::String},
        {"RoundTypeRefund", "RoundTypeRefund", TFieldKind::String},
        {"RoundToRefund", "RoundToRefund", TFieldKind::String},
        {"LimitTimePolicyBarcodeIdentifier", "LimitTimePolicyBarcodeIdentifier", TFieldKind::String},
    });
    // The map is built once and lives until the program ends, so callers may keep the reference.
    return map;
}

// The short form for callers without tenant lists of their own; defaults, tenant rules and reading
// all happen in the overload below, so that both forms give the same result for the same lists.
std::unique_ptr<model::TPosSaleParam>
TPosSaleParamXMLSerializable::Deserialize(const std::string &tenant, const std::string &text)
{
    // Default-constructed on the first call and then shared by later ones. It is const, so no call
    // can alter the lists for another.
    static const config::TTenantLists builtIn;
    return Deserialize(tenant, text, builtIn);
}

// Takes the tenant lists from the caller, which allows other lists than the default-constructed
// ones. They are only consulted during the call; the result keeps no reference to them.
std::unique_ptr<model::TPosSaleParam>
TPosSaleParamXMLSerializable::Deserialize(const std::string &tenant,
                                          const std::string &text,
                                          const config::TTenantLists &lists)
{
    // Owned by the unique_ptr from the start, so the object is released if the reading below
    // throws.
    auto param = std::make_unique<model::TPosSaleParam>();
    // From here on come the values for elements the document leaves out. They have to be set
    // before ReadChildren: a document with "PrefixOfBarCode" replaces "98", one without it keeps
    // "98". Moved below the reading, these lines would overwrite what the document says.
    param->PrefixOfBarCode = "98";
    param->PrefixOfPackageItem = "99";
    // Switches that are on unless the document turns them off. A field not listed here or among
    // the tenant rules starts from its constructed value.
    param->TicketCheckBarCode = true;
    param->PrintMergePosItem = true;
    param->CanSaleNoStoreItem = true;
    param->AutoCalcAfterWeightItem = true;
    param->EnableShareCardDiscountAndAlicoupon = true;
    // Only a starting value: the tenant check further down may clear it again, and the document
    // has the last word over both.
    param->EnableShareCouponAndAlicoupon = true;
    // Numeric defaults follow the same rule: without "LengthOfMoney" the field stays 5, while a
    // document that gives 4 yields 4.
    param->LengthOfMoney = 5;
    param->OtherCouponRule = 1;
    param->PolicyPromotionEffectiveOrder = 1;

    using namespace config::tenantlist;
    // The four tenant checks are independent, so a tenant found in several lists gets each of the
    // changes. A tenant in none of them keeps the defaults above. These checks change defaults
    // only: the matching elements in the document still override them.
    if (lists.Contains(AlipayDepositDiscountTenants, tenant))
        param->DepositAlipayDiscounted = true;
    if (lists.Contains(ShiftEndOnBranchCloseTenants, tenant))
        param->BranchCloseForceShiftEnd = true;
    // The one check that switches something off. It must follow the default of true set above, or
    // that default would undo it. For a listed tenant the field goes from true to false here, and
    // a document that carries "EnableShareCouponAndAlicoupon" then decides finally.
    if (lists.Contains(NoCouponAlicouponShareTenants, tenant))
        param->EnableShareCouponAndAlicoupon = false;
    if (lists.Contains(ItemRoundToFenTenants, tenant))
        param->ItemRoundToFen = true;

    // Parsed only after the defaults and tenant rules are in place. The variable must outlive the
    // reading, since pugixml nodes are handles into the tree and not copies.
    const TDocument document(text);
    // Last of the overriding layers. The returned bits say which marked elements were met,
    // something the finished field values alone could not show.
    const unsigned marks = Fields().ReadChildren(document.Root(), *param);
    // Without a "ChooseBarType" element the type follows the ChooseWeightOutBar switch: true gives
    // 2, false gives 1. This has to wait until the whole document is read, because the switch is
    // itself one of its elements and may stand anywhere among them. A given ChooseBarType is kept
    // whatever the switch says: with 1 in the document and the switch on, the result stays 1.
    // Testing the mark instead of the value also leaves a given 0 alone.
    if (!(marks & kChooseBarTypeRead))
        param->ChooseBarType = param->ChooseWeightOutBar ? 2 : 1;
    return param;
}

} // namespace paramdocs
