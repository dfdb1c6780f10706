#include "config/TenantLists.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Exception.h"

#include <algorithm>
#include <sstream>

namespace config {

namespace {

std::vector<std::string> Split(std::string_view text)
{
    std::vector<std::string> codes;
    std::string code;
    std::istringstream in{std::string(text)};
    while (std::getline(in, code, ',')) {
        const std::string trimmed(core::TrimControl(code));
        if (!trimmed.empty())
            codes.push_back(trimmed);
    }
    return codes;
}

} // namespace

TTenantLists::TTenantLists()
{
    using namespace tenantlist;
    m_lists = {
        {IcCardByNumber, {"6864"}},
        {HideSecondScreenKeyTenants, {"4090"}},
        {CardMergeTenants, {"4077"}},
        {CardMergePredecessors, {"4301"}},
        {CardMergePrefix, {"SH"}},
        {CardMergeBranchMap, {"93:1", "96:2", "191:3", "207:4", "222:5", "223:6", "227:7", "231:8"}},
        {IcCardRead, {"3666"}},
        {LazyItemLoad, {"99676", "3777", "60330", "4444"}},
        {AnyCardType,
         {"60506", "99605", "99676", "68500", "2005", "2095", "99591", "20000", "25555"}},
        {WeighedPluPrompt, {"60506", "99605", "99676", "2005", "2095", "99591", "20000", "25555"}},
        {MobileCoupon, {"2072", "65068", "2095", "99676"}},
        {RoundDownToFen, {"4020", "4301", "4303", "4464"}},
        {StoreDataPreload, {"4301", "99676", "2072", "4020", "99665", "99656", "99675"}},
        {PaidMemberLevel,
         {"4020",
          "4521",
          "6614",
          "2072",
          "2095",
          "4332",
          "4493",
          "4518",
          "4640",
          "6888",
          "4657",
          "6323",
          "51719",
          "6711",
          "99676",
          "65577",
          "60968"}},
        {CardInitDeposit, {"4020", "4444", "99658", "6646", "99675"}},
        {CardPayDiscount, {"99676", "4754", "66666", "66600"}},
        {OmsRefundDiff,
         {"2106",
          "4957",
          "67799",
          "66555",
          "66666",
          "2105",
          "99665",
          "2107",
          "68688",
          "4754",
          "66600",
          "68668"}},
        {PointsDeduction, {"4020", "2072", "3688", "99993", "99676"}},
        {DepositCashRule, {"2072", "2030", "2073", "4020", "4344", "4444", "2095"}},
        {ThirdPartyPayment, {"4173", "99547", "99675", "2054", "99676"}},
        {MealCard, {"60451", "99675"}},
        {LptPrintTrace, {"2095", "63363"}},
        {PayCodeMember, {"62738", "2118"}},
        {AutoPointsDeduction, {"66515", "91995", "3688"}},
        {CardSaleCoupon, {"4527", "4444", "4020", "99676"}},
        {ItemLookupByNum, {"4370", "2072"}},
        {PrivilegeCatalogueRecheck, {"4040"}},
        {PeriodWindowAlt, {"2095", "4957"}},
        {NoUsageStats, {"4173"}},
        {AiLearningTerminalTenants, {"66600", "2072", "2004"}},
        {AlipayDepositDiscountTenants, {"4301", "4077"}},
        {ShiftEndOnBranchCloseTenants, {"3688", "60556", "60877"}},
        {NoCouponAlicouponShareTenants, {"4410", "3666"}},
        {ItemRoundToFenTenants, {"4301", "4303", "4464"}},
        {StoreMatrixNoStock, {"66600", "66555", "63363"}},
        {DepositDefaults, {}},
        {OrderJin, {}},
        {VoiceDefaults, {}},
        {TouchLayoutKeptTenants, {}},
        {PackageTenants, {"4344", "99676", "66600"}},
        {NamedBookResourceTenants, {"66600", "2072", "99676"}},
        {PaymentDiscountTenants, {"66600", "2072", "99676", "4301"}},
        {UserPhotoTenants, {"4020", "99997", "4301"}},
        {PolicyEmptyTenants, {"3688"}},
        {SettleTraceTenants, {}},
        {ConfirmThreeTwoAnswerTenants, {}},
        {VendorVoiceTenants, {}},
        {AiSkuDisplayTenants, {"66600"}},
        {AiDataInitTenants, {"66600", "2072"}},
        {AiAutoDownloadSkipTenants, {"66600"}},
        {AiCustomerCodeTenants, {"66600", "2072", "2004"}},
        {TenantsNoCentralLayoutSave, {"4277"}},
        {AiDataLevelTenants, {"66600"}},
        {StrictCardBalance, {}},
        {IcPanelSingle, {}},
        {ForceShowPos, {}},
        {YmShowSpuItem, {}},
        {TemplateKitTenants, {"63363", "99676", "66600"}},
        {TemplateBarcodeTenants, {"63363", "2095", "66600"}},
        {TemplateReducedColumnTenants, {"66600", "66555", "63363"}},
        {UploadIwm, {}},
        {SpecialRoundingTenants, {}},
        {CardAmountPositiveTenants, {"4905"}},
        {CardSuggestionRecheckTenants, {}},
        {ShiftOrderLimitExemptTenants, {}},
        {SingleChangeWalletTenants, {}},
        {CardUserNotStoredTenants, {}},
        {OnlineQuickCardPayTenants, {}},
        {OnlineMemberCardTenants, {}},
        {PaidLevelVoiceTenants, {}},
        {AllpayLevelSign, {}},
        {AllpayShopNo, {"4173"}},
        {DepositBranchListTenants, {}},
        {VxoaOpenIdTenants, {}},
        {AbcpCardTenants, {}},
        {AbcpCardValues, {}},
        {PalmLifeCodeTenants, {}},
        {CcbDragonCodeTenants, {}},
        {BoxCardPageTenants, {}},
        {"TimeoutCountsAsFailureTenants", {}},
        {"NoCustNameOnCardTenants", {}},
        {"ReversalConfirmExemptTenants", {}},
        {WintecFewerFeedTenants, {"60272"}},
        {ChannelFile60506Tenants, {"60506", "2095"}},
        {ChannelFile66600Tenants, {"66600", "2072"}},
        {ChannelFile4173Tenants, {"4173", "2072"}},
        {LightUserListTenants, {}},
        {SuspendConfirmTenants, {}},
        {FormerSystemCardBooks, {}},
        {WechatBindingRequired, {}},
        {SwitchBalanceExemptions, {}},
        {ElectronicSwitchRepair, {}},
        {PlainIcCardNumber, {}},
        {AbcpConfigIgnored, {}},
        {PayCodeOwnerCheckExempt, {}},
        {TenantsTraceAltHost, {}},
        {TenantsInvoiceTestHost, {}},
        {TenantsLargeScaleInvoiceQr, {}},
        {TenantsOwnInvoiceQr, {}},
        {TenantsLogPrinterDriver, {}},
        {TenantsKeepPromotionMark, {}},
        {TenantsLocalSalesKeep15Days, {}},
        {TenantsLocalSalesKeep60Days, {}},
        // Orders checked against their lines before saving (none shipped: no code is known).
        {"OrderTotalCheckTenants", {}},
        // Weight-barcode money at item entry: the line is recalculated by its member price.
        {"FenMoneyTenants", {}},
        // The sale screen's head panel shows the branch name alone.
        {"HeaderBranchOnlyTenants", {}},
        // The sale screen's input box: "q" keys traced, code search by barcode, weighing at
        // item-code entry.
        {"InputTraceTenants", {}},
        {"CodeSearchBarcodeTenants", {}},
        {"PluWeighTenants", {}},
        // The daily synchronisation: no shift upload between 08:00 and 08:59; price-adjustment
        // broadcasts cleared after the download.
        {"NoMorningShiftUploadTenants", {"4301", "4077", "4302", "4303", "4020"}},
        {"PriceBroadcastCleanupTenants", {"60330", "4020", "99676"}},
        // The login: the business-scope check and the branch-balance check.
        {"LoginScopeCheckTenants", {"66600", "2095"}},
        {"LoginBalanceCheckTenants", {"99676", "4301"}},
        {CouponDeductionCheck, {}},
        {PickerQueryButton, {}},
        // The main window: the sale tile's business-scope check; no online-order count.
        {"SaleScopeCheckTenants", {"66600", "2095"}},
        {"OnlineOrderOffTenants", {"4040"}},
        // The lock screen: neither the reminder header nor the reminder lines.
        {"LockScreenNoReminderTenants", {"4301"}},
        // Money-threshold rewards: all qualifying rewards in one dialog; "415专项活动" rewards
        // without the coupons in their threshold (none shipped: no code is known).
        {"CombinedRewardTenants", {}},
        {"CouponOffRewardTenants", {}},
        // Recognised items of the payment platform's engine are offered as their made-to-order
        // parent (none shipped: no code is known).
        {"IsTenantAiMadeKitParent", {}},
        {PsDirectReadTenants, {}},
        {PsDirectPollTenants, {}},
        {PsNoPollTenants, {"65575", "2005"}},
        // The alternative set of enterprise-chat voice prompts (none shipped: no code is known).
        {AltVoicePrompt, {}},
        // Online orders take the weight-difference settlement for any item, weighed or not
        // (none shipped: no code is known).
        {TenantsMoreRefundAnyItem, {}},
        // The electronic-card dialogs: QR texts taken as decrypted; the phone panel hidden on IC tills.
        {RawQrText, {"4020", "4444"}},
        {RawCrmQrText, {"4020"}},
        {PhoneOnlyHidden, {"4953", "60655", "4303"}},
        // The member dialog's payment-box page without the card-programme settings.
        {BoxCardConfigExempt, {"66066"}},
        {PriceTagScanByBarcode, {}},
        {DepositBranch, {"4301", "2095", "2072", "4020", "99676"}},
        {OriCardTransfer, {"4020", "4410", "66066"}},
        {DepositBranchCheck, {"4301", "2095", "2072", "4020"}},
        {DepositMultipleMinimum, {"4250"}},
        // The card issue screen.
        {OriBalanceDeposit, {"4301", "2095", "2072"}},
        {ZeroPaymentForbidden, {"4301", "2095"}},
        {OriDepositLocked, {"4301", "2095", "99676"}},
        {SellerRequired, {"4301", "99676"}},
        {ECardTypeChoice, {"4527", "91999", "4444"}},
        {SetPasswordDefault, {"4629", "6586", "6864", "4173", "4444"}},
        {KeyboardHidden, {"66600", "99676"}},
        {SettlementExempt, {"4301"}},
        {CouponPrefix, {"66066"}},
        {CardRepairBooks, {}},
        // The member query's marking of a shown physical card (none shipped: no code is known).
        {CardAutoMarkElectronic, {}},
        {HideWebButton, {}},
        {OwnAccountPage, {}},
        {CardInitRdcDeposit, {}},
        {TenantsNoLongNumberSearch, {}},
        // Reverse settlement on the sale screen.
        {CrossBookReverse, {}},
        {NoOnlineReverse, {}},
        {PointPasswordMandatory, {}},
        {TenantsOnlineDiscountReceived, {}},
        {RefundLineRecalcTenants, {}},
        {GtinPlainSearchTenants, {}},
        {GtinWeighTenants, {}},
        // The sale screen's item query shows the full keyboard (none shipped: no code is known).
        {"FullKeyboardTenants", {}},
    };
}

TTenantLists TTenantLists::Load(const std::filesystem::path &file)
{
    TTenantLists lists;
    const auto text = core::ReadWholeFile(file);
    if (!text)
        return lists;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        const std::string_view trimmed = core::TrimControl(line);
        if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';')
            continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string name(core::TrimControl(trimmed.substr(0, eq)));
        const auto it = lists.m_lists.find(name);
        if (it != lists.m_lists.end())
            it->second = Split(trimmed.substr(eq + 1));
    }
    return lists;
}

const std::vector<std::string> &TTenantLists::Codes(std::string_view list) const
{
    const auto it = m_lists.find(list);
    if (it == m_lists.end())
        throw core::Exception("Unknown tenant list " + std::string(list));
    return it->second;
}

bool TTenantLists::Contains(std::string_view list, std::string_view bookCode) const
{
    const auto &codes = Codes(list);
    return std::find(codes.begin(), codes.end(), bookCode) != codes.end();
}

void TTenantLists::Set(std::string_view list, std::vector<std::string> codes)
{
    Codes(list);
    m_lists.find(list)->second = std::move(codes);
}

std::vector<std::string> TTenantLists::Names() const
{
    std::vector<std::string> names;
    for (const auto &[name, codes] : m_lists)
        names.push_back(name);
    return names;
}

} // namespace config
