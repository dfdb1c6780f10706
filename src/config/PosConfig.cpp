/*
 * Loads, holds and saves the till's device settings. Each attribute-based section has one table
 * tying XML attributes to members, and its ReadFromNode and WriteToNode both walk that table, so
 * the two directions stay in step. The settings object fills in context defaults first, then reads
 * its file or creates it, and finally derives what depends on two sections. Loading works on a
 * copy that replaces the object only on success. A context with the tenant lists, hotlines and
 * local key reaches every section, and it and the shared settings object live in process-wide
 * holders.
 */
#include "config/PosConfig.h"

#include "config/AppPaths.h"
#include "config/GbkXml.h"
#include "config/ICCardConfig.h"
#include "config/SettingAttributes.h"
#include "config/SettingsInstance.h"
#include "config/TillIdentity.h"
#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "platform/SettingsFile.h"

#include <array>
#include <mutex>

namespace config {

using detail::kOnlyWhenPresent;
using detail::kTrimmed;
using detail::Rule;
using detail::TAttribute;
using detail::Written;

namespace {

constexpr unsigned kOpt = kOnlyWhenPresent;
constexpr unsigned kOptTrim = kOnlyWhenPresent | kTrimmed;

// LoadFromFile puts the cause directly behind this text without a separator, so the closing
// punctuation belongs to the message.
const char *const kPosConfigLoadError = "配置文件(PosConfig.xml)出错，请重新配置!";

// Lends the pointer without passing on ownership: it is valid as long as the context lives, and
// null when the context carries no secret. The section readers and writers pass it along for the
// rows marked Written::Protected.
const LocalSecret *SecretOf(const TDeviceSettingsContext &ctx)
{
    return ctx.Secret.get();
}

// --- Printer (also ICCardConfig.xml) --------------------------------------------------------
using P = TPrinter;
// The string is the attribute name in stored files and the member pointer is the field it belongs
// to. A member can therefore be renamed freely, but changing the string would cut the program off
// from values already stored under the old name. A new setting needs only its member and a row
// here to be both read and written.
const TAttribute<P> kPrinterRows[] = {
    {"LDN", &P::LDN, Rule::Text, Written::Text, kTrimmed},
    {"PortName", &P::PortName, Rule::Text, Written::Text, kTrimmed},
    {"WinName", &P::WinName, Rule::Text, Written::Text, kTrimmed},
    {"ChoiceName", &P::ChoiceName, Rule::Text, Written::Text, kTrimmed},
    {"Auto", &P::Auto, Rule::Fallback, Written::Word, 0, "True"},
    {"BaudRate", &P::BaudRate, Rule::Integer, Written::Integer, kOpt, "9600"},
    {"LabelWinName", &P::LabelWinName, Rule::Text, Written::Text, kOptTrim},
    {"PriceTagWinName", &P::PriceTagWinName, Rule::Text, Written::Text, kOptTrim},
    {"EnableInvoice", &P::EnableInvoice, Rule::Strict, Written::Sign, kOpt},
    {"PriceTagCenter", &P::PriceTagCenter, Rule::Strict, Written::Sign, kOpt},
    {"CacheTime", &P::CacheTime, Rule::Integer, Written::Integer, kOpt, "300"},
    {"PageSize", &P::PageSize, Rule::Integer, Written::Integer, kOpt, "20"},
    {"Error", &P::Error, Rule::Strict, Written::Sign, kOpt},
};

// --- Reader (also ICCardConfig.xml) ---------------------------------------------------------
using R = TReader;
const TAttribute<R> kReaderRows[] = {
    {"Name", &R::Name, Rule::Text, Written::Text, kTrimmed},
    {"DriverName", &R::DriverName, Rule::Text, Written::Text, kTrimmed},
    {"PortType", &R::PortType, Rule::Text, Written::Text, kTrimmed},
    {"PortNum", &R::PortNum, Rule::Integer, Written::Integer, 0, "1"},
    {"BaudRate", &R::BaudRate, Rule::Integer, Written::Integer, 0, "115200"},
    {"Auto", &R::Auto, Rule::Fallback, Written::Word, 0, "True"},
    {"CardDeliver", &R::CardDeliver, Rule::Fallback, Written::Word, 0, "False"},
    {"CardType", &R::CardType, Rule::Text, Written::TextUntrimmed, kTrimmed, "Mifare1"},
    {"PasswdKeyType", &R::PasswdKeyType, Rule::Text, Written::TextUntrimmed, kOptTrim},
};

// --- CashDrawer -----------------------------------------------------------------------------
using D = TCashDrawer;
// PrinterDriven has no row because it is not stored: ComputePrinterDriven derives it from Enabled
// and Port here and from the printer's WinName.
const TAttribute<D> kCashDrawerRows[] = {
    {"Enabled", &D::Enabled, Rule::Strict, Written::Word},
    {"TriggerCommand", &D::TriggerCommand, Rule::Text, Written::Text},
    {"Port", &D::Port, Rule::Text, Written::Text},
    {"TriggerRepeatCount", &D::TriggerRepeatCount, Rule::LeadingDigits, Written::Integer},
};

// --- PoleDisplay ----------------------------------------------------------------------------
using L = TPoleDisplay;
// Two of these members can be changed after the table has been read: TPoleDisplay::ReadFromNode
// may replace CompanyPhone with the current hotline, and ScrollingIdleMessage with
// FixedIdleMessage for one display model.
const TAttribute<L> kPoleDisplayRows[] = {
    {"Enabled", &L::Enabled, Rule::Strict, Written::Word},
    {"Port", &L::Port, Rule::Text, Written::Text},
    {"DeviceName", &L::DeviceName, Rule::Text, Written::Text, kOpt},
    {"ScrollingIdleMessage", &L::ScrollingIdleMessage, Rule::Text, Written::Text},
    {"MessageColor", &L::MessageColor, Rule::Text, Written::Text},
    {"MessageShowType", &L::MessageShowType, Rule::Text, Written::Text},
    {"FixedIdleMessage", &L::FixedIdleMessage, Rule::Text, Written::TextUntrimmed},
    {"ShowType", &L::ShowType, Rule::Integer, Written::Integer, kOpt},
    {"SecondScreenTop", &L::SecondScreenTop, Rule::Integer, Written::Integer, kOpt},
    {"SecondScreenLeft", &L::SecondScreenLeft, Rule::Integer, Written::Integer, kOpt},
    {"SecondScreenWidth", &L::SecondScreenWidth, Rule::Integer, Written::Integer, kOpt},
    {"SecondScreenHeight", &L::SecondScreenHeight, Rule::Integer, Written::Integer, kOpt},
    {"ImageTime", &L::ImageTime, Rule::Integer, Written::Integer, kOpt},
    {"ImageCount", &L::ImageCount, Rule::Integer, Written::Integer, kOpt},
    {"MessageFixed", &L::MessageFixed, Rule::Strict, Written::Digit, kOpt},
    {"CompanyPhone", &L::CompanyPhone, Rule::Text, Written::Text, kOptTrim},
    {"Brand", &L::Brand, Rule::Text, Written::Text, kOptTrim},
    {"SecondScreenFixed", &L::SecondScreenFixed, Rule::Strict, Written::Digit, kOpt},
};

// --- PosOption: rows in reading order (it decides what survives a bad value) ---------------
using O = TPOSOption;
// Gives SelfCount the value that VoiceCount has at that moment, which is why the SelfCount row
// must stay below the VoiceCount row. With VoiceCount="3" already read, the result is 3; if the
// rows were swapped, it would copy the default instead, which is 1 for a tenant listed in
// VoiceDefaults.
void SelfCountFromVoiceCount(O &o)
{
    o.SelfCount = o.VoiceCount;
}
// A new option needs its name in kPosOptionWritten as well, since the writer is given that list in
// addition to these rows. PartnerPassword is the one row here in the Protected form, so this
// section depends on the context's secret.
const TAttribute<O> kPosOptionRows[] = {
    {"FastMode", &O::FastMode, Rule::Lenient, Written::Word},
    {"EnableScreenSaver", &O::EnableScreenSaver, Rule::Strict, Written::Digit, kOpt},
    {"IdleMinute", &O::IdleMinute, Rule::Integer, Written::Integer, kOpt},
    {"FullScreen", &O::FullScreen, Rule::Strict, Written::Digit, kOpt},
    {"CheckOrderType", &O::CheckOrderType, Rule::Text, Written::Text, kOptTrim},
    {"UnShowSubCategory", &O::UnShowSubCategory, Rule::Strict, Written::Digit, kOpt},
    {"GradeDirectShow", &O::GradeDirectShow, Rule::Strict, Written::Digit, kOpt},
    {"UnShowZeroPrice", &O::UnShowZeroPrice, Rule::Strict, Written::Digit, kOpt},
    {"MaxCategoryRow", &O::MaxCategoryRow, Rule::Integer, Written::Integer, kOpt},
    {"EnableShortcut", &O::EnableShortcut, Rule::Strict, Written::Digit, kOpt},
    {"EnableShowAfterPayment", &O::EnableShowAfterPayment, Rule::Strict, Written::Digit, kOpt},
    {"OptionVersion", &O::OptionVersion, Rule::Integer, Written::Integer, kOpt},
    {"EnablePellowShowAfterPayment",
     &O::EnablePellowShowAfterPayment,
     Rule::Strict,
     Written::Digit,
     kOpt},
    {"VRNShopNo", &O::VRNShopNo, Rule::Text, Written::Text, kOptTrim},
    {"VRNPosNo", &O::VRNPosNo, Rule::Text, Written::Text, kOptTrim},
    {"ShowItemOutCategory", &O::ShowItemOutCategory, Rule::Strict, Written::Digit, kOpt},
    {"ShowOutOrderAnti", &O::ShowOutOrderAnti, Rule::Strict, Written::Digit, kOpt},
    {"PluMode", &O::PluMode, Rule::Strict, Written::Digit, kOpt},
    {"VoiceSpeak", &O::VoiceSpeak, Rule::Strict, Written::Digit, kOpt},
    {"TouchSpeak", &O::TouchSpeak, Rule::Strict, Written::Digit, kOpt},
    {"VoiceEnable", &O::VoiceEnable, Rule::Integer, Written::Integer, kOpt},
    {"VoiceCount", &O::VoiceCount, Rule::Integer, Written::Integer, kOpt},
    {"VoiceSoundType", &O::VoiceSoundType, Rule::Integer, Written::Integer, kOpt},
    {"SelfCount",
     &O::SelfCount,
     Rule::Integer,
     Written::Integer,
     0,
     nullptr,
     &SelfCountFromVoiceCount},
    {"ReturnCount", &O::ReturnCount, Rule::Integer, Written::Integer, kOpt},
    {"TrainCount", &O::TrainCount, Rule::Integer, Written::Integer, kOpt},
    {"FrmBookCode", &O::FrmBookCode, Rule::Text, Written::Text, kOptTrim},
    {"FrmBranchNum", &O::FrmBranchNum, Rule::Integer, Written::Integer, kOpt},
    {"ForceShowPos", &O::ForceShowPos, Rule::Strict, Written::Digit, kOpt},
    {"BarEnableWeighRound", &O::BarEnableWeighRound, Rule::Integer, Written::Integer, kOpt},
    {"DiscountMoney", &O::DiscountMoney, Rule::Integer, Written::Integer, kOpt},
    {"ShowJinUnit", &O::ShowJinUnit, Rule::Integer, Written::Integer, kOpt},
    {"OnlineEnable", &O::OnlineEnable, Rule::Strict, Written::Digit, kOpt},
    {"OnlineOpenEnable", &O::OnlineOpenEnable, Rule::Strict, Written::Digit, kOpt},
    {"ShowSpuItem", &O::ShowSpuItem, Rule::Strict, Written::Digit, kOpt},
    {"YmShowSpuItem", &O::YmShowSpuItem, Rule::Strict, Written::Digit, kOpt},
    {"DiscountVoice", &O::DiscountVoice, Rule::Strict, Written::Digit, kOpt},
    {"DefaultDepositPay", &O::DefaultDepositPay, Rule::Text, Written::Text, kOptTrim},
    {"DefaultCouponType", &O::DefaultCouponType, Rule::Text, Written::Text, kOptTrim},
    {"DefaultDiscountType", &O::DefaultDiscountType, Rule::Text, Written::Text, kOptTrim},
    {"PartnerUserName", &O::PartnerUserName, Rule::Text, Written::Text, kOptTrim},
    {"PartnerPassword", &O::PartnerPassword, Rule::Text, Written::Protected, kOptTrim},
    {"PartnerServerUrl", &O::PartnerServerUrl, Rule::Text, Written::Text, kOptTrim},
};
// Holds the same names as kPosOptionRows but in the order used for writing, which differs:
// VoiceSoundType stands before VoiceCount here, and BarEnableWeighRound, DiscountMoney and
// ShowJinUnit follow DiscountVoice. Keeping a separate list lets the reading order serve the
// dependency between rows without disturbing the layout of the file.
const char *const kPosOptionWritten[] = {
    "FastMode",
    "EnableScreenSaver",
    "IdleMinute",
    "FullScreen",
    "CheckOrderType",
    "UnShowSubCategory",
    "GradeDirectShow",
    "UnShowZeroPrice",
    "MaxCategoryRow",
    "EnableShortcut",
    "EnableShowAfterPayment",
    "OptionVersion",
    "EnablePellowShowAfterPayment",
    "VRNShopNo",
    "VRNPosNo",
    "ShowItemOutCategory",
    "ShowOutOrderAnti",
    "PluMode",
    "VoiceSpeak",
    "TouchSpeak",
    "VoiceEnable",
    "VoiceSoundType",
    "VoiceCount",
    "SelfCount",
    "ReturnCount",
    "TrainCount",
    "FrmBookCode",
    "FrmBranchNum",
    "ForceShowPos",
    "OnlineEnable",
    "OnlineOpenEnable",
    "ShowSpuItem",
    "YmShowSpuItem",
    "DiscountVoice",
    "BarEnableWeighRound",
    "DiscountMoney",
    "ShowJinUnit",
    "DefaultDepositPay",
    "DefaultCouponType",
    "DefaultDiscountType",
    "PartnerUserName",
    "PartnerPassword",
    "PartnerServerUrl",
};

// --- SCalc, MisAllinPay, PluConfig, DepostParam, FaceParam (all guarded) ------------------
using C = TSCalc;
const TAttribute<C> kSCalcRows[] = {
    {"Enabled", &C::Enabled, Rule::Lenient, Written::Word},
    {"Port", &C::Port, Rule::Text, Written::Text, kOptTrim},
    {"DirectShow", &C::DirectShow, Rule::Lenient, Written::Word, kOpt},
    {"CalcType", &C::CalcType, Rule::Text, Written::Text, kOptTrim},
    {"DownPrice", &C::DownPrice, Rule::Lenient, Written::Word, kOpt},
    {"Interval", &C::Interval, Rule::Integer, Written::Integer, kOpt},
    {"ContinuationWay", &C::ContinuationWay, Rule::Lenient, Written::Word, kOpt},
    {"SystemType", &C::SystemType, Rule::Text, Written::Text, kOptTrim},
    {"BaudRate", &C::BaudRate, Rule::Integer, Written::Integer, kOpt},
};

using M = TMisAllinPay;
const TAttribute<M> kMisAllinPayRows[] = {
    {"Enabled", &M::Enabled, Rule::Lenient, Written::Word},
    {"PayType", &M::PayType, Rule::Text, Written::Text, kOptTrim},
    {"AlipayType", &M::AlipayType, Rule::Text, Written::Text, kOptTrim},
    {"AMachine", &M::AMachine, Rule::Text, Written::Text, kOptTrim},
    {"AlipaySn", &M::AlipaySn, Rule::Text, Written::Text, kOptTrim},
};

using U = TPluConfig;
// PluProviderOfGroup uses these as two pairs, PluProvider with AutoDownload for group 0 and
// PluProvider2 with AutoDownload2 for group 1. It tests the family for emptiness to decide whether
// Config.xml is asked, so the trimming matters: a name made only of blanks must come out empty, or
// it would settle the group.
const TAttribute<U> kPluConfigRows[] = {
    {"PluProvider", &U::PluProvider, Rule::Text, Written::Text, kOptTrim},
    {"AutoDownload", &U::AutoDownload, Rule::Lenient, Written::Word, kOpt},
    {"PluProvider2", &U::PluProvider2, Rule::Text, Written::Text, kOptTrim},
    {"AutoDownload2", &U::AutoDownload2, Rule::Lenient, Written::Word, kOpt},
    {"AppliedUpdate", &U::AppliedUpdate, Rule::Lenient, Written::Word, kOpt},
};

using V = TDepostParam;
// These four amounts stand or fall together. TDepostParam::ReadFromNode depends on the success
// result of reading this table, so a row added here also joins that all-or-nothing rule and needs
// a value in Defaults.
const TAttribute<V> kDepostParamRows[] = {
    {"DepositValue1", &V::DepositValue1, Rule::Integer, Written::Integer, kOpt},
    {"DepositValue2", &V::DepositValue2, Rule::Integer, Written::Integer, kOpt},
    {"DepositValue3", &V::DepositValue3, Rule::Integer, Written::Integer, kOpt},
    {"DepositValue4", &V::DepositValue4, Rule::Integer, Written::Integer, kOpt},
};

using F = TFaceParam;
// FacePass is stored in the Protected form, so a file carried to a machine with another key does
// not give the password back.
const TAttribute<F> kFaceParamRows[] = {
    {"FaceUrl", &F::FaceUrl, Rule::Text, Written::Text, kOptTrim},
    {"FaceUser", &F::FaceUser, Rule::Text, Written::Text, kOptTrim},
    {"FacePass", &F::FacePass, Rule::Text, Written::Protected, kOptTrim},
};

using T = TTouchFormStyleXml;
// PositemSize, PosItemHeigh and CategoryHeigh are spelled here exactly as in the stored files.
// Correcting the strings would make the program miss the values that existing files hold.
const TAttribute<T> kTouchFormRows[] = {
    {"ActionPageIndex", &T::ActionPageIndex, Rule::Integer, Written::Integer, kOpt},
    {"CategoryWidth", &T::CategoryWidth, Rule::Integer, Written::Integer, kOpt},
    {"CategorySize", &T::CategorySize, Rule::Integer, Written::Integer, kOpt},
    {"PosItemWidth", &T::PosItemWidth, Rule::Integer, Written::Integer, kOpt},
    {"PositemSize", &T::PositemSize, Rule::Integer, Written::Integer, kOpt},
    {"PosItemHeigh", &T::PosItemHeigh, Rule::Integer, Written::Integer, kOpt},
    {"CategoryHeigh", &T::CategoryHeigh, Rule::Integer, Written::Integer, kOpt},
    {"OrderDetailWidth", &T::OrderDetailWidth, Rule::Integer, Written::Integer, kOpt},
    {"ItemQueryRate", &T::ItemQueryRate, Rule::Integer, Written::Integer, kOpt},
    {"OrderFruitWidth", &T::OrderFruitWidth, Rule::Integer, Written::Integer, kOpt},
    {"POSSystemType", &T::POSSystemType, Rule::Text, Written::Text, kOptTrim},
    {"ShowStandardPrice", &T::ShowStandardPrice, Rule::Strict, Written::Digit, kOpt},
    {"UserJinPrice", &T::UserJinPrice, Rule::Strict, Written::Digit, kOpt},
    {"OrderJin", &T::OrderJin, Rule::Strict, Written::Digit, kOpt},
    {"ShowScreenJin", &T::ShowScreenJin, Rule::Strict, Written::Digit, kOpt},
};

// The section comes in by value with its defaults already set, so callers choose the starting
// point: a plain default object or one built from the context. The array reference lets the
// compiler deduce the row count. The success result of ReadAttributes is dropped here, which means
// a guarded section keeps whatever it held when reading ended; TDepostParam needs that result and
// therefore calls ReadAttributes itself.
template <class S, std::size_t N>
S ReadSection(const pugi::xml_node &node,
              S section,
              const TAttribute<S> (&rows)[N],
              const TDeviceSettingsContext &ctx,
              bool guarded)
{
    detail::ReadAttributes<S>(node, section, rows, SecretOf(ctx), guarded);
    return section;
}

// --- Button lists and the grid setting ------------------------------------------------------
std::string ChildText(const pugi::xml_node &node)
{
    // pugixml returns an empty string, not null, for an element without text, so an empty element
    // simply gives an empty value.
    return detail::TrimText(node.text().get());
}

// Values are matched by element name, so their order within an entry does not matter; unknown
// names are skipped, a repeated one overrides the earlier, and a missing one leaves the member's
// default. Entries keep the order of the document and are not sorted by action_order. There is no
// handler here, so an exception from a bad number would travel up to LoadFromFile and reject the
// whole file.
TActionSequenceList ReadActionList(const pugi::xml_node &list)
{
    TActionSequenceList entries;
    for (const pugi::xml_node &child : list.children("ActionSequence")) {
        TActionSequenceXml entry;
        for (const pugi::xml_node &value : child.children()) {
            const std::string_view name = value.name();
            if (name == "action_name")
                entry.action_name = ChildText(value);
            else if (name == "action_order")
                entry.action_order = ReadSettingInt(ChildText(value));
            else if (name == "action_short_cut")
                entry.action_short_cut = ChildText(value);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The node is passed by value because a pugixml node is only a handle: the children are added to
// the caller's document all the same. The text assignments copy their characters, so the temporary
// strings behind c_str() may end with the statement.
void WriteActionList(pugi::xml_node list, const TActionSequenceList &entries)
{
    for (const TActionSequenceXml &entry : entries) {
        pugi::xml_node node = list.append_child("ActionSequence");
        node.append_child("action_name").text() = detail::TrimText(entry.action_name).c_str();
        node.append_child("action_short_cut").text() =
            detail::TrimText(entry.action_short_cut).c_str();
        node.append_child("action_order").text() = std::to_string(entry.action_order).c_str();
    }
}

} // namespace

// --- Sections -------------------------------------------------------------------------------

TPrinter TPrinter::Clone() const
{
    // Carries over just the six members assigned below. The others, such as LabelWinName,
    // CacheTime and PageSize, stay at the defaults of a new TPrinter, so this is not
    // interchangeable with the ordinary copy constructor. A member added to the struct is left out
    // until it gets a line here.
    TPrinter copy;
    copy.LDN = LDN;
    copy.PortName = PortName;
    copy.WinName = WinName;
    copy.ChoiceName = ChoiceName;
    copy.Auto = Auto;
    copy.BaudRate = BaudRate;
    return copy;
}

// Starts from a new TPrinter rather than from the one in use, so nothing of an earlier
// configuration survives a reload of this element. The read is not guarded, unlike the one for
// PosOption and the sections after it.
TPrinter TPrinter::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TPrinter{}, kPrinterRows, ctx, false);
}
void TPrinter::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<P>(node, *this, kPrinterRows, SecretOf(ctx));
}

TReader TReader::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TReader{}, kReaderRows, ctx, false);
}
void TReader::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<R>(node, *this, kReaderRows, SecretOf(ctx));
}

