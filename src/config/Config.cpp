/*
 * Reads and writes the till's XML settings, one element per section and one attribute per value.
 * Loading runs from Create through LoadFromFile and LoadFromBytes to ReadSections, which rebuilds
 * a section's struct from its defaults and then overlays the attributes found; a section absent
 * from the file keeps its current values. Saving goes the other way, from the structs through
 * WriteSections into a fresh document that replaces the file. The defaults come from a separate
 * settings file and have to be read before a TConfig is built.
 */
#include "config/Config.h"

#include "config/GbkXml.h"
#include "config/LocalSecret.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "platform/SettingsFile.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace config {

namespace {

// Returns a string of its own, so callers may pass a temporary, as ReqText does with Raw's result.
std::string Trim(std::string_view text)
{
    return std::string(core::TrimControl(text));
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The cast matters for bytes above 127: tolower is undefined for the negative values a plain
    // char may give them.
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole text must be one number that fits an int: "+5" gives 5, while "", "5 " and
// "99999999999" give nothing. The plus sign is removed first because from_chars does not accept
// it.
std::optional<int> TryInt(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Tries the words in any letter case, then whole numbers, then decimals; any number but zero is
// true. "TRUE" and "2" are true, "0.0" is false, "yes" and "" give nothing.
std::optional<bool> TryBool(std::string_view text)
{
    const std::string lower = Lower(text);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    if (const auto number = TryInt(text))
        return *number != 0;
    // A number with decimals counts too ("1.0"), as the reading rule takes any number.
    if (!text.empty()) {
        // strtod needs a terminated string, which a string_view does not promise.
        const std::string copy(text);
        char *end = nullptr;
        const double value = std::strtod(copy.c_str(), &end);
        // The text has to be used up to its end, so "1.0a" is no number. Letters x and p are ruled
        // out because strtod would also take hexadecimal forms such as "0x10".
        if (end == copy.c_str() + copy.size() && copy.find_first_of("xXpP") == std::string::npos)
            return value != 0.0;
    }
    return std::nullopt;
}

// One section element: every attribute read by its rule.
class Reader
{
public:
    explicit Reader(const pugi::xml_node &node)
        : m_node(node)
    {}

    // True for an attribute that is present but empty, which Raw cannot tell from a missing one:
    // both read as "".
    bool Has(const char *name) const { return m_node.attribute(name); }
    std::string Raw(const char *name) const { return m_node.attribute(name).value(); }

    // A missing attribute is no error here but yields "", which then replaces whatever default the
    // field had.
    std::string ReqText(const char *name, bool trim) const
    {
        return trim ? Trim(Raw(name)) : Raw(name);
    }
    // Only absence keeps the field's value; an attribute present as "" empties it.
    void OptText(const char *name, std::string &field, bool trim = true) const
    {
        if (Has(name))
            field = ReqText(name, trim);
    }
    // Throws for a missing attribute too, since its text is "" and that is no Boolean.
    bool ReqBool(const char *name) const
    {
        const std::string text = Raw(name);
        const auto value = TryBool(text);
        if (!value)
            throw core::EConvertError(core::Format("'%s' is not a valid Boolean value", text));
        return *value;
    }
    // Optional means it may be absent. A value that is present but unreadable, even an empty one,
    // still throws.
    void OptBool(const char *name, bool &field) const
    {
        if (Has(name))
            field = ReqBool(name);
    }
    // The text is not trimmed, so " 5" throws just as a missing attribute does.
    int ReqInt(const char *name) const
    {
        const std::string text = Raw(name);
        const auto value = TryInt(text);
        if (!value)
            throw core::EConvertError(core::Format("'%s' is not a valid integer value", text));
        return *value;
    }
    void OptInt(const char *name, int &field) const
    {
        if (Has(name))
            field = ReqInt(name);
    }

private:
    pugi::xml_node m_node;
};

class Writer
{
public:
    // A pugi node is a handle, so the copy held here writes into the caller's document.
    // append_attribute does not look for an existing name, so each name should be written once to
    // a new element.
    explicit Writer(pugi::xml_node node)
        : m_node(node)
    {}
    void Text(const char *name, std::string_view value, bool trim = true)
    {
        const std::string text = trim ? Trim(value) : std::string(value);
        m_node.append_attribute(name) = text.c_str();
    }
    // Leaves a blank value out of the file altogether; OptText then keeps the struct's own value
    // on the next load.
    void TextIfAny(const char *name, std::string_view value)
    {
        if (!Trim(value).empty())
            Text(name, value);
    }
    // TryBool reads these back as whole numbers.
    void Bool(const char *name, bool value) { m_node.append_attribute(name) = value ? "1" : "0"; }
    void Int(const char *name, int value)
    {
        m_node.append_attribute(name) = std::to_string(value).c_str();
    }

private:
    pugi::xml_node m_node;
};

TClientBizServer ReadClientBizServer(const Reader &r, const TConfigDefaults &defaults)
{
    // Starts from the configured defaults, so an address missing from the file takes its default,
    // except TargetUrl, which becomes empty.
    TClientBizServer s(defaults);
    s.TargetUrl = r.ReqText("TargetUrl", true);
    r.OptText("ServerName", s.ServerName);
    r.OptInt("PayPort", s.PayPort);
    r.OptBool("UserRPC", s.UserRPC);
    r.OptText("SynchIP", s.SynchIP);
    r.OptText("AllInPayIP", s.AllInPayIP);
    r.OptText("MSNIP", s.MSNIP);
    r.OptText("AllPayIP", s.AllPayIP);
    r.OptText("OMSIP", s.OMSIP);
    r.OptText("GiftIP", s.GiftIP);
    // Runs after GiftIP has its final value, so a default is replaced as well. There is one lookup
    // and no chain: with a=b and b=c configured, a becomes b. The next save stores the
    // replacement.
    if (const auto it = defaults.RetiredGiftIP.find(s.GiftIP); it != defaults.RetiredGiftIP.end())
        s.GiftIP = it->second;
    r.OptText("TundraOMSIP", s.TundraOMSIP);
    r.OptText("MeadowIP", s.MeadowIP);
    r.OptText("MiniAllPayIP", s.MiniAllPayIP);
    r.OptText("KivRetailIp", s.KivRetailIp);
    r.OptText("DeployEnvironment", s.DeployEnvironment);
    r.OptText("PosGatewayUrl", s.PosGatewayUrl);
    r.OptText("QrcodeUrl", s.QrcodeUrl);
    r.OptText("JavaOMSIP", s.JavaOMSIP);
    r.OptText("PayHide", s.PayHide);
    r.OptText("PosDebug", s.PosDebug);
    r.OptText("PayBranchs", s.PayBranchs);
    return s;
}

void WriteClientBizServer(Writer w, const TClientBizServer &s)
{
    w.Text("TargetUrl", s.TargetUrl);
    w.Text("ServerName", s.ServerName);
    w.Int("PayPort", s.PayPort);
    w.Bool("UserRPC", s.UserRPC);
    w.Text("SynchIP", s.SynchIP);
    w.Text("AllInPayIP", s.AllInPayIP);
    w.Text("MSNIP", s.MSNIP);
    w.Text("AllPayIP", s.AllPayIP);
    w.Text("OMSIP", s.OMSIP);
    w.Text("GiftIP", s.GiftIP);
    w.Text("TundraOMSIP", s.TundraOMSIP);
    w.Text("MeadowIP", s.MeadowIP);
    w.Text("MiniAllPayIP", s.MiniAllPayIP);
    w.Text("KivRetailIp", s.KivRetailIp);
    w.Text("DeployEnvironment", s.DeployEnvironment);
    w.Text("PosGatewayUrl", s.PosGatewayUrl);
    w.Text("QrcodeUrl", s.QrcodeUrl);
    w.Text("JavaOMSIP", s.JavaOMSIP);
    w.TextIfAny("PayHide", s.PayHide);
    w.TextIfAny("PosDebug", s.PosDebug);
    w.TextIfAny("PayBranchs", s.PayBranchs);
}

TDial ReadDial(const Reader &r, const LocalSecret *secret)
{
    TDial d;
    d.Name = r.ReqText("Name", false);
    d.UserName = r.ReqText("UserName", false);
    const std::string stored = r.ReqText("Password", false);
    // Without a secret the stored text is taken as the password itself; WriteDial makes the same
    // distinction, so a file must be read the way it was written.
    d.Password = secret ? secret->Unprotect(stored) : stored;
    // Unlike the Boolean fields read through ReqBool, a missing or unreadable value counts as
    // false here and does not stop the load.
    d.Auto = TryBool(r.Raw("Auto")).value_or(false);
    return d;
}

void WriteDial(Writer w, const TDial &d, const LocalSecret *secret)
{
    w.Text("Name", d.Name);
    w.Text("UserName", d.UserName);
    // Trimmed before Protect, because the trimming inside Text only sees the protected form.
    const std::string password = Trim(d.Password);
    w.Text("Password", secret ? secret->Protect(password) : password);
    // Written as words where Writer's Bool writes 1 and 0; TryBool understands both.
    w.Text("Auto", d.Auto ? "true" : "false");
}

TAutomatic ReadAutomatic(const Reader &r)
{
    TAutomatic a;
    // A section without this attribute makes the whole load fail, while the two below may be
    // absent.
    a.Auto = r.ReqBool("Auto");
    r.OptBool("AutoShowCardBirthTips", a.AutoShowCardBirthTips);
    r.OptBool("AutoShowClientBirthTips", a.AutoShowClientBirthTips);
    return a;
}

void WriteAutomatic(Writer w, const TAutomatic &a)
{
    w.Bool("Auto", a.Auto);
    w.Bool("AutoShowCardBirthTips", a.AutoShowCardBirthTips);
    w.Bool("AutoShowClientBirthTips", a.AutoShowClientBirthTips);
}

TViewStyle ReadViewStyle(const Reader &r)
{
    TViewStyle v;
    v.ShowCustomProperties = r.ReqBool("ShowCustomProperties");
    r.OptBool("ShowLOGO", v.ShowLOGO);
    r.OptText("LastWarning", v.LastWarning);
    r.OptBool("CenterCardMode", v.CenterCardMode);
    return v;
}

void WriteViewStyle(Writer w, const TViewStyle &v)
{
    w.Bool("ShowCustomProperties", v.ShowCustomProperties);
    w.Bool("ShowLOGO", v.ShowLOGO);
    w.Text("LastWarning", v.LastWarning, false);
    w.Bool("CenterCardMode", v.CenterCardMode);
}

TDBServer ReadDBServer(const Reader &r)
{
    TDBServer d;
    // DownLoadOnce is a Boolean form of the same setting: true means rate 0, false means rate 1.
    // It is read first so that DownLoadRate wins when both are present.
    if (r.Has("DownLoadOnce"))
        d.DownLoadRate = r.ReqBool("DownLoadOnce") ? 0 : 1;
    r.OptInt("DownLoadRate", d.DownLoadRate);
    // Only 0 and 1 are kept; a rate of 2 or -1 becomes 0.
    if (d.DownLoadRate != 0 && d.DownLoadRate != 1)
        d.DownLoadRate = 0;
    d.Path = r.ReqText("Path", false);
    r.OptBool("AutoSynch", d.AutoSynch);
    r.OptInt("AutoSynchMinutes", d.AutoSynchMinutes);
    // Five minutes is the shortest interval: 3 becomes 5, and 30 stays.
    if (d.AutoSynchMinutes < 5)
        d.AutoSynchMinutes = 5;
    r.OptBool("DownLoadPosCollect", d.DownLoadPosCollect);
    r.OptInt("ItemFilterType", d.ItemFilterType);
    r.OptText("BatchId", d.BatchId);
    r.OptBool("EnableVoiceInput", d.EnableVoiceInput);
    r.OptBool("EnableBarQuery", d.EnableBarQuery);
    r.OptText("AIServerUrl", d.AIServerUrl);
    r.OptBool("EnableAI", d.EnableAI);
    r.OptText("AIType", d.AIType);
    r.OptText("AIClient", d.AIClient);
    r.OptInt("AIX", d.AIX);
    r.OptInt("AIY", d.AIY);
    r.OptInt("AIWidth", d.AIWidth);
    r.OptInt("AIHeight", d.AIHeight);
    r.OptInt("AIWeight", d.AIWeight);
    r.OptInt("AIRepeatWeight", d.AIRepeatWeight);
    r.OptText("AIShowType", d.AIShowType);
    r.OptBool("AIWeightEnable", d.AIWeightEnable);
    r.OptText("AIEndDay", d.AIEndDay);
    r.OptInt("AICamera", d.AICamera);
    r.OptInt("AlipayBCType", d.AlipayBCType);
    r.OptInt("AINewVersion", d.AINewVersion);
    r.OptInt("AIUpgrade", d.AIUpgrade);
    r.OptInt("DownImageAll", d.DownImageAll);
    r.OptInt("WeixinType", d.WeixinType);
    r.OptText("WeixinPort", d.WeixinPort);
    r.OptInt("OnlinePay", d.OnlinePay);
    r.OptInt("AITime", d.AITime);
    // Zero and negative values become 1, so code using a loaded value finds at least 1.
    if (d.AITime <= 0)
        d.AITime = 1;
    r.OptInt("AlipayTypeEnable", d.AlipayTypeEnable);
    r.OptInt("EnableKitItemQuery", d.EnableKitItemQuery);
    r.OptInt("NewNimbus", d.NewNimbus);
    return d;
}

// Writes the values as they stand; the limits are applied on reading only. An AutoSynchMinutes of
// 2 set in memory is saved as 2 and comes back as 5. DownLoadOnce is not written, its meaning
// being carried by DownLoadRate.
void WriteDBServer(Writer w, const TDBServer &d)
{
    w.Int("DownLoadRate", d.DownLoadRate);
    w.Text("Path", d.Path);
    w.Bool("AutoSynch", d.AutoSynch);
    w.Int("AutoSynchMinutes", d.AutoSynchMinutes);
    w.Bool("DownLoadPosCollect", d.DownLoadPosCollect);
    w.Int("ItemFilterType", d.ItemFilterType);
    w.Text("BatchId", d.BatchId);
    w.Bool("EnableVoiceInput", d.EnableVoiceInput);
    w.Bool("EnableBarQuery", d.EnableBarQuery);
    w.Text("AIServerUrl", d.AIServerUrl);
    w.Bool("EnableAI", d.EnableAI);
    w.Text("AIType", d.AIType);
    w.Text("AIClient", d.AIClient);
    w.Int("AIX", d.AIX);
    w.Int("AIY", d.AIY);
    w.Int("AIWidth", d.AIWidth);
    w.Int("AIHeight", d.AIHeight);
    w.Int("AIWeight", d.AIWeight);
    w.Int("AIRepeatWeight", d.AIRepeatWeight);
    w.Text("AIShowType", d.AIShowType);
    w.Bool("AIWeightEnable", d.AIWeightEnable);
    w.Text("AIEndDay", d.AIEndDay);
    w.Int("AICamera", d.AICamera);
    w.Int("AlipayBCType", d.AlipayBCType);
    w.Int("AINewVersion", d.AINewVersion);
    w.Int("AIUpgrade", d.AIUpgrade);
    w.Int("DownImageAll", d.DownImageAll);
    w.Int("WeixinType", d.WeixinType);
    w.Text("WeixinPort", d.WeixinPort);
    w.Int("OnlinePay", d.OnlinePay);
    w.Int("AITime", d.AITime);
    w.Int("AlipayTypeEnable", d.AlipayTypeEnable);
    w.Int("EnableKitItemQuery", d.EnableKitItemQuery);
    w.Int("NewNimbus", d.NewNimbus);
}

THandyTerminal ReadHandyTerminal(const Reader &r)
{
    THandyTerminal h;
    h.Provider = r.ReqText("Provider", true);
    r.OptText("PluProvider", h.PluProvider);
    r.OptBool("AutoDownload", h.AutoDownload);
    r.OptText("PluProvider2", h.PluProvider2);
    r.OptBool("AutoDownload2", h.AutoDownload2);
    return h;
}

void WriteHandyTerminal(Writer w, const THandyTerminal &h)
{
    w.Text("Provider", h.Provider);
    w.Text("PluProvider", h.PluProvider);
    w.Bool("AutoDownload", h.AutoDownload);
    w.Text("PluProvider2", h.PluProvider2);
    w.Bool("AutoDownload2", h.AutoDownload2);
}

} // namespace

namespace {

//! The "a<sep>b" pairs of a ";"-separated list, trimmed; entries without a name are skipped.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string &list, char separator)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string_view pair = std::string_view(list).substr(start, end - start);
        // Splits at the first separator only, so "a=b=c" gives "a" and "b=c". An entry without a
        // separator is dropped, while "a=" is kept with an empty value.
        const std::size_t at = pair.find(separator);
        if (at != std::string_view::npos && at > 0)
            pairs.emplace_back(Trim(pair.substr(0, at)), Trim(pair.substr(at + 1)));
        // Steps over the semicolon. After the last entry start is one past the size, which ends
        // the loop before substr could be called with it.
        start = end + 1;
    }
    return pairs;
}

} // namespace

