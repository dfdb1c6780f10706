// The till's device settings file PosConfig.xml beside the program: receipt printer, card reader,
// cash drawer, customer display, scale, bank terminal, label-scale download, card deposits, face
// terminal, the front-end options and the touch layout. One process-wide immutable instance is
// read by the whole till; the settings screen changes a copy and calls SaveAndReload, which swaps
// the instance, so whoever holds the old one (a worker job) keeps a valid object.
//
// Each section is a plain struct with one field per attribute; its reading rules, defaults and
// written forms are one attribute table in PosConfig.cpp.
#pragma once

#include "config/ConfigErrors.h"
#include "config/LocalSecret.h"
#include "config/TenantLists.h"

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace config {

//! The tag printer's entry that writes the tags to a PDF file instead of a printer.
inline constexpr const char *kPriceTagFileTarget = "PDF文件";

class AppPaths;

//! What the settings files need of the installation: the program folder, the tenant and its
//! lists, the service hotlines and the key that protects the passwords at rest.
struct TDeviceSettingsContext
{
    std::filesystem::path ProgramDir;
    std::string BookCode;
    TTenantLists TenantLists;
    //! The hotline shown on the customer screen (settings key "ServiceHotline").
    std::string ServiceHotline;
    //! A retired hotline that stored files may still hold ("SupersededServiceHotline").
    std::string SupersededHotline;
    //! Protects FacePass and the partner password; null writes them as they are.
    std::shared_ptr<const LocalSecret> Secret;

    bool TenantIn(std::string_view list) const { return TenantLists.Contains(list, BookCode); }

    //! From the files beside the program: TillSettings.ini (book code, hotlines), TenantLists.ini
    //! and the local key.
    static std::shared_ptr<const TDeviceSettingsContext> ForProgram(const AppPaths &paths);
};

struct TPrinter
{
    std::string LDN;
    std::string PortName;
    //! The receipt printer: a brand key, a port name ("COM3", "LPT1") or a printer name.
    std::string WinName;
    std::string ChoiceName;
    //! Print at once instead of showing a preview first.
    bool Auto = true;
    int BaudRate = 9600;
    std::string LabelWinName;
    //! The tag printer: a system printer's name, or kPriceTagFileTarget for PDF files in the
    //! program folder's "PriceTags".
    std::string PriceTagWinName;
    bool EnableInvoice = false;
    bool PriceTagCenter = false;
    //! Pause in milliseconds after each chunk of a serial receipt.
    int CacheTime = 300;
    //! Lines per chunk of a serial receipt.
    int PageSize = 20;
    bool Error = false;

    //! LDN, PortName, WinName, ChoiceName, Auto and BaudRate copied, the rest at defaults.
    TPrinter Clone() const;
    static TPrinter ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TReader
{
    std::string Name;
    std::string DriverName;
    //! "USB" or "COM".
    std::string PortType;
    int PortNum = 0;
    int BaudRate = 0;
    bool Auto = false;
    bool CardDeliver = false;
    //! "Mifare1", "4442" or "0000".
    std::string CardType;
    std::string PasswdKeyType;

    TReader Clone() const { return *this; }
    static TReader ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TCashDrawer
{
    bool Enabled = false;
    std::string TriggerCommand;
    std::string Port;
    int TriggerRepeatCount = 0;
    //! Never stored: Enabled and Port equal to the printer's WinName, computed at construction.
    bool PrinterDriven = false;

    static TCashDrawer ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TPoleDisplay
{
    bool Enabled = false;
    std::string Port;
    std::string DeviceName = "PARLineDisplay";
    std::string ScrollingIdleMessage;
    std::string MessageColor;
    std::string MessageShowType;
    std::string FixedIdleMessage;
    int ShowType = 0;
    int SecondScreenTop = 0;
    int SecondScreenLeft = 800;
    int SecondScreenWidth = 800;
    int SecondScreenHeight = 600;
    int ImageTime = 8;
    int ImageCount = 8;
    bool MessageFixed = false;
    std::string CompanyPhone;
    std::string Brand;
    bool SecondScreenFixed = false;

    static TPoleDisplay Defaults(const TDeviceSettingsContext &ctx);
    static TPoleDisplay ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TPOSOption
{
    bool FastMode = true;
    bool EnableScreenSaver = false;
    int IdleMinute = 0;
    bool FullScreen = true;
    bool EnableShortcut = false;
    std::string CheckOrderType = "批量商品盘点";
    bool UnShowSubCategory = false;
    bool GradeDirectShow = false;
    bool UnShowZeroPrice = false;
    int MaxCategoryRow = 1;
    bool EnableShowAfterPayment = false;
    bool EnablePellowShowAfterPayment = true;
    int OptionVersion = 1;
    std::string VRNShopNo;
    std::string VRNPosNo;
    bool ShowItemOutCategory = false;
    bool ShowOutOrderAnti = false;
    bool PluMode = false;
    int VoiceEnable = 0;
    int VoiceSoundType = 0;
    bool VoiceSpeak = false;
    bool TouchSpeak = true;
    int VoiceCount = 0;
    int SelfCount = 0;
    int ReturnCount = 0;
    int TrainCount = 0;
    std::string FrmBookCode;
    int FrmBranchNum = 0;
    bool ForceShowPos = false;
    bool OnlineEnable = false;
    bool OnlineOpenEnable = false;
    int BarEnableWeighRound = 0;
    std::string DefaultDepositPay;
    std::string DefaultDiscountType;
    std::string DefaultCouponType = "抖音";
    std::string PartnerUserName;
    //! Kept protected at rest; never logged.
    std::string PartnerPassword;
    std::string PartnerServerUrl;
    bool ShowSpuItem = false;
    bool YmShowSpuItem = false;
    bool DiscountVoice = false;
    int DiscountMoney = 0;
    int ShowJinUnit = 0;

    //! The defaults, with the tenant rules for VoiceEnable, VoiceCount, SelfCount, ForceShowPos.
    static TPOSOption Defaults(const TDeviceSettingsContext &ctx);
    static TPOSOption ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TSCalc
{
    bool Enabled = false;
    std::string Port;
    bool DirectShow = true;
    std::string CalcType = "DS1X";
    bool DownPrice = false;
    int Interval = 200;
    bool ContinuationWay = false;
    //! The till model chosen on the settings screen.
    std::string SystemType;
    int BaudRate = 9600;

    static TSCalc ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TMisAllinPay
{
    bool Enabled = false;
    std::string PayType = "通联商务";
    std::string AlipayType;
    std::string AMachine;
    std::string AlipaySn;

    static TMisAllinPay ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TPluConfig
{
    std::string PluProvider;
    bool AutoDownload = true;
    std::string PluProvider2;
    bool AutoDownload2 = false;
    bool AppliedUpdate = false;

    static TPluConfig ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TDepostParam
{
    int DepositValue1 = 100;
    int DepositValue2 = 200;
    int DepositValue3 = 300;
    int DepositValue4 = 500;

    //! 100, 200, 300, 500; 50, 100, 200, 500 for the tenants of the deposit list.
    static TDepostParam Defaults(const TDeviceSettingsContext &ctx);
    static TDepostParam ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TFaceParam
{
    std::string FaceUrl;
    std::string FaceUser;
    //! Kept protected at rest; never logged.
    std::string FacePass;

    static TFaceParam ReadFromNode(const pugi::xml_node &node, const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

struct TTouchFormStyleXml
{
    int ActionPageIndex = 0;
    int CategoryWidth = 0;
    int CategorySize = 0;
    int PosItemWidth = 0;
    int PositemSize = 0;
    int PosItemHeigh = 0;
    int CategoryHeigh = 0;
    bool ShowStandardPrice = false;
    int OrderDetailWidth = 0;
    int ItemQueryRate = 0;
    int OrderFruitWidth = 0;
    bool UserJinPrice = false;
    bool OrderJin = false;
    bool ShowScreenJin = false;
    std::string POSSystemType;

    static TTouchFormStyleXml ReadFromNode(const pugi::xml_node &node,
                                           const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

//! One button of a configurable button list.
struct TActionSequenceXml
{
    std::string action_name;
    int action_order = 0;
    std::string action_short_cut;
};
using TActionSequenceList = std::vector<TActionSequenceXml>;

//! One column of the sale screen's order grid.
struct TColumnCustomSettingXml
{
    int Index = 0;          //!< "列序号"
    std::string Name;       //!< "列名"
    int Width = 0;          //!< "列宽"
    bool Visible = false;   //!< "是否可见"
    bool AllowHide = false; //!< "是否允许隐藏"
    bool Custom = false;    //!< "是否自定义列"
};

struct TGridCustomSettingXml
{
    std::string GridName;
    //! Absent when the stored column list could not be read.
    std::optional<std::vector<TColumnCustomSettingXml>> Columns;

    static TGridCustomSettingXml ReadFromNode(const pugi::xml_node &node,
                                              const TDeviceSettingsContext &ctx);
    void WriteToNode(pugi::xml_node node, const TDeviceSettingsContext &ctx) const;
};

//! The column list as its Base64 text (a GBK document, lines joined CR LF), and back; reading
//! throws core::Exception when the text is not such a document or a value is refused.
std::string ColumnListToBase64(const std::vector<TColumnCustomSettingXml> &columns);
std::vector<TColumnCustomSettingXml> ColumnListFromBase64(std::string_view text);

class TRetailPosConfig
{
public:
    //! The default sections; then the file is loaded when it exists, else written with the
    //! defaults; then PrinterDriven is computed. Throws ENoConfigFileError for a file that cannot
    //! be read, and what writing raises for one that cannot be created.
    explicit TRetailPosConfig(std::shared_ptr<const TDeviceSettingsContext> ctx);

    TCashDrawer CashDrawer;
    TPoleDisplay PoleDisplay;
    TPOSOption PosOption;
    TPrinter Printer;
    TReader Reader;
    TSCalc SCalc;
    TMisAllinPay MisAllinPay;
    TPluConfig PluConfig;
    TDepostParam DepostParam;
    TFaceParam FaceParam;
    std::optional<TTouchFormStyleXml> TouchFormStyleXml;
    std::optional<TActionSequenceList> ActionSequenceList;
    std::optional<TActionSequenceList> DetailActionSequenceList;
    std::optional<TActionSequenceList> InputActionSequenceList;
    std::optional<TActionSequenceList> CardActionSequenceList;
    std::optional<TGridCustomSettingXml> NewOrderDetailGridSetting;

    //! Replaces the sections by the file's; on ENoConfigFileError nothing has changed.
    void LoadFromFile(const std::filesystem::path &file);
    //! Writes the whole document, replacing the file in one step.
    void SaveToFile(const std::filesystem::path &file) const;
    //! The GBK document SaveToFile writes.
    std::string SaveToBytes() const;
    //! Writes this object to the file, reads it back into a new instance and makes that the
    //! process-wide one; answers the new instance. This object stays valid.
    std::shared_ptr<const TRetailPosConfig> SaveAndReload() const;
    //! The second half of SaveAndReload, for a file written already (with a set of files):
    //! reads the file into a new process-wide instance and answers it.
    std::shared_ptr<const TRetailPosConfig> ReloadInstance() const;

    std::filesystem::path FileName() const { return m_ctx->ProgramDir / "PosConfig.xml"; }
    const TDeviceSettingsContext &Context() const { return *m_ctx; }

private:
    void ComputePrinterDriven();

    std::shared_ptr<const TDeviceSettingsContext> m_ctx;
};

//! Sets what the settings files are read with (start-up, tests) and drops the instances held.
void SetDeviceSettingsContext(std::shared_ptr<const TDeviceSettingsContext> ctx);
//! The context set, or one for the running program when none was.
std::shared_ptr<const TDeviceSettingsContext> DeviceSettingsContext();

//! The process-wide instance, constructed on first use; when construction throws, nothing is
//! kept and the next call tries again.
std::shared_ptr<const TRetailPosConfig> GetRetailPosConfig();

} // namespace config