TCashDrawer TCashDrawer::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TCashDrawer{}, kCashDrawerRows, ctx, false);
}
void TCashDrawer::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<D>(node, *this, kCashDrawerRows, SecretOf(ctx));
}

// Used twice: the settings constructor calls it so that a file without a PoleDisplay element still
// gets the hotline, and ReadFromNode calls it so that the element's attributes are laid over the
// same starting point.
TPoleDisplay TPoleDisplay::Defaults(const TDeviceSettingsContext &ctx)
{
    TPoleDisplay display;
    display.CompanyPhone = ctx.ServiceHotline;
    return display;
}
TPoleDisplay TPoleDisplay::ReadFromNode(const pugi::xml_node &node,
                                        const TDeviceSettingsContext &ctx)
{
    TPoleDisplay display = ReadSection(node, Defaults(ctx), kPoleDisplayRows, ctx, false);
    // Moves tills from the old hotline to the current one. If the superseded number is A and the
    // current one B, a stored A becomes B while a stored C is left alone. Without the test for
    // emptiness, a context with no superseded number would match a blank CompanyPhone and fill it
    // in. The file itself changes only at the next save.
    if (!ctx.SupersededHotline.empty() && display.CompanyPhone == ctx.SupersededHotline)
        display.CompanyPhone = ctx.ServiceHotline;
    // This display model shows the fixed message on its fourth line.
    if (display.Port == "OPOS7200" && !display.FixedIdleMessage.empty())
        display.ScrollingIdleMessage = display.FixedIdleMessage;
    // The adjusted values are ordinary members from here on, so a later save stores them: on that
    // display model the fixed message then also stands in the file as the scrolling one.
    return display;
}
void TPoleDisplay::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<L>(node, *this, kPoleDisplayRows, SecretOf(ctx));
}