TConfigDefaults ReadConfigDefaults(const std::filesystem::path &settingsFile)
{
    const auto keys = platform::SettingsFile(settingsFile).ReadAll();
    // A key missing from the file reads as "", the same as one left blank.
    auto get = [&](const char *key) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::string() : Trim(it->second);
    };
    TConfigDefaults d;
    d.AllPayIP = get("DefaultAllPayIP");
    d.OMSIP = get("DefaultOMSIP");
    d.GiftIP = get("DefaultGiftIP");
    d.TundraOMSIP = get("DefaultTundraOMSIP");
    d.MeadowIP = get("DefaultMeadowIP");
    d.JavaOMSIP = get("DefaultJavaOMSIP");
    // The pairs hold strings of their own, so the loop does not depend on get's temporary. If an
    // address is listed twice, the later entry wins.
    for (const auto &[from, to] : Pairs(get("RetiredGiftIP"), '='))
        d.RetiredGiftIP[from] = to;
    d.MSNIP = get("DefaultMSNIP");
    d.TenantProxyHost = get("TenantProxyHost");
    d.TenantProxyTestHost = get("TenantProxyTestHost");
    d.Test.MSNIP = get("TestMSNIP");
    d.Test.AllPayIP = get("TestAllPayIP");
    d.Test.OMSIP = get("TestOMSIP");
    d.Test.GiftIP = get("TestGiftIP");
    d.Test.JavaOMSIP = get("TestJavaOMSIP");
    d.Test.TundraOMSIP = get("TestTundraOMSIP");
    d.Test.MeadowIP = get("TestMeadowIP");
    d.Test.MiniAllPayIP = get("TestMiniAllPayIP");
    d.Test.KivRetailIp = get("TestKivRetailIp");
    d.Test.PosGatewayUrl = get("TestPosGatewayUrl");
    d.UpdatePlaceholderUrl = get("UpdatePlaceholderUrl");
    d.NimbusDownloadUrl = get("NimbusDownloadUrl");
    // Unlike the retired addresses, an alias with an empty second part is skipped. The order of
    // the list is kept, duplicates included.
    for (auto &[a, b] : Pairs(get("ServerAliases"), '|'))
        if (!b.empty())
            d.ServerAliases.emplace_back(std::move(a), std::move(b));
    return d;
}

