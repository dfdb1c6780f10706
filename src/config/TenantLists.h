// The configured tenant lists: each names the book codes for which one variant of a business rule
// applies. The built-in defaults are the lists in use; a file beside the program
// (TenantLists.ini, "Name=code,code,...") replaces any list it names, so installations and tests
// can change a list without a new program.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// The list names (one per tenant switch, plus the inline lists of the shell).
namespace tenantlist {
inline constexpr const char *IcCardByNumber = "IsTenantIcCardByNumber";
inline constexpr const char *IcCardRead = "IsTenantIcCardRead";
inline constexpr const char *LazyItemLoad = "IsTenantLazyItemLoad";
inline constexpr const char *AnyCardType = "IsTenantAnyCardType";
inline constexpr const char *WeighedPluPrompt = "IsTenantWeighedPluPrompt";
inline constexpr const char *MobileCoupon = "IsTenantMobileCoupon";
inline constexpr const char *RoundDownToFen = "IsTenantRoundDownToFen";
inline constexpr const char *StoreDataPreload = "IsTenantStoreDataPreload";
inline constexpr const char *PaidMemberLevel = "IsTenantPaidMemberLevel";
inline constexpr const char *CardInitDeposit = "IsTenantCardInitDeposit";
inline constexpr const char *CardPayDiscount = "IsTenantCardPayDiscount";
inline constexpr const char *OmsRefundDiff = "IsTenantOmsRefundDiff";
inline constexpr const char *PointsDeduction = "IsTenantPointsDeduction";
inline constexpr const char *DepositCashRule = "IsTenantDepositCashRule";
inline constexpr const char *ThirdPartyPayment = "IsTenantThirdPartyPayment";
inline constexpr const char *MealCard = "IsTenantMealCard";
inline constexpr const char *LptPrintTrace = "IsTenantLptPrintTrace";
inline constexpr const char *PayCodeMember = "IsTenantPayCodeMember";
inline constexpr const char *AutoPointsDeduction = "IsTenantAutoPointsDeduction";
inline constexpr const char *CardSaleCoupon = "IsTenantCardSaleCoupon";
inline constexpr const char *ItemLookupByNum = "IsTenantItemLookupByNum";
//! Tenants whose settlement refuses a coupon type with nothing to deduct (ships empty: no tenant
//! is known).
inline constexpr const char *CouponDeductionCheck = "IsTenantCouponDeductionCheck";
//! Tenants whose item picker searches on its "查询" button only (ships empty: no tenant is known).
inline constexpr const char *PickerQueryButton = "TenantsPickerQueryButton";
inline constexpr const char *PrivilegeCatalogueRecheck = "PrivilegeCatalogueRecheckTenants";
//! Tenants whose promotion periods follow the alternative rule.
inline constexpr const char *PeriodWindowAlt = "PeriodWindowAltTenants";
//! Tenants that start no usage statistics.
inline constexpr const char *NoUsageStats = "NoUsageStatsTenants";
//! Tenants whose tills of a region share learned recognition data as learning terminals.
inline constexpr const char *AiLearningTerminalTenants = "AiLearningTerminalTenants";
//! Sale-parameter defaults: stored-value balances count as discounted in Alipay payments.
inline constexpr const char *AlipayDepositDiscountTenants = "AlipayDepositDiscountTenants";
//! Sale-parameter defaults: the shift must be closed at the branch's closing time.
inline constexpr const char *ShiftEndOnBranchCloseTenants = "ShiftEndOnBranchCloseTenants";
//! Sale-parameter defaults: coupons and Alipay coupons are not combined.
inline constexpr const char *NoCouponAlicouponShareTenants = "NoCouponAlicouponShareTenants";
//! Sale-parameter defaults: line money is rounded to the fen.
inline constexpr const char *ItemRoundToFenTenants = "ItemRoundToFenTenants";
//! Tenants whose store-matrix reads leave out the stock figures.
inline constexpr const char *StoreMatrixNoStock = "StoreMatrixNoStockTenants";
//! Tenants whose card-deposit amounts default to 50, 100, 200 and 500.
inline constexpr const char *DepositDefaults = "DepositDefaultTenants";
//! Tenants whose default touch layout orders by the jin (ships empty: no tenant is known).
inline constexpr const char *OrderJin = "OrderJinTenants";
//! Tenants whose online-order voice options default to on (VoiceEnable, VoiceCount, SelfCount).
inline constexpr const char *VoiceDefaults = "VoiceDefaultTenants";
//! Tenants whose online-order scrolling reminder defaults to on.
inline constexpr const char *ForceShowPos = "ForceShowPosTenants";
//! Tenants that always show scanned items as made-up kits (YmShowSpuItem).
inline constexpr const char *YmShowSpuItem = "YmShowSpuItemTenants";
//! Template item reads: the kit rows come from the management templates, of any tenant.
inline constexpr const char *TemplateKitTenants = "TemplateKitTenants";
//! Template item reads: the barcodes come from the management templates.
inline constexpr const char *TemplateBarcodeTenants = "TemplateBarcodeTenants";
//! Template item reads take the reduced column list of pos_item (FullItemColumns must be off
//! for these tenants).
inline constexpr const char *TemplateReducedColumnTenants = "TemplateReducedColumnTenants";
//! Tenants whose pay reminders carry "uploadIWM" true.
inline constexpr const char *UploadIwm = "UploadIWMTenants";
//! Tenants with their own cash rounding and refund rules (none shipped: no code is known).
inline constexpr const char *SpecialRoundingTenants = "SpecialRoundingTenants";
//! The stored-value card dialog: tenants whose amount must be above zero, returns included; and
//! tenants whose proposed amount is priced again when the card discount raised it (none shipped).
inline constexpr const char *CardAmountPositiveTenants = "CardAmountPositiveTenants";
inline constexpr const char *CardSuggestionRecheckTenants = "CardSuggestionRecheckTenants";
//! Tenants whose settlement is never refused for the number of orders in an old shift.
inline constexpr const char *ShiftOrderLimitExemptTenants = "ShiftOrderLimitExemptTenants";
//! Tenants whose orders may carry at most one change-wallet payment.
inline constexpr const char *SingleChangeWalletTenants = "SingleChangeWalletTenants";
//! Tenants whose stored-value card question offers two answers only (ships empty: no tenant is
//! known).
inline constexpr const char *ConfirmThreeTwoAnswerTenants = "ConfirmThreeTwoAnswerTenants";
//! Tenants whose checkout questions play the vendor's voice files ("Vdr…"; ships empty).
inline constexpr const char *VendorVoiceTenants = "VendorVoiceTenants";
//! Online settlement: tenants whose WeChat codes pay from the member's electronic card first,
//! tenants that settle online orders with the member's stored-value card, and tenants whose
//! members of level rank 11 hear "JoinTamsilo.MP3" (all shipped empty: no tenant is known).
inline constexpr const char *OnlineQuickCardPayTenants = "OnlineQuickCardPayTenants";
inline constexpr const char *OnlineMemberCardTenants = "OnlineMemberCardTenants";
inline constexpr const char *PaidLevelVoiceTenants = "PaidLevelVoiceTenants";
//! Tenants whose orders are stored without the member's name.
inline constexpr const char *CardUserNotStoredTenants = "CardUserNotStoredTenants";
// The sales receipt's variants: the trace page on the alternative address, the invoice links on
// the test addresses, the large invoice code on the Wintec scale printer, the tenant's own
// invoice code, the driver log line, and the promotion mark kept at zero discount.
inline constexpr const char *TenantsTraceAltHost = "TenantsTraceAltHost";
inline constexpr const char *TenantsInvoiceTestHost = "TenantsInvoiceTestHost";
inline constexpr const char *TenantsLargeScaleInvoiceQr = "TenantsLargeScaleInvoiceQr";
inline constexpr const char *TenantsOwnInvoiceQr = "TenantsOwnInvoiceQr";
inline constexpr const char *TenantsLogPrinterDriver = "TenantsLogPrinterDriver";
inline constexpr const char *TenantsKeepPromotionMark = "TenantsKeepPromotionMark";
// How long settled sales stay in the local database (15 or 60 days; 30 for the others).
inline constexpr const char *TenantsLocalSalesKeep15Days = "TenantsLocalSalesKeep15Days";
inline constexpr const char *TenantsLocalSalesKeep60Days = "TenantsLocalSalesKeep60Days";
//! Tenants whose stored touch layout the download never replaces, not even branch 99's.
inline constexpr const char *TouchLayoutKeptTenants = "TouchLayoutKeptTenants";
// The master-data download's variants: the packaged first download of the day, only the named
// book resources, the order-payment discount resource, and the users' pictures.
inline constexpr const char *PackageTenants = "PackageTenants";
inline constexpr const char *NamedBookResourceTenants = "NamedBookResourceTenants";
inline constexpr const char *PaymentDiscountTenants = "PaymentDiscountTenants";
inline constexpr const char *UserPhotoTenants = "UserPhotoTenants";
//! Tenants whose promotion download by command fetches nothing.
inline constexpr const char *PolicyEmptyTenants = "PolicyEmptyTenants";
//! Tenants whose settlements log the card debit, drawer and market-action steps.
inline constexpr const char *SettleTraceTenants = "SettleTraceTenants";
//! The settings screen: scanned weighed items always show as made-up kits, recognition or not.
inline constexpr const char *AiSkuDisplayTenants = "AiSkuDisplayTenants";
//! The settings screen offers the recognition database's initialisation.
inline constexpr const char *AiDataInitTenants = "AiDataInitTenants";
//! The automatic download of the recognition data does nothing for these tenants.
inline constexpr const char *AiAutoDownloadSkipTenants = "AiAutoDownloadSkipTenants";
//! At the library's grade 4 these tenants' recognition data comes by customer code.
inline constexpr const char *AiCustomerCodeTenants = "AiCustomerCodeTenants";
//! Head-office tills of these tenants keep their touch layout to themselves: it is never sent
//! to the central server.
inline constexpr const char *TenantsNoCentralLayoutSave = "TenantsNoCentralLayoutSave";
//! The settings save always gives these tenants' recognition data level 3 in dev.ini.
inline constexpr const char *AiDataLevelTenants = "AiDataLevelTenants";
//! Tenants that refuse an IC card whose balance differs from the server's (ships empty: no
//! tenant is known).
inline constexpr const char *StrictCardBalance = "StrictCardBalanceTenants";
//! The card number dialog's IC panel for a further tenant that reads the centre data
//! (configuration; none shipped). The tenant whose panel reads the number with the till's own
//! IC reader is the one of IsTenantIcCardRead.
inline constexpr const char *IcPanelSingle = "IcPanelSingleTenants";
//! Tenants whose aggregated payments are signed twice (the level sign; ships empty: no tenant
//! is known).
inline constexpr const char *AllpayLevelSign = "AllpayLevelSignTenants";
//! Tenants whose aggregated pay requests name the till's branch as "kiv_shop_no" (so do the
//! tenants of IsTenantDepositCashRule).
inline constexpr const char *AllpayShopNo = "AllpayShopNoTenants";
//! Tenants whose cashier hides the customer screen with the key "7".
inline constexpr const char *HideSecondScreenKeyTenants = "HideSecondScreenKeyTenants";
// The member-card merge of one tenant with its predecessor: the tenant whose tills read the
// predecessor's cards, the predecessor's book code, the printed-number prefix of the cards that
// now belong to the tenant, and the predecessor's branches renumbered ("old:new").
inline constexpr const char *CardMergeTenants = "CardMergeTenants";
inline constexpr const char *CardMergePredecessors = "CardMergePredecessors";
inline constexpr const char *CardMergePrefix = "CardMergePrefix";
inline constexpr const char *CardMergeBranchMap = "CardMergeBranchMap";
//! Tenants whose card deposits paid to the head office keep the till's branch on the order
//! when the branch is in the head office's deposit list (none shipped: no code is known).
inline constexpr const char *DepositBranchListTenants = "DepositBranchListTenants";
//! Tenants whose buyers' open ids are read through their official-account settings.
inline constexpr const char *VxoaOpenIdTenants = "VxoaOpenIdTenants";
//! Tenants whose card-programme settings take the configured values of AbcpCardValues.
inline constexpr const char *AbcpCardTenants = "AbcpCardTenants";
//! The four replacement values of the card-programme settings, in this order: app_id,
//! provider_id, template_id, extemplate_id (none shipped).
inline constexpr const char *AbcpCardValues = "AbcpCardValues";
//! Tenants whose "62" pay codes of the bank's life app pay as "掌上生活" (none shipped).
inline constexpr const char *PalmLifeCodeTenants = "PalmLifeCodeTenants";
//! Tenants whose "62…0105" pay codes pay as "建行龙支付" (none shipped).
inline constexpr const char *CcbDragonCodeTenants = "CcbDragonCodeTenants";
//! Tenants whose payment box offers the open-card page whether or not the order has a member
//! (so do the tenants of IsTenantCardPayDiscount; none shipped).
inline constexpr const char *BoxCardPageTenants = "BoxCardPageTenants";
//! PS1X scales: the sale screen reads the weight only at item entry for these tenants (and
//! those of IsTenantAnyCardType), and still polls it for the panel for the tenants of the second
//! list (both shipped empty); the weighing dialog polls none of the third (nor of
//! IsTenantAnyCardType).
inline constexpr const char *PsDirectReadTenants = "PsDirectReadTenants";
inline constexpr const char *PsDirectPollTenants = "PsDirectPollTenants";
inline constexpr const char *PsNoPollTenants = "PsNoPollTenants";
//! Tenants whose WINTEC_SCALC receipts end the invoice QR code with two feed lines instead of
//! eight.
inline constexpr const char *WintecFewerFeedTenants = "WintecFewerFeedTenants";
// The tenants whose tills read the update channel from a channel file, one list per file code
// (the file of the code the list's name ends with).
inline constexpr const char *ChannelFile60506Tenants = "ChannelFile60506Tenants";
inline constexpr const char *ChannelFile66600Tenants = "ChannelFile66600Tenants";
inline constexpr const char *ChannelFile4173Tenants = "ChannelFile4173Tenants";
//! Tenants whose temporary authorisation reads the branch's users without their roles (the
//! lighter read; none shipped).
inline constexpr const char *LightUserListTenants = "LightUserListTenants";
//! Tenants whose cashiers confirm each suspension of an order (none shipped).
inline constexpr const char *SuspendConfirmTenants = "SuspendConfirmTenants";
//! The card screens' tenant rules (all shipped empty): the former card system's books with
//! their electronic-type flag and printed-number prefix ("tenant:book:flag:prefix" each),
//! tenants whose card switch needs a WeChat binding, whose balance check of the switch is
//! waived (with the cut-off date of kind a), whose switch repairs the card first, whose IC
//! card number is read in plain, whose card-programme settings are not taken from the box,
//! and whose payment-code card users may belong to another tenant.
inline constexpr const char *FormerSystemCardBooks = "FormerSystemCardBooks";
inline constexpr const char *WechatBindingRequired = "WechatBindingRequiredTenants";
inline constexpr const char *SwitchBalanceExemptions = "SwitchBalanceExemptions";
inline constexpr const char *ElectronicSwitchRepair = "ElectronicSwitchRepairTenants";
inline constexpr const char *PlainIcCardNumber = "PlainIcCardNumberTenants";
inline constexpr const char *AbcpConfigIgnored = "AbcpConfigIgnoredTenants";
inline constexpr const char *PayCodeOwnerCheckExempt = "PayCodeOwnerCheckExemptTenants";
//! Tenants whose enterprise-chat invitations use the alternative voice prompt files.
inline constexpr const char *AltVoicePrompt = "AltVoicePromptTenants";
//! Tenants whose online orders take the weight-difference settlement for any item.
inline constexpr const char *TenantsMoreRefundAnyItem = "TenantsMoreRefundAnyItem";
//! Tenants whose electronic-card activation QR texts are taken as decrypted, without the UTF-8
//! reading: in the plain electronic-card dialog and in the member-centre one.
inline constexpr const char *RawQrText = "RawQrTextTenants";
inline constexpr const char *RawCrmQrText = "RawCrmQrTextTenants";
//! Tenants whose member-centre electronic-card dialog offers an IC till only the QR code.
inline constexpr const char *PhoneOnlyHidden = "PhoneOnlyHiddenTenants";
//! Tenants whose member dialog takes the payment box's card-programme settings as they are.
inline constexpr const char *BoxCardConfigExempt = "BoxCardConfigExemptTenants";
//! Tenants whose price-tag list looks a scanned code up as a barcode only, even with the
//! shortcut keys shown (ships empty: no tenant is known).
inline constexpr const char *PriceTagScanByBarcode = "TenantsPriceTagScanByBarcode";
//! Tenants whose card deposit screen shows the deposit branch (chosen at the head office).
inline constexpr const char *DepositBranch = "DepositBranchTenants";
//! Tenants whose card deposit screen offers the transfer of a former-system card.
inline constexpr const char *OriCardTransfer = "OriCardTransferTenants";
//! Tenants whose deposits check the card against the chosen deposit branch.
inline constexpr const char *DepositBranchCheck = "DepositBranchCheckTenants";
//! Tenants whose deposit payments must reach at least one deposit multiple (besides those of
//! IsTenantDepositCashRule).
inline constexpr const char *DepositMultipleMinimum = "DepositMultipleMinimumTenants";
//! Tenants whose card issue with a former-system card holding a balance must carry a deposit.
inline constexpr const char *OriBalanceDeposit = "OriBalanceDepositTenants";
//! Tenants whose new cards may not take a deposit paid with 0, and whose phones get no SMS check
//! at the issue.
inline constexpr const char *ZeroPaymentForbidden = "ZeroPaymentForbiddenTenants";
//! Tenants whose issue deposit of a former-system card is locked to the old balance.
inline constexpr const char *OriDepositLocked = "OriDepositLockedTenants";
//! Tenants whose card issue needs the seller ("推卡人").
inline constexpr const char *SellerRequired = "SellerRequiredTenants";
//! Tenants whose electronic cards may take another card type at the issue.
inline constexpr const char *ECardTypeChoice = "ECardTypeChoiceTenants";
//! Tenants whose card issue sets a card password by default.
inline constexpr const char *SetPasswordDefault = "SetPasswordDefaultTenants";
//! Tenants whose card issue hides the amount keyboard.
inline constexpr const char *KeyboardHidden = "KeyboardHiddenTenants";
//! Tenants whose deposits of a former-system card are not marked for settlement.
inline constexpr const char *SettlementExempt = "SettlementExemptTenants";
//! Tenants whose stored-value coupon numbers drop a leading "0" before the barcode prefix.
inline constexpr const char *CouponPrefix = "CouponPrefixTenants";
//! The card books (numbers, not tenants) whose initialised IC cards the card query may repair.
inline constexpr const char *CardRepairBooks = "CardRepairBooks";
//! Tenants whose member query marks an electronic card user's physical IC card electronic.
inline constexpr const char *CardAutoMarkElectronic = "CardAutoMarkElectronicTenants";
//! Tenants whose more-actions panel hides the back-office web button (ships empty).
inline constexpr const char *HideWebButton = "TenantsHideWebButton";
//! Tenants whose back-office web button opens their own account page (ships empty).
inline constexpr const char *OwnAccountPage = "TenantsOwnAccountPage";
//! Tenants whose RDC branches may issue cards with an initial deposit at initialisation.
inline constexpr const char *CardInitRdcDeposit = "CardInitRdcDepositTenants";
//! The transaction history finds nothing for a typed number longer than 20 characters.
inline constexpr const char *TenantsNoLongNumberSearch = "TenantsNoLongNumberSearch";
//! Tenants whose till may reverse-settle an order kept under another book (ships empty).
inline constexpr const char *CrossBookReverse = "CrossBookReverseTenants";
//! Tenants whose orders paid partly online are never reverse-settled (ships empty).
inline constexpr const char *NoOnlineReverse = "NoOnlineReverseTenants";
//! Tenants whose typed cards must carry a password before their points are exchanged (and
//! whose IC cards are not asked for one).
inline constexpr const char *PointPasswordMandatory = "PointPasswordMandatoryTenants";
//! Tenants whose online payment counts as received at the money the buyer paid, the platform's
//! discount aside (ships empty).
inline constexpr const char *TenantsOnlineDiscountReceived = "TenantsOnlineDiscountReceived";
//! Tenants whose whole returns recompute a line's money only when the sale had coupons or a
//! manager discount (ships empty: no tenant is known).
inline constexpr const char *RefundLineRecalcTenants = "RefundLineRecalcTenants";
//! The traceability-link entry: tenants that search the GTIN by barcode although shortcuts are
//! on, and tenants whose weighed items are weighed at that entry (both ship empty).
inline constexpr const char *GtinPlainSearchTenants = "GtinPlainSearchTenants";
inline constexpr const char *GtinWeighTenants = "GtinWeighTenants";
} // namespace tenantlist

class TTenantLists
{
public:
    //! The built-in lists.
    TTenantLists();
    //! The built-in lists, with those the file names replaced (a missing file changes nothing;
    //! unknown names and malformed lines are skipped).
    static TTenantLists Load(const std::filesystem::path &file);

    //! The codes of a list; core::Exception for a name that is no list.
    const std::vector<std::string> &Codes(std::string_view list) const;
    //! True when the book code equals one of the list's codes exactly.
    bool Contains(std::string_view list, std::string_view bookCode) const;
    //! Replaces one list (settings screens, tests).
    void Set(std::string_view list, std::vector<std::string> codes);
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> m_lists;
};

} // namespace config
