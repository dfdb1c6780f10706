// Config.xml beside the program: the tenant's servers, dial-up, automatic tips, fingerprint,
// view style, local data and recognition settings, and the label-scale providers. The file is
// GBK; every value is an attribute of its section's element. Reading follows each attribute's
// rule (required or optional, trimmed or not, clamps); writing puts the sections and attributes
// in a fixed order and replaces the file whole, so a crash never leaves half a file.
#pragma once

#include "config/ConfigErrors.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

namespace config {

class LocalSecret;

//! The deployment's built-in hosts and the retired gift-card addresses with their replacements.
struct TConfigDefaults
{
    std::string AllPayIP;
    std::string OMSIP;
    std::string GiftIP;
    std::string TundraOMSIP;
    std::string MeadowIP;
    std::string JavaOMSIP;
    //! A GiftIP read as a key here becomes its value.
    std::map<std::string, std::string> RetiredGiftIP;

    // --- The tenant's server set and the update hand-over ---------------------------------------
    //! The production host of the member-service gateway (the server set writes it).
    std::string MSNIP;
    //! The tenant proxy that publishes the server set, and the one of the test environment
    //! (also the alternative host of the proxy's look-ups); host with an optional ":port", or a
    //! "http://" / "https://" address.
    std::string TenantProxyHost;
    std::string TenantProxyTestHost;
    //! The hosts the server set writes in the test environment.
    struct TTestHosts
    {
        std::string MSNIP;
        std::string AllPayIP;
        std::string OMSIP;
        std::string GiftIP;
        std::string JavaOMSIP;
        std::string TundraOMSIP;
        std::string MeadowIP;
        std::string MiniAllPayIP;
        std::string KivRetailIp;
        std::string PosGatewayUrl;
    } Test;
    //! The update client's not-configured address: while "TargetURL" holds it, no check is made.
    std::string UpdatePlaceholderUrl;
    //! The sibling updater's default download address (ends with "/Bramble/").
    std::string NimbusDownloadUrl;
    //! Pairs of business-server addresses that name the same server ("a|b;c|d").
    std::vector<std::pair<std::string, std::string>> ServerAliases;
};

//! The deployment's defaults from the settings file beside the program: keys "DefaultAllPayIP",
//! "DefaultOMSIP", "DefaultGiftIP", "DefaultTundraOMSIP", "DefaultMeadowIP", "DefaultJavaOMSIP"
//! and "RetiredGiftIP" ("old=new;old=new"); "DefaultMSNIP", "TenantProxyHost",
//! "TenantProxyTestHost", the test hosts "TestMSNIP", "TestAllPayIP", "TestOMSIP", "TestGiftIP",
//! "TestJavaOMSIP", "TestTundraOMSIP", "TestMeadowIP", "TestMiniAllPayIP", "TestKivRetailIp",
//! "TestPosGatewayUrl", "UpdatePlaceholderUrl", "NimbusDownloadUrl" and "ServerAliases"
//! ("a|b;c|d"). Missing keys leave the value empty.
TConfigDefaults ReadConfigDefaults(const std::filesystem::path &settingsFile);

struct TClientBizServer
{
    explicit TClientBizServer(const TConfigDefaults &defaults = {});