// Seeds just these six addresses; the remaining fields start with the struct's own values.
TClientBizServer::TClientBizServer(const TConfigDefaults &defaults)
    : AllPayIP(defaults.AllPayIP)
    , OMSIP(defaults.OMSIP)
    , GiftIP(defaults.GiftIP)
    , TundraOMSIP(defaults.TundraOMSIP)
    , MeadowIP(defaults.MeadowIP)
    , JavaOMSIP(defaults.JavaOMSIP)
{}

// Members are initialised in the order of their declaration, so ClientBizServer has to stay
// declared before m_defaults, or it would be filled from defaults already moved away.
TConfig::TConfig(std::filesystem::path fileName,
                 TConfigDefaults defaults,
                 std::shared_ptr<const LocalSecret> secret)
    : ClientBizServer(defaults)
    , m_fileName(std::move(fileName))
    , m_defaults(std::move(defaults))
    , m_secret(std::move(secret))
{}

TConfig::~TConfig() = default;

// With no file yet, the defaults are written out at once. A file that fails to load is left as it
// is, and the exception reaches the caller instead of a config.
std::unique_ptr<TConfig> TConfig::Create(const std::filesystem::path &fileName,
                                         TConfigDefaults defaults,
                                         std::shared_ptr<const LocalSecret> secret)
{
    auto config = std::make_unique<TConfig>(fileName, std::move(defaults), std::move(secret));
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec))
        config->LoadFromFile(fileName);
    else
        config->SaveToFile(fileName);
    return config;
}