TPOSOption TPOSOption::Defaults(const TDeviceSettingsContext &ctx)
{
    TPOSOption option;
    // These are starting values only. ReadFromNode lays the file's attributes over them, so a
    // listed tenant can still store a different count or switch ForceShowPos off.
    if (ctx.TenantIn(tenantlist::VoiceDefaults)) {
        option.VoiceEnable = 1;
        option.VoiceCount = 1;
        option.SelfCount = 1;
    }
    if (ctx.TenantIn(tenantlist::ForceShowPos))
        option.ForceShowPos = true;
    return option;
}
TPOSOption TPOSOption::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, Defaults(ctx), kPosOptionRows, ctx, true);
}
void TPOSOption::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    // This is the one section that hands the writer a separate list of names; the others are
    // written from their rows alone.
    detail::WriteAttributes<O>(node, *this, kPosOptionRows, SecretOf(ctx), kPosOptionWritten);
}

TSCalc TSCalc::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TSCalc{}, kSCalcRows, ctx, true);
}
void TSCalc::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<C>(node, *this, kSCalcRows, SecretOf(ctx));
}

TMisAllinPay TMisAllinPay::ReadFromNode(const pugi::xml_node &node,
                                        const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TMisAllinPay{}, kMisAllinPayRows, ctx, true);
}
void TMisAllinPay::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<M>(node, *this, kMisAllinPayRows, SecretOf(ctx));
}