    std::string TargetUrl = "http://localhost:30000/Bin";
    std::string ServerName = "默认服务器";
    int PayPort = 80;
    bool UserRPC = false;
    std::string SynchIP;
    std::string AllInPayIP;
    std::string MSNIP;
    std::string AllPayIP;
    std::string OMSIP;
    std::string GiftIP;
    std::string TundraOMSIP;
    std::string MeadowIP;
    std::string MiniAllPayIP;
    std::string KivRetailIp;
    std::string DeployEnvironment;
    std::string PosGatewayUrl;
    std::string QrcodeUrl;
    std::string JavaOMSIP;
    std::string PayHide;
    std::string PosDebug;
    std::string PayBranchs;
};

struct TDial
{
    std::string Name;
    std::string UserName;
    //! The plain password in memory; Config.xml holds it protected.
    std::string Password;
    bool Auto = false;
};

struct TAutomatic
{
    bool Auto = false;
    bool AutoShowCardBirthTips = false;
    bool AutoShowClientBirthTips = false;
};

struct TFinger
{
    bool Enable = false;
};

struct TViewStyle
{
    bool ShowCustomProperties = true;
    bool ShowLOGO = true;
    std::string LastWarning;
    bool CenterCardMode = false;
};

struct TDBServer
{
    //! Always on and never stored: the service factories use the local database.
    bool LocalDataMode = true;
    int DownLoadRate = 0;
    std::string Path;
    bool AutoSynch = true;
    int AutoSynchMinutes = 20;
    bool DownLoadPosCollect = false;
    int ItemFilterType = 0;
    std::string BatchId;
    bool EnableVoiceInput = false;
    bool EnableBarQuery = false;
    std::string AIServerUrl;
    bool EnableAI = false;
    std::string AIType;
    std::string AIClient;
    int AIX = 0;
    int AIY = 0;
    int AIWidth = 0;
    int AIHeight = 0;
    int AIWeight = 30;
    int AIRepeatWeight = 10;
    std::string AIShowType;
    bool AIWeightEnable = true;
    std::string AIEndDay;
    int AICamera = 0;
    int AlipayBCType = 0;
    int AINewVersion = 0;
    int AIUpgrade = 0;
    int DownImageAll = 0;
    int WeixinType = 0;
    std::string WeixinPort;
    int OnlinePay = 0;
    int AITime = 1;
    int AlipayTypeEnable = 0;
    int EnableKitItemQuery = 0;
    int NewNimbus = 0;
};

struct THandyTerminal
{
    std::string Provider;
    std::string PluProvider;
    bool AutoDownload = true;
    std::string PluProvider2;
    bool AutoDownload2 = false;
};

//! The text every load failure begins with; the cause follows directly.
inline constexpr std::string_view kConfigFileError = "配置文件(Config.xml)出错，请重新配置!";

class TConfig
{
public:
    //! Sections with their defaults; no file is touched. `secret` protects the dial-up password
    //! (without one it is stored as it is).
    explicit TConfig(std::filesystem::path fileName,
                     TConfigDefaults defaults = {},
                     std::shared_ptr<const LocalSecret> secret = nullptr);
    ~TConfig();

    //! Loads the file when it exists, otherwise writes the defaults to it.
    static std::unique_ptr<TConfig> Create(const std::filesystem::path &fileName,
                                           TConfigDefaults defaults = {},
                                           std::shared_ptr<const LocalSecret> secret = nullptr);

    const std::filesystem::path &FileName() const { return m_fileName; }

    //! EClientHint kConfigFileError + the cause for any error of opening, parsing or reading;
    //! the sections read before the error stay replaced.
    void LoadFromFile(const std::filesystem::path &fileName);
    //! Reads a GBK document (the bytes of a file).
    void LoadFromBytes(std::string_view gbkBytes);
    //! Writes to the file name kept at creation.
    void Save() const;
    //! Replaces the file whole; EInOutError when it cannot be written.
    void SaveToFile(const std::filesystem::path &fileName) const;
    //! The GBK document.
    std::string SaveToBytes() const;

    TDial Dial;
    TClientBizServer ClientBizServer;
    TAutomatic Automatic;
    TFinger Finger;
    TViewStyle ViewStyle;
    TDBServer DBServer;
    THandyTerminal HandyTerminal;

private:
    void ReadSections(const pugi::xml_node &root);
    void WriteSections(pugi::xml_node &root) const;

    std::filesystem::path m_fileName;
    TConfigDefaults m_defaults;
    std::shared_ptr<const LocalSecret> m_secret;
};

} // namespace config