void TConfig::LoadFromFile(const std::filesystem::path &fileName)
{
    // Whatever goes wrong, from a file that cannot be read to one bad attribute, leaves as an
    // EClientHint with the common prefix. The first handler is separate because core exceptions
    // give their message through Text.
    try {
        const auto bytes = core::ReadWholeFile(fileName);
        if (!bytes)
            throw core::EInOutError(core::Format("Cannot open file \"%s\"", fileName.string()));
        LoadFromBytes(*bytes);
    } catch (const core::Exception &e) {
        throw EClientHint(std::string(kConfigFileError) + e.Text());
    } catch (const std::exception &e) {
        throw EClientHint(std::string(kConfigFileError) + e.what());
    }
}

// Errors come out of here without that prefix. The structs hold copies, so nothing refers to the
// document once it is gone.
void TConfig::LoadFromBytes(std::string_view gbkBytes)
{
    pugi::xml_document doc;
    ParseGbkXml(gbkBytes, doc);
    ReadSections(doc.document_element());
}

// Sections may come in any order and unknown ones are passed over. A repeated section replaces the
// earlier one as a whole. Sections are assigned one by one, so when a later one throws, those
// before it have already changed.
void TConfig::ReadSections(const pugi::xml_node &root)
{
    for (const pugi::xml_node &node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        const std::string_view name = node.name();
        const Reader r(node);
        if (name == "ClientBizServer")
            ClientBizServer = ReadClientBizServer(r, m_defaults);
        else if (name == "Dial")
            Dial = ReadDial(r, m_secret.get());
        else if (name == "Automatic")
            Automatic = ReadAutomatic(r);
        else if (name == "Finger")
            Finger.Enable = r.ReqBool("Enable");
        else if (name == "ViewStyle")
            ViewStyle = ReadViewStyle(r);
        else if (name == "DBServer")
            DBServer = ReadDBServer(r);
        else if (name == "HandyTerminal")
            HandyTerminal = ReadHandyTerminal(r);
    }
}