TPluConfig TPluConfig::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TPluConfig{}, kPluConfigRows, ctx, true);
}
void TPluConfig::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<U>(node, *this, kPluConfigRows, SecretOf(ctx));
}

TDepostParam TDepostParam::Defaults(const TDeviceSettingsContext &ctx)
{
    TDepostParam param;
    // A tenant outside the list keeps the initial values of the struct's members.
    if (ctx.TenantIn(tenantlist::DepositDefaults)) {
        param.DepositValue1 = 50;
        param.DepositValue2 = 100;
        param.DepositValue3 = 200;
        param.DepositValue4 = 500;
    }
    return param;
}
TDepostParam TDepostParam::ReadFromNode(const pugi::xml_node &node,
                                        const TDeviceSettingsContext &ctx)
{
    // Suppose a listed tenant's file holds DepositValue1="30" and an unreadable DepositValue2. The
    // first row may already have put 30 into param when the second fails, so param is rebuilt and
    // the result is 50, 100, 200, 500 rather than 30, 100, 200, 500.
    TDepostParam param = Defaults(ctx);
    // One bad amount puts all four back to the defaults: a half-read set would offer amounts
    // nobody configured together.
    if (!detail::ReadAttributes<V>(node, param, kDepostParamRows, SecretOf(ctx), true))
        param = Defaults(ctx);
    return param;
}
void TDepostParam::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<V>(node, *this, kDepostParamRows, SecretOf(ctx));
}

