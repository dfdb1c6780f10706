/*
 * Turns what the setup screen shows into stored settings, in one pass from checks to copies to
 * files to the running till. SaveTouchSetup first runs the refusals, then copies the controls into
 * fresh objects, writes their files as one set, and after that success hands the new values to the
 * running program. The layout is stored next, in the local database and where needed at the head
 * office, and missing device libraries are fetched last. The screen's own settings copy is
 * replaced after the files are written, so a refused or failed write leaves it as it was.
 * SavePellowV3Switch is a shorter path that writes Config.xml alone, using the same server-section
 * copying.
 */
#include "settings/TouchSetupSave.h"

#include "config/Config.h"
#include "config/ICCardConfig.h"
#include "config/PosConfig.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/layout/TouchLayout.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "params/session/TillRuntime.h"
#include "settings/TouchSetupModel.h"

#include <charconv>
#include <exception>
#include <optional>

namespace settings {

namespace {

//! A whole number as the till's conversion reads it; nothing for any other text.
std::optional<int> WholeNumber(const std::string &text)
{
    const std::string trimmed = std::string(core::TrimControl(text));
    int value = 0;
    const char *first = trimmed.data();
    const char *last = first + trimmed.size();
    // from_chars takes a leading minus but not a plus, so the plus is stepped over by hand: "+7"
    // reads as 7. A lone "+" leaves an empty range and is turned down below.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The end test turns down text with anything after the digits, such as "12a", which from_chars
    // alone would read as 12. A number too large for an int comes back as an error and also gives
    // nothing.
    if (trimmed.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

//! The first refusal of the checks that need nothing but the controls; empty when all pass.
std::string FirstRefusal(const TTouchSetupModel &model)
{
    const TSetupControls &c = model.Controls();
    const std::string plu = c.SavedValue("cbbPlu");
    // Two unset scale lists are equal as well, so the empty value is let through first; the
    // refusal is for the same real type chosen twice.
    if (!plu.empty() && plu == c.SavedValue("cbbPlu2"))
        return "条码秤型号不能设置相同！";
    // With AI off none of these fields is checked, so values left over in them do not block a
    // save.
    if (c.Checked("chkAI")) {
        const std::string provider = c.Value("cbbAiType");
        if (provider.empty())
            return "启用AI后，请选择AI类型！";
        if (c.Index("cbbCamera") < 0)
            return "启用AI后，请选择摄像头";
        if (c.Number("edtWeight") <= 0)
            return "AI重量识别大于0";
        if (c.Number("edtReatWeigh") <= 0)
            return "AI重新识别重量大于0";
        // The picture area is asked for with this provider alone. Zero is refused as well as a
        // negative number, so each of the four fields must hold at least 1 if it is whole.
        if (provider == "PellowAI") {
            if (c.Number("edtAIX") <= 0)
                return "坐标X要大于0";
            if (c.Number("edtAIY") <= 0)
                return "坐标Y要大于0";
            if (c.Number("edtAIWidth") <= 0)
                return "宽度要大于0";
            if (c.Number("edtAIHeight") <= 0)
                return "高度要大于0";
            // Uses the grade the model last set, without grading the library again, so that grade
            // has to be current before saving.
            if (model.AiDllLevel() == 1 && c.Value("cbbAIShowType") == "弹窗模式")
                return "支付宝AI1.0不支持弹窗模式";
        }
    }
    if (c.Checked("chkTtsSpeak") && c.Checked("chkSettleVoice") && c.Number("edtDiscount") < 0)
        return "会员优惠金额大于0";
    return {};
}

// Decides two things that must agree: whether the port number text is parsed at all, and whether
// the reader section is overwritten. With none of the three choices ticked the stored reader stays
// as it is.
bool ReaderChosen(const TSetupControls &c)
{
    return c.Checked("rbContactLess") || c.Checked("rbContact") || c.Checked("rbNotCard");
}

//! The checks that the copying used to meet on its way (the deposits, the bank port); they
//! now run before anything is copied.
std::string LaterRefusal(const TSetupControls &c)
{
    // The control names are built from the number, edtDeposit1 to edtDeposit4, and the same number
    // goes into the message. 99999 itself passes; 100000 is refused.
    for (int i = 1; i <= 4; ++i)
        if (c.Number("edtDeposit" + std::to_string(i)) > 99999)
            return "存款参数" + std::to_string(i) + "不允许大于99999";
    // For this terminal type the copying takes the machine value from the port list, so a port
    // must have been picked there.
    if (c.SavedValue("cbbPosType") == "触联天下" && c.Index("cbbBankPort") < 0)
        return "请设置COM口！";
    return {};
}

// Narrows the control's number to the int the settings hold. The cast checks no range, so limits
// have to be kept by the fields or by the refusals before copying.
int Int(const TSetupControls &c, const char *name)
{
    return static_cast<int>(c.Number(name));
}

// Fills the server section of whichever configuration it is given; a save calls it for both the
// running copy and the file's copy. Fields set under a condition keep the target's own value
// otherwise, so the two can still differ there. The camera number is stored one lower than the
// list shows it: "3" becomes 2.
void CopyDBServer(const TTouchSetupModel &model, config::TDBServer &db)
{
    const TSetupControls &c = model.Controls();
    db.DownLoadRate = c.Index("grpBack");
    db.AutoSynchMinutes = Int(c, "edtSynchMinutes");
    db.DownLoadPosCollect = c.Checked("chkShowPosCollect");
    db.ItemFilterType = c.Index("grpItemQuery");
    db.EnableVoiceInput = c.Checked("chkUseVoice");
    // Off is stored as 2 here, not 0 as with OnlinePay further down, so code that tests this value
    // for non-zero would take both states as on.
    db.EnableKitItemQuery = c.Checked("chkKitQueryItem") ? 1 : 2;
    db.EnableBarQuery = c.Checked("chkBarQuery");
    db.AIServerUrl = std::string(core::TrimControl(c.Text("edtAIServerUrl")));
    db.EnableAI = c.Checked("chkAI");
    db.AIType = c.SavedValue("cbbAiType");
    db.AIX = Int(c, "edtAIX");
    db.AIY = Int(c, "edtAIY");
    db.AIWidth = Int(c, "edtAIWidth");
    db.AIHeight = Int(c, "edtAIHeight");
    db.AIWeight = Int(c, "edtWeight");
    db.AIRepeatWeight = Int(c, "edtReatWeigh");
    db.AIShowType = c.SavedValue("cbbAIShowType");
    db.AIWeightEnable = c.Checked("chkAIWeight");
    // A camera the list does not offer keeps its stored number.
    if (const auto camera = WholeNumber(c.SavedValue("cbbCamera")))
        db.AICamera = *camera - 1;
    db.AlipayBCType = c.Index("grpAlipayBc");
    // Ticked asks for the V3 package; a switch already done (2) is never asked for again.
    if (c.Checked("chkPellowV3") && db.AINewVersion < 1)
        db.AINewVersion = 1;
    db.WeixinType = c.Index("grpWeixin");
    db.WeixinPort = c.SavedValue("cbbWeiPort");
    db.OnlinePay = c.Checked("chkOnlinePay") ? 1 : 0;
}

// Writes the device pages into the given settings. The port number comes in already parsed,
// because bad text there must refuse the save before any copying starts.
void CopyDeviceSettings(const TSetupControls &c, int portNum, config::TRetailPosConfig &pos)
{
    pos.PluConfig.PluProvider = c.SavedValue("cbbPlu");
    pos.PluConfig.AutoDownload = c.Checked("chkAutoDownload");
    pos.PluConfig.PluProvider2 = c.SavedValue("cbbPlu2");
    pos.PluConfig.AutoDownload2 = c.Checked("chkAutoDownload2");

    config::TPrinter &printer = pos.Printer;
    // The name, port and choice fields are fixed values; what the user picks reaches WinName. A
    // receipt printer on a serial port is held there too, which is why NksBalanceText looks for
    // its COM number in WinName.
    printer.LDN = "tarvik";
    printer.PortName = "LPT1";
    printer.WinName = std::string(core::TrimControl(c.SavedValue("cbbWindowsPrinter")));
    printer.ChoiceName = "WinName";
    printer.Auto = c.Checked("chkPrinterAuto");
    printer.BaudRate = Int(c, "edtBaudRate");
    printer.CacheTime = Int(c, "edtCacheTime");
    printer.LabelWinName = std::string(core::TrimControl(c.SavedValue("cbbLabelPrint")));
    printer.PriceTagWinName = std::string(core::TrimControl(c.SavedValue("cbbPriceTagPrint")));
    printer.EnableInvoice = c.Checked("chkEnableInvoice");
    printer.PriceTagCenter = c.Checked("chkCenterPrice");

    // Skipping the whole block keeps the stored reader, including its port number, when no card
    // kind is ticked.
    if (ReaderChosen(c)) {
        config::TReader &reader = pos.Reader;
        reader.Name = c.Value("cmbReaderName");
        reader.DriverName = reader.Name;
        reader.PortType = c.Value("cmbPortType");
        reader.PortNum = portNum;
        reader.Auto = true;
        reader.CardDeliver = c.Checked("chkCardDeliver");
        reader.PasswdKeyType = c.SavedValue("cbbPasswdKey");
        // The last value stands for rbNotCard: ReaderChosen has made sure that one of the three is
        // ticked, so no fourth case reaches it.
        reader.CardType = c.Checked("rbContactLess") ? "Mifare1"
                          : c.Checked("rbContact")   ? "4442"
                                                     : "0000";
    }

    config::TPoleDisplay &pole = pos.PoleDisplay;
    pole.Enabled = c.Checked("chkPoleEnable");
    pole.Port = c.SavedValue("cbbPolePort");
    pole.ScrollingIdleMessage = c.Text("edtScrolling");
    // The screen has one idle text, kept in ScrollingIdleMessage. MessageFixed records which way
    // of showing was chosen, so the separate fixed text is emptied.
    pole.FixedIdleMessage.clear();
    pole.MessageFixed = c.Index("grpMessageFixed") == 1;
    pole.DeviceName = std::string(core::TrimControl(c.Text("edtDeviceName")));
    pole.ShowType = c.Index("grpShowType");
    pole.SecondScreenTop = Int(c, "edtTop");
    pole.SecondScreenLeft = Int(c, "edtLeft");
    pole.SecondScreenHeight = Int(c, "edtHeight");
    pole.ImageTime = Int(c, "edtImageTime");
    pole.ImageCount = Int(c, "edtShowAmount");
    pole.SecondScreenWidth = Int(c, "edtWidth");
    pole.SecondScreenFixed = c.Index("grpDisplay") == 1;
    pole.Brand = c.SavedValue("cbbPortBrand");

    pos.CashDrawer.Enabled = c.Checked("chkCashEnable");
    pos.CashDrawer.Port = c.SavedValue("cbbCashPort");
    pos.CashDrawer.TriggerCommand = c.Text("cbbCashCommand");

    config::TPOSOption &opt = pos.PosOption;
    opt.EnableScreenSaver = c.Checked("chkEnableScreenSaver");
    opt.IdleMinute = Int(c, "edtIdleMinute");
    // Looked up by the position of the chosen button, so the order here must match the order of
    // the buttons in grpCheckOrder.
    static const char *const kCheckOrders[] = {"逐个商品盘点", "批量商品盘点", "批量逐个盘点"};
    // Without a choice the index lies outside 0 to 2 and the stored order type is kept.
    if (const int i = c.Index("grpCheckOrder"); i >= 0 && i < 3)
        opt.CheckOrderType = kCheckOrders[i];
    opt.UnShowSubCategory = c.Checked("chkUnShowChildCategory");
    opt.GradeDirectShow = c.Checked("chkGradeDirectShow");
    opt.UnShowZeroPrice = c.Checked("chkUnShowZeroPrice");
    opt.EnableShortcut = c.Checked("chkEnableShortcut");
    opt.EnableShowAfterPayment = c.Checked("chkShowAfterPayment");
    // Goes up by one with each stored save. The count is raised on a working copy, so after a
    // failed write the retry starts from the old number: 7 becomes 8, and 8 again on the second
    // try.
    opt.OptionVersion += 1;
    opt.VRNShopNo = std::string(core::TrimControl(c.Text("edtVRNShopNo")));
    opt.VRNPosNo = std::string(core::TrimControl(c.Text("edtVRNPosNo")));
    opt.ShowItemOutCategory = c.Checked("chkShowItemOutCategory");
    // Both are cleared first because the steps below can set them to 1 but not back to 0. Moving
    // these lines further down would wipe out what chkBass, chkEnableVoice or an endless reminder
    // had set.
    opt.VoiceEnable = 0;
    opt.VoiceSoundType = 0;
    opt.VoiceSpeak = c.Checked("chkTtsSpeak");
    opt.TouchSpeak = c.Checked("chkTouch");
    opt.ShowJinUnit = c.Checked("chkMainJin") ? 1 : 0;
    // The discount announcement depends on speech, so switching speech off clears its switch and
    // its amount, whatever the controls still show.
    if (opt.VoiceSpeak) {
        opt.DiscountVoice = c.Checked("chkSettleVoice");
        opt.DiscountMoney = Int(c, "edtDiscount");
    } else {
        opt.DiscountVoice = false;
        opt.DiscountMoney = 0;
    }
    if (c.Checked("chkBass"))
        opt.VoiceSoundType = 1;
    if (c.Checked("chkEnableVoice"))
        opt.VoiceEnable = 1;
    // The two arrays run in parallel: each group name must stand at the same position as the field
    // it fills. A group without a choice gives a negative index and is stored as 0.
    int *const counts[] = {&opt.VoiceCount, &opt.SelfCount, &opt.ReturnCount, &opt.TrainCount};
    const char *const groups[] = {"gbOmsVoice", "gbSelfOrder", "gbReturn", "gbTrain"};
    for (int i = 0; i < 4; ++i) {
        *counts[i] = std::max(0, c.Index(groups[i]));
        // Reminding without end needs the Bass player.
        if (*counts[i] == 3)
            opt.VoiceSoundType = 1;
    }
    opt.ForceShowPos = c.Checked("chkShowPos");
    opt.OnlineEnable = c.Checked("chkEnableOnline");
    opt.OnlineOpenEnable = c.Checked("chkOpenAllPay");
    opt.ShowSpuItem = c.Checked("chkSkuItem");
    opt.YmShowSpuItem = opt.ShowSpuItem;
    // Index 0 is a valid choice, so the test is for a negative index, which leaves the stored
    // rounding alone.
    if (const int i = c.Index("gbBarRound"); i >= 0)
        opt.BarEnableWeighRound = i;
    opt.DefaultDepositPay = c.SavedValue("cbbPaymentType");
    opt.DefaultDiscountType = c.SavedValue("cbbDiscount");
    opt.DefaultCouponType = c.SavedValue("cbbCouponType");

    config::TSCalc &scale = pos.SCalc;
    // Read once because two further options count only while the scale is on; with the scale off
    // they are stored as false even if their boxes are still ticked.
    const bool scaleOn = c.Checked("chkEnableCalc");
    scale.Enabled = scaleOn;
    scale.Port = c.SavedValue("cbbCalcPort");
    scale.DirectShow = c.Checked("chkDirectShow") && scaleOn;
    scale.CalcType = c.SavedValue("cbbCalcType");
    // Reads the type assigned just above, so that line must stay ahead of this one. For a type
    // other than VIVA the result is false.
    scale.DownPrice = c.Checked("chkDownPrice") && scaleOn && scale.CalcType == "VIVA";
    scale.Interval = Int(c, "edtInterval");
    // Locked off while the sale parameters weigh on no item: the stored choice stays for when
    // they do.
    if (c.Enabled("chkContinuationWay"))
        scale.ContinuationWay = c.Checked("chkContinuationWay");
    scale.SystemType = c.SavedValue("cbbSystemType");
    scale.BaudRate = Int(c, "edtCalcRate");

    config::TMisAllinPay &bank = pos.MisAllinPay;
    bank.Enabled = c.Checked("chkEnableAllinpay");
    bank.PayType = c.SavedValue("cbbPosType");
    bank.AlipayType = c.SavedValue("cbbAlipay");
    // One field serves both kinds of terminal: a port text for this type, a machine name for the
    // others. SaveTouchSetup later passes the same value to the running till.
    bank.AMachine = bank.PayType == "触联天下" ? c.SavedValue("cbbBankPort")
                                               : c.SavedValue("cbbMachine");
    // For other payment kinds the stored serial number is kept, so switching back finds it again.
    if (bank.AlipayType == "如意支付")
        bank.AlipaySn = c.Text("edtSNCode");

    pos.DepostParam.DepositValue1 = Int(c, "edtDeposit1");
    pos.DepostParam.DepositValue2 = Int(c, "edtDeposit2");
    pos.DepostParam.DepositValue3 = Int(c, "edtDeposit3");
    pos.DepostParam.DepositValue4 = Int(c, "edtDeposit4");
}

//! The screen page's layout values and the four grids, into the working layout and the
//! settings copy's layout section and lists.
void CopyLayout(const TTouchSetupModel &model,
                const std::string &posSystemType,
                model::TTouchFormStyle &working,
                config::TRetailPosConfig &pos)
{
    using layout::TGridId;
    const TSetupControls &c = model.Controls();
    const layout::TLayoutPages &pages = model.Layout();
    working.ActionPageIndex = c.Index("cbbDetailFont");
    working.CategoryWidth = Int(c, "edtCategoryWidth");
    working.CategorySize = Int(c, "edtCategorySize");
    working.PosItemWidth = Int(c, "edtPosItemWidth");
    working.PositemSize = Int(c, "edtPosItemSize");
    working.PosItemHeigh = Int(c, "edtPosItemHeigh");
    working.CategoryHeigh = Int(c, "edtCategoryHeigh");
    working.ShowStandardPrice = c.Checked("chkShowStantPrice");
    // The action lists come from the grids of the layout pages, not from named controls, and the
    // working layout must hold them before the XML lists are built at the end.
    working.SetActionSequenceList(pages.GridToActionList(TGridId::Action));
    working.OrderDetailWidth = Int(c, "edtDetailWidth");
    working.UserJinPrice = c.Checked("chkUseJinPrice");
    working.OrderJin = c.Checked("chkOrderJin");
    working.SetDetailActionSequenceList(pages.GridToActionList(TGridId::DetailAction));
    working.SetInputActionSequenceList(pages.GridToActionList(TGridId::Input));
    working.SetCardActionSequenceList(pages.GridToActionList(TGridId::Card));
    // Taken from the session, since the save does not let the user choose it on this page.
    working.POSSystemType = posSystemType;

    // The section may be absent from the settings; it is then created in place, so the reference
    // is valid in both cases.
    config::TTouchFormStyleXml &section =
        pos.TouchFormStyleXml ? *pos.TouchFormStyleXml : pos.TouchFormStyleXml.emplace();
    // Copied from the working layout and not read from the controls again, so that the database
    // layout and the settings file carry the same values.
    section.ActionPageIndex = working.ActionPageIndex;
    section.CategoryWidth = working.CategoryWidth;
    section.CategorySize = working.CategorySize;
    section.PosItemWidth = working.PosItemWidth;
    section.PositemSize = working.PositemSize;
    section.PosItemHeigh = working.PosItemHeigh;
    section.CategoryHeigh = working.CategoryHeigh;
    section.ShowStandardPrice = working.ShowStandardPrice;
    section.UserJinPrice = working.UserJinPrice;
    section.OrderJin = working.OrderJin;
    // This value and ItemQueryRate below are read from the controls directly, because nothing here
    // puts them into the working layout; they travel with the settings file.
    section.ShowScreenJin = c.Checked("chkShowJin");
    section.OrderDetailWidth = working.OrderDetailWidth;
    section.ItemQueryRate = Int(c, "edtItemRate");
    section.POSSystemType = posSystemType;
    pos.ActionSequenceList = layout::ActionListToXmlEntries(*working.GetActionSequenceList());
    pos.DetailActionSequenceList =
        layout::ActionListToXmlEntries(*working.GetDetailActionSequenceList());
    pos.InputActionSequenceList = layout::ActionListToXmlEntries(*working.GetInputActionSequenceList());
    pos.CardActionSequenceList = layout::ActionListToXmlEntries(*working.GetCardActionSequenceList());
}

//! The libraries the new settings need, fetched through the downloads manifest once the
//! settings are stored; a failed fetch shows its text and leaves the saved files as they are.
void FetchNeededLibraries(TTouchSetupModel &model, const config::TConfig &running,
                          const config::TRetailPosConfig &settings)
{
    const TTouchSetupEnvironment &env = model.Environment();
    const TSetupControls &c = model.Controls();
    const std::filesystem::path dir = model.ProgramDir();
    // A success returns before the reporting step. Without a fetcher the lambda makes up its own
    // text, so a missing library is still named to the user when report is set.
    const auto fetch = [&env](const char *file, const char *path, bool report) {
        std::string error;
        if (!env.FetchLibrary) {
            error = std::string(file) + "无法下载：未配置下载";
        } else if (env.FetchLibrary(file, path, error)) {
            return;
        }
        if (report)
            env.Prompt->message(error);
    };
    // A file that is already there is left alone, whatever its version; fetching happens only when
    // the name is missing from the program folder.
    const auto fetchMissing = [&dir, &fetch](const char *file, const char *path) {
        if (!std::filesystem::exists(dir / file))
            fetch(file, path, true);
    };
    // the payment box's library, every time, its errors not reported
    if (running.DBServer.AlipayBCType == 1 || running.DBServer.AlipayBCType == 2)
        fetch("bpaas_api.dll", "/Bramble/resources/bpaas_api.dll", false);
    if (settings.SCalc.CalcType == "LONGFLY_NEW")
        fetchMissing("LF_ACS_C2_NEW.dll", "/devices/LONGFLY/LF_ACS_C2_NEW.dll");
    if (c.Checked("chkTtsSpeak")) {
        fetchMissing("ttspeaker.dll", "/Bramble/resources/ttspeaker.dll");
        // The error code overload keeps a locked file from throwing, which would otherwise
        // interrupt a save whose files are already written. An absent file is no error.
        std::error_code ignored;
        std::filesystem::remove(dir / "winmm.dll", ignored);
    }
    if (c.Index("grpWeixin") == 1)
        fetchMissing("IoTLinkSdk.dll", "/Bramble/resources/IoTLinkSdk.dll");
    if (c.SavedValue("cbbPolePort") == "ACS-A280")
        fetchMissing("TPD108DLL.dll", "/Bramble/resources/TPD108DLL.dll");
    // the recognition data level, only in a dev.ini that is there
    if (recognition::UsesDataLevel3(model)) {
        // The settings are stored by now, so a failure is shown and goes no further.
        try {
            recognition::UpdateDevIni(dir, {{"dataLevel", "3"}});
        } catch (const std::exception &e) {
            env.Prompt->message(e.what());
        }
    }
}

} // namespace

// Reads the number from the fourth character on and ignores what follows the digits: "COM3" gives
// 3 and "COM12:" gives 12. "LPT1", a bare "COM", "COM0" and "USB-COM3" give the fallback.
int ComPortNumber(const std::string &portText, int fallback)
{
    if (portText.find("COM") == std::string::npos || portText.size() < 4)
        return fallback;
    int value = 0;
    const char *first = portText.data() + 3;
    const char *last = portText.data() + portText.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first || value == 0)
        return fallback;
    return value;
}

// Builds the text of NKSbalance.ini from the new settings. When a device is not on a COM port its
// section still gets a number: 2 for the scale, 3 for the printer, 4 for the cash box.
std::string NksBalanceText(const config::TRetailPosConfig &settings)
{
    const std::string lines[] = {
        "[SCALE]",
        "COM=" + std::to_string(ComPortNumber(settings.SCalc.Port, 2)),
        "BAUD=" + std::to_string(settings.SCalc.BaudRate),
        "",
        "[PRINTER]",
        "COM=" + std::to_string(ComPortNumber(settings.Printer.WinName, 3)),
        "BAUD=9600",
        "",
        "[CASHBOX]",
        "COM=" + std::to_string(ComPortNumber(settings.CashDrawer.Port, 4)),
        "BAUD=9600",
        "CMDBIN=126,0,232,150,127",
        "BYTELENGHT=5",
    };
    std::string text;
    // Each line gets a Windows line end, the last one and the blank separators included.
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

namespace {

//! Config.xml as it is now (the running configuration's values where there is no file); null
//! when it cannot be read (its error shown).
std::shared_ptr<config::TConfig> FreshConfig(const TTouchSetupModel &model)
{
    // Starting from the running values gives a full configuration when no file exists. Where there
    // is one it is read over them, so changes made to the file since the program loaded it are not
    // overwritten with older values.
    auto fresh = std::make_shared<config::TConfig>(*model.RunningConfig());
    try {
        if (std::filesystem::exists(fresh->FileName()))
            fresh->LoadFromFile(fresh->FileName());
    } catch (const std::exception &e) {
        // The message is shown here, so callers stop on null without showing a second one.
        model.Environment().Prompt->message(e.what());
        return nullptr;
    }
    return fresh;
}

} // namespace

// Stores the request for the V3 package together with the rest of the server section. The running
// configuration and the screen's settings copy are not touched; true means that Config.xml was
// written.
bool SavePellowV3Switch(TTouchSetupModel &model, const core::TFileSetProbe &beforeWrite)
{
    const std::shared_ptr<config::TConfig> fresh = FreshConfig(model);
    if (!fresh)
        return false;
    CopyDBServer(model, fresh->DBServer);
    // Must follow the copying, which raises the value only from below 1 and only with the box
    // ticked. Here it becomes 1 in any case, even from 2.
    fresh->DBServer.AINewVersion = 1;
    try {
        core::WriteFileSetAtomically({{fresh->FileName(), fresh->SaveToBytes()}}, beforeWrite);
    } catch (const std::exception &e) {
        model.Environment().Prompt->systemBox("错误", core::Format("配置文件保存失败：%s", std::string(e.what())),
                                              core::SystemIcon::Error);
        return false;
    }
    return true;
}

// Refused means nothing was written. WriteFailed covers a failed file set and also a failed local
// layout store, where the files are already in place. A head office failure is shown but still
// ends in Saved.
TSaveOutcome SaveTouchSetup(TTouchSetupModel &model, const TTouchSetupSaveEnvironment &environment)
{
    core::IPrompt &prompt = *model.Environment().Prompt;
    config::TRetailPosConfig *settingsCopy = model.SettingsCopy();
    if (!settingsCopy)
        return TSaveOutcome::Refused;
    const TSetupControls &c = model.Controls();

    // Every check before anything is copied.
    if (const std::string refusal = FirstRefusal(model); !refusal.empty()) {
        prompt.message(refusal);
        return TSaveOutcome::Refused;
    }
    // The stored number is the default, so text in the port field is not even parsed while no card
    // kind is chosen.
    int portNum = settingsCopy->Reader.PortNum;
    if (ReaderChosen(c)) {
        const auto number = WholeNumber(c.Text("edtPortNum"));
        if (!number) {
            prompt.message("'" + c.Text("edtPortNum") + "' is not a valid integer value");
            return TSaveOutcome::Refused;
        }
        portNum = *number;
    }
    if (const std::string refusal = LaterRefusal(c); !refusal.empty()) {
        prompt.message(refusal);
        return TSaveOutcome::Refused;
    }
    // The sale screen shows at most 9 order buttons; refused before anything is copied.
    if (model.Layout().GridToActionList(layout::TGridId::DetailAction)->Count() > 9) {
        prompt.message("点单按钮最多只能配置9个！");
        return TSaveOutcome::Refused;
    }

    // The fresh objects: the running configuration's copy, Config.xml as it is now, the
    // settings copy's copy and a fresh ICCardConfig.
    auto running = std::make_shared<config::TConfig>(*model.RunningConfig());
    // Kept apart from the running copy: this one carries the file's values to disk, the other
    // carries the program's current values on in memory.
    const std::shared_ptr<config::TConfig> fresh = FreshConfig(model);
    if (!fresh)
        return TSaveOutcome::Refused;
    // All copying works on this duplicate; the screen's copy takes it over after the write has
    // succeeded.
    config::TRetailPosConfig settings = *settingsCopy;
    std::unique_ptr<config::TICCardConfig> card;
    try {
        // Constructing it can throw, so it is done before any writing, where the save can still be
        // refused without a trace.
        card = std::make_unique<config::TICCardConfig>(model.Environment().Device);
    } catch (const std::exception &e) {
        prompt.message(e.what());
        return TSaveOutcome::Refused;
    }

    CopyDBServer(model, running->DBServer);
    CopyDBServer(model, fresh->DBServer);
    fresh->ViewStyle.CenterCardMode = c.Checked("chkCardMode");
    // These four go into the running copy alone. On disk the same choices are kept in PluConfig of
    // the settings file, filled by CopyDeviceSettings.
    running->HandyTerminal.PluProvider = c.SavedValue("cbbPlu");
    running->HandyTerminal.AutoDownload = c.Checked("chkAutoDownload");
    running->HandyTerminal.PluProvider2 = c.SavedValue("cbbPlu2");
    running->HandyTerminal.AutoDownload2 = c.Checked("chkAutoDownload2");
    CopyDeviceSettings(c, portNum, settings);
    fresh->Finger.Enable = c.Checked("chkEnableFinger");
    running->Finger.Enable = fresh->Finger.Enable;
    // The card file repeats the printer and reader sections, so they are cloned after
    // CopyDeviceSettings has filled them; earlier, the card file would get the old values.
    card->Printer = settings.Printer.Clone();
    card->Reader = settings.Reader.Clone();
    params::ISessionState &session = *model.Environment().Session;
    // The stored layout is edited as a clone, so a failed save leaves the model's working layout
    // intact. Before the first refresh there is none, and a default one is used.
    std::unique_ptr<model::TTouchFormStyle> working =
        model.WorkingLayout() ? model::CloneOf(*model.WorkingLayout())
                              : std::make_unique<model::TTouchFormStyle>();
    CopyLayout(model, session.PosSystemType(), *working, settings);

    // The bytes are taken at this point, so every change meant for these files has to be made
    // above.
    std::vector<core::TFileContent> files = {
        {fresh->FileName(), fresh->SaveToBytes()},
        {settings.FileName(), settings.SaveToBytes()},
        {card->FileName(), card->SaveToBytes()},
    };
    // The extra file joins the same set, so its port numbers are written together with the
    // settings they come from.
    if (settings.SCalc.CalcType == "BARSIT-15A")
        files.push_back({model.ProgramDir() / "NKSbalance.ini", NksBalanceText(settings)});
    try {
        core::WriteFileSetAtomically(files, environment.BeforeWrite);
        // The reloads stand behind the write in the same block, so a failed write skips them and
        // the old instances stay in use.
        settings.ReloadInstance();
        card->ReloadInstance();
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format("配置文件保存失败：%s", std::string(e.what())),
                         core::SystemIcon::Error);
        return TSaveOutcome::WriteFailed;
    }

    // The environment's callbacks are optional. They run after the files are stored, so nothing in
    // the running program changes for a save that failed to write.
    if (environment.SwapRunningConfig)
        environment.SwapRunningConfig(running);
    if (environment.DropCardReader)
        environment.DropCardReader();
    // These two calls read the new settings and must come before the move below, which empties
    // them.
    params::TillRuntime().SetBankTerminalMachine(settings.MisAllinPay.AMachine);
    params::TillRuntime().SetWeightUnitText(settings.PosOption.ShowJinUnit == 1 ? "500g" : "斤");
    *settingsCopy = std::move(settings);
    if (environment.Applied)
        environment.Applied();

    // The branch's layout: stored locally, shared from the head office, and the cached one
    // dropped so that the sale screen's next opening reads it anew.
    try {
        if (environment.StoreLayout) {
            environment.StoreLayout(session.BookCode(), session.BranchNum(), *working);
        } else {
            // Without a StoreLayout callback the layout goes to the local database. A missing
            // service is raised as an exception so that it ends in the same message as a failed
            // store.
            const auto local = session.Sources().RetailParamService();
            if (!local)
                throw core::Exception("本地数据库不可用");
            local->SaveTouchFormStyle(session.BookCode(), session.BranchNum(), working.get());
        }
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format("配置文件保存失败：%s", std::string(e.what())),
                         core::SystemIcon::Error);
        // Leaving here skips the cache removal and the adoption below, so the sale screen and the
        // model keep the old layout although the settings files are new.
        return TSaveOutcome::WriteFailed;
    }
    if (environment.SendBranchResource && params::LayoutGoesToCentre(session)) {
        // Has a handler of its own because the local store has already succeeded: the user is
        // told, and the save goes on to the end.
        try {
            environment.SendBranchResource(
                *params::CentralLayoutResource(session.BookCode(), session.BranchNum(), *working));
        } catch (const std::exception &e) {
            prompt.systemBox("错误",
                             core::Format("本地数据库保存成功，但中心数据库保存失败：%s",
                                          std::string(e.what())),
                             core::SystemIcon::Error);
        }
    }
    session.Cache().RemoveCache(params::cachekey::TouchFormStyle);
    // Gives up the layout, so it comes after its last use, in the local store and the head office
    // copy.
    model.AdoptSavedLayout(std::move(working));
    prompt.message("配置文件保存成功。");
    // Passes the screen's copy because the local settings were moved into it. The running copy
    // already holds the new payment box choice, so the libraries fit what was just saved.
    FetchNeededLibraries(model, *running, *settingsCopy);
    return TSaveOutcome::Saved;
}

} // namespace settings