// A new section needs a branch in ReadSections as well as a line here, or it would be saved and
// never read back.
void TConfig::WriteSections(pugi::xml_node &root) const
{
    WriteClientBizServer(Writer(root.append_child("ClientBizServer")), ClientBizServer);
    WriteDial(Writer(root.append_child("Dial")), Dial, m_secret.get());
    WriteAutomatic(Writer(root.append_child("Automatic")), Automatic);
    Writer(root.append_child("Finger")).Bool("Enable", Finger.Enable);
    WriteViewStyle(Writer(root.append_child("ViewStyle")), ViewStyle);
    WriteDBServer(Writer(root.append_child("DBServer")), DBServer);
    WriteHandyTerminal(Writer(root.append_child("HandyTerminal")), HandyTerminal);
}

// The document is built from nothing and not from the loaded file, so comments and unknown
// elements of that file do not survive a save.
std::string TConfig::SaveToBytes() const
{
    pugi::xml_document doc;
    StartGbkXml(doc);
    pugi::xml_node root = doc.append_child("Config");
    WriteSections(root);
    return GbkXmlBytes(doc);
}

// Goes to the path given at construction, even if LoadFromFile was last called with another one.
void TConfig::Save() const
{
    SaveToFile(m_fileName);
}

void TConfig::SaveToFile(const std::filesystem::path &fileName) const
{
    // The bytes are complete before the write begins, so an exception while building them leaves
    // the existing file untouched.
    core::WriteFileAtomically(fileName, SaveToBytes());
}

} // namespace config