TFaceParam TFaceParam::ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx)
{
    return ReadSection(node, TFaceParam{}, kFaceParamRows, ctx, true);
}
void TFaceParam::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<F>(node, *this, kFaceParamRows, SecretOf(ctx));
}

TTouchFormStyleXml TTouchFormStyleXml::ReadFromNode(const pugi::xml_node &node,
                                                    const TDeviceSettingsContext &ctx)
{
    // The caller stores the result in an optional member, so even an element without attributes
    // marks the style as present, and SaveToBytes will then write it again.
    return ReadSection(node, TTouchFormStyleXml{}, kTouchFormRows, ctx, true);
}
void TTouchFormStyleXml::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const
{
    detail::WriteAttributes<T>(node, *this, kTouchFormRows, SecretOf(ctx));
}

// --- Grid setting ---------------------------------------------------------------------------

std::string ColumnListToBase64(const std::vector<TColumnCustomSettingXml> &columns)
{
    // Builds a complete XML document of its own, which is carried as Base64 text inside the
    // settings file. The encoding keeps its tags and line ends out of the outer document's markup.
    // ColumnListFromBase64 reverses the steps and looks for the same element names, so a tag
    // changed here must be changed there too.
    pugi::xml_document doc;
    StartGbkXml(doc);
    pugi::xml_node root = doc.append_child("列设置列表");
    for (const TColumnCustomSettingXml &column : columns) {
        pugi::xml_node node = root.append_child("列定制设置");
        node.append_child("列序号").text() = std::to_string(column.Index).c_str();
        node.append_child("列名").text() = detail::TrimText(column.Name).c_str();
        node.append_child("列宽").text() = std::to_string(column.Width).c_str();
        node.append_child("是否可见").text() =
            WriteSettingBool(column.Visible, BoolForm::Sign).c_str();
        node.append_child("是否允许隐藏").text() =
            WriteSettingBool(column.AllowHide, BoolForm::Sign).c_str();
        node.append_child("是否自定义列").text() =
            WriteSettingBool(column.Custom, BoolForm::Sign).c_str();
    }
    const std::string lf = GbkXmlBytes(doc);
    std::string crlf;
    // Only a size hint, allowing for one added carriage return per 16 bytes: 1600 bytes reserve
    // 1700. Shorter lines merely cause the string to grow again.
    crlf.reserve(lf.size() + lf.size() / 16);
    // Turns "a\nb\n" into "a\r\nb\r\n", which the trimming below reduces to "a\r\nb". Going byte
    // by byte is possible in GBK because the second byte of a double-byte character is 0x40 or
    // higher and so can never be mistaken for a line feed.
    for (const char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // The last line carries no line end, as a joined list of lines does not.
    while (!crlf.empty() && (crlf.back() == '\n' || crlf.back() == '\r'))
        crlf.pop_back();
    return core::Base64EncodeStr(crlf);
}

std::vector<TColumnCustomSettingXml> ColumnListFromBase64(std::string_view text)
{
    pugi::xml_document doc;
    // Blanks and line breaks around the Base64 text are removed before decoding, since an XML
    // editor may have indented it. A failure is not handled here;
    // TGridCustomSettingXml::ReadFromNode decides what remains of the grid.
    ParseGbkXml(core::Base64DecodeStr(detail::TrimText(text)), doc);
    std::vector<TColumnCustomSettingXml> columns;
    // The name of the root element is not checked, only those of the entries below it. An entry's
    // missing values keep the defaults of TColumnCustomSettingXml, and unknown ones are passed
    // over.
    for (const pugi::xml_node &node : doc.document_element().children("列定制设置")) {
        TColumnCustomSettingXml column;
        for (const pugi::xml_node &value : node.children()) {
            const std::string_view name = value.name();
            const std::string v = ChildText(value);
            if (name == "列序号")
                column.Index = ReadSettingInt(v);
            else if (name == "列名")
                column.Name = v;
            else if (name == "列宽")
                column.Width = ReadSettingInt(v);
            else if (name == "是否可见")
                column.Visible = ReadStrictBool(v);
            else if (name == "是否允许隐藏")
                column.AllowHide = ReadStrictBool(v);
            else if (name == "是否自定义列")
                column.Custom = ReadStrictBool(v);
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

TGridCustomSettingXml TGridCustomSettingXml::ReadFromNode(const pugi::xml_node &node,
                                                          const TDeviceSettingsContext &)
{
    // Declared outside the try block so that whatever was read before a failure can still be
    // returned. Only core::Exception is absorbed; other exceptions go on to LoadFromFile, which
    // then rejects the file.
    TGridCustomSettingXml grid;
    try {
        for (const pugi::xml_node &setting : node.children("表格定制设置")) {
            if (const pugi::xml_attribute name = setting.attribute("表格名"))
                grid.GridName = detail::TrimText(name.value());
            // Cleared before the new list is decoded. If there are several settings and the second
            // list fails, the grid must not pair the second name with the first one's columns. A
            // later setting without a name attribute, by contrast, keeps the earlier name.
            grid.Columns.reset();
            // Only the first child is looked at, so a column list standing behind another node is
            // not found and Columns stays unset.
            const pugi::xml_node first = setting.first_child();
            if (first && std::string_view(first.name()) == "列定制设置列表")
                grid.Columns = ColumnListFromBase64(first.text().get());
        }
    } catch (const core::Exception &) {
        // The grid keeps what was read before: a stored column list that cannot be read leaves
        // the grid with its name and the sale screen's own columns.
    }
    return grid;
}

void TGridCustomSettingXml::WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &) const
{
    pugi::xml_node setting = node.append_child("表格定制设置");
    setting.append_attribute("表格名") = detail::TrimText(GridName).c_str();
    // The list element is written even when Columns is unset, holding an encoded list without
    // entries. Reading that back gives an empty vector, which is not the same state as an unset
    // one.
    setting.append_child("列定制设置列表").text() =
        ColumnListToBase64(Columns ? *Columns : std::vector<TColumnCustomSettingXml>{}).c_str();
}

// --- Context --------------------------------------------------------------------------------

std::shared_ptr<const TDeviceSettingsContext>
TDeviceSettingsContext::ForProgram(const AppPaths &paths)
{
    // Filled through a non-const pointer and returned as a pointer to const, so the context no
    // longer changes once others share it. Replacing it goes through SetDeviceSettingsContext.
    auto ctx = std::make_shared<TDeviceSettingsContext>();
    ctx->ProgramDir = paths.ProgramDir();
    const auto settings = platform::SettingsFile::InProgramDir(paths.ProgramDir());
    ctx->BookCode = ReadTillIdentity(settings).BookCode;
    ctx->ServiceHotline = settings.Read("ServiceHotline").value_or("");
    // A missing setting becomes an empty string, and that switches off the hotline replacement in
    // TPoleDisplay::ReadFromNode.
    ctx->SupersededHotline = settings.Read("SupersededServiceHotline").value_or("");
    ctx->TenantLists = TTenantLists::Load(paths.TenantListsFile());
    // This step can write to disk: LocalSecret creates the key file when it finds no key, and
    // throws when no random bytes can be had. In that case no context is returned.
    ctx->Secret = std::make_shared<LocalSecret>(paths.LocalKeyFile());
    return ctx;
}

// --- The settings object --------------------------------------------------------------------

TRetailPosConfig::TRetailPosConfig(std::shared_ptr<const TDeviceSettingsContext> ctx)
    : m_ctx(std::move(ctx))
{
    // The context must not be null, as it is dereferenced from here on. These three sections have
    // defaults that depend on the tenant or the hotline, and setting them before the file is read
    // covers files that lack the element.
    PoleDisplay = TPoleDisplay::Defaults(*m_ctx);
    PosOption = TPOSOption::Defaults(*m_ctx);
    DepostParam = TDepostParam::Defaults(*m_ctx);
    const auto file = FileName();
    // On a first start the defaults are written out at once, so there is a file to edit and the
    // next start takes the loading branch.
    if (std::filesystem::exists(file))
        LoadFromFile(file);
    else
        SaveToFile(file);
    // Comes after both branches because it compares two sections, and the file may hold Printer
    // and CashDrawer in either order.
    ComputePrinterDriven();
}

void TRetailPosConfig::ComputePrinterDriven()
{
    // The names must match exactly, including case. A drawer on port "Counter" is driven by a
    // printer whose WinName is "Counter", but not by "counter", and a disabled drawer never is.
    CashDrawer.PrinterDriven = CashDrawer.Enabled && CashDrawer.Port == Printer.WinName;
}

void TRetailPosConfig::LoadFromFile(const std::filesystem::path &file)
{
    // Sections go into a copy, so an error halfway through leaves this object as it was. Because
    // the copy starts from the current values, an element missing from the file keeps what the
    // object already held.
    TRetailPosConfig loaded = *this;
    try {
        pugi::xml_document doc;
        detail::ReadSettingsDocument(file, doc);
        const TDeviceSettingsContext &ctx = *m_ctx;
        for (const pugi::xml_node &node : doc.document_element().children()) {
            if (node.type() != pugi::node_element)
                continue;
            // The order of the elements is free. An unknown name is ignored, and if a name occurs
            // twice the later element wins.
            const std::string_view name = node.name();
            if (name == "Printer")
                loaded.Printer = TPrinter::ReadFromNode(node, ctx);
            else if (name == "Reader")
                loaded.Reader = TReader::ReadFromNode(node, ctx);
            else if (name == "CashDrawer")
                loaded.CashDrawer = TCashDrawer::ReadFromNode(node, ctx);
            else if (name == "PoleDisplay")
                loaded.PoleDisplay = TPoleDisplay::ReadFromNode(node, ctx);
            else if (name == "PosOption") {
                loaded.PosOption = TPOSOption::ReadFromNode(node, ctx);
                // Applied after the attributes have been read, so for a listed tenant it overrides
                // even a stored "off". ForceShowPos works the other way round: it is set in
                // Defaults, and the file may change it.
                if (ctx.TenantIn(tenantlist::YmShowSpuItem))
                    loaded.PosOption.YmShowSpuItem = true;
            } else if (name == "SCalc")
                loaded.SCalc = TSCalc::ReadFromNode(node, ctx);
            else if (name == "MisAllinPay")
                loaded.MisAllinPay = TMisAllinPay::ReadFromNode(node, ctx);
            else if (name == "PluConfig")
                loaded.PluConfig = TPluConfig::ReadFromNode(node, ctx);
            else if (name == "DepostParam")
                loaded.DepostParam = TDepostParam::ReadFromNode(node, ctx);
            else if (name == "FaceParam")
                loaded.FaceParam = TFaceParam::ReadFromNode(node, ctx);
            else if (name == "TouchFormStyleXml")
                loaded.TouchFormStyleXml = TTouchFormStyleXml::ReadFromNode(node, ctx);
            else if (name == "NewOrderDetailGridSetting")
                loaded.NewOrderDetailGridSetting = TGridCustomSettingXml::ReadFromNode(node, ctx);
            else if (name == "ActionSequence_List")
                loaded.ActionSequenceList = ReadActionList(node);
            else if (name == "DetailActionSequence_List")
                loaded.DetailActionSequenceList = ReadActionList(node);
            else if (name == "InputActionSequence_List")
                loaded.InputActionSequenceList = ReadActionList(node);
            else if (name == "CardActionSequence_List")
                loaded.CardActionSequenceList = ReadActionList(node);
        }
    } catch (const std::exception &e) {
        // Every standard exception, whether from reading, parsing or a bad value, leaves as this
        // one type, so callers need a single handler; the original text is kept at the end of the
        // message.
        throw ENoConfigFileError(std::string(kPosConfigLoadError) + e.what());
    }
    *this = std::move(loaded);
}

void TRetailPosConfig::SaveToFile(const std::filesystem::path &file) const
{
    // The bytes are complete before the file is touched, so an exception while building them
    // leaves the stored file unchanged.
    core::WriteFileAtomically(file, SaveToBytes());
}

std::string TRetailPosConfig::SaveToBytes() const
{
    const TDeviceSettingsContext &ctx = *m_ctx;
    pugi::xml_document doc;
    StartGbkXml(doc);
    pugi::xml_node root = doc.append_child("PosConfig");
    Printer.WriteToNode(root.append_child("Printer"), ctx);
    Reader.WriteToNode(root.append_child("Reader"), ctx);
    CashDrawer.WriteToNode(root.append_child("CashDrawer"), ctx);
    PoleDisplay.WriteToNode(root.append_child("PoleDisplay"), ctx);
    PosOption.WriteToNode(root.append_child("PosOption"), ctx);
    SCalc.WriteToNode(root.append_child("SCalc"), ctx);
    MisAllinPay.WriteToNode(root.append_child("MisAllinPay"), ctx);
    PluConfig.WriteToNode(root.append_child("PluConfig"), ctx);
    DepostParam.WriteToNode(root.append_child("DepostParam"), ctx);
    FaceParam.WriteToNode(root.append_child("FaceParam"), ctx);
    // An optional section is written only when it is set, so loading and saving does not add
    // elements that the file never had.
    if (TouchFormStyleXml)
        TouchFormStyleXml->WriteToNode(root.append_child("TouchFormStyleXml"), ctx);
    if (NewOrderDetailGridSetting)
        NewOrderDetailGridSetting->WriteToNode(root.append_child("NewOrderDetailGridSetting"), ctx);
    // Pointers to the optional members avoid copying the lists. In the loop below, *list is the
    // optional being tested and **list the entries inside it; a list that is set but empty still
    // gets its element, which keeps it distinct from one that is absent.
    const std::pair<const char *, const std::optional<TActionSequenceList> *> lists[] = {
        {"ActionSequence_List", &ActionSequenceList},
        {"DetailActionSequence_List", &DetailActionSequenceList},
        {"InputActionSequence_List", &InputActionSequenceList},
        {"CardActionSequence_List", &CardActionSequenceList},
    };
    for (const auto &[name, list] : lists)
        if (*list)
            WriteActionList(root.append_child(name), **list);
    return GbkXmlBytes(doc);
}

// --- The process-wide instance --------------------------------------------------------------

namespace {

// The lock guards the pointer, not the context behind it: that one is const, so callers may go on
// using their copy of the pointer without holding the lock.
struct TContextHolder
{
    std::mutex lock;
    std::shared_ptr<const TDeviceSettingsContext> ctx;
};

TContextHolder &Context()
{
    // Created on first use, which C++ makes thread-safe, so code running during static
    // initialization elsewhere does not meet an unconstructed mutex.
    static TContextHolder holder;
    return holder;
}

TSettingsInstance<TRetailPosConfig> &PosConfigInstance()
{
    static TSettingsInstance<TRetailPosConfig> instance;
    return instance;
}

} // namespace

void SetDeviceSettingsContext(std::shared_ptr<const TDeviceSettingsContext> ctx)
{
    {
        // The inner block releases the lock before the settings instances are reset, so their code
        // never runs under it. The new context goes in first: an instance rebuilt right after the
        // reset must not pick up the old one.
        TContextHolder &holder = Context();
        std::lock_guard guard(holder.lock);
        holder.ctx = std::move(ctx);
    }
    PosConfigInstance().Set(nullptr);
    ResetICCardConfigInstance();
}

std::shared_ptr<const TDeviceSettingsContext> DeviceSettingsContext()
{
    TContextHolder &holder = Context();
    // The lock is held while the context is built, so two threads asking at once get the same one
    // and the key file is created by only one of them. ForProgram must therefore not call back
    // into this function, as std::mutex cannot be locked twice by one thread. If it throws, the
    // pointer stays null and the next call tries again.
    std::lock_guard guard(holder.lock);
    if (!holder.ctx)
        holder.ctx = TDeviceSettingsContext::ForProgram(AppPaths::ForRunningProgram());
    return holder.ctx;
}

std::shared_ptr<const TRetailPosConfig> GetRetailPosConfig()
{
    // The argument is evaluated first, so the context's lock has been taken and released before
    // the instance is entered.
    return PosConfigInstance().Get(DeviceSettingsContext());
}

std::shared_ptr<const TRetailPosConfig> TRetailPosConfig::SaveAndReload() const
{
    // Publishes an object read back from the file instead of this one, so users see the derived
    // and tenant-dependent values as after a restart. This object is not changed.
    SaveToFile(FileName());
    return ReloadInstance();
}

std::shared_ptr<const TRetailPosConfig> TRetailPosConfig::ReloadInstance() const
{
    // Takes only the context from this object; unsaved member values are not carried over. If the
    // constructor throws, Set is not reached and the previous instance stays in place. Code still
    // holding the earlier pointer keeps its old settings until it asks again.
    auto fresh = std::make_shared<const TRetailPosConfig>(m_ctx);
    PosConfigInstance().Set(fresh);
    return fresh;
}

} // namespace config
