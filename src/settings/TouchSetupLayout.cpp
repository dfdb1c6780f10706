/*
 * Keeps the settings screen as two constant tables, one of pages and one of controls, and turns
 * them into the two forms the program needs. AddSetupControls() registers pages, then the table's
 * controls with their named panels, then the controls of the bottom panel. SetupPages() sorts the
 * same rows into pages and groups for the view. The control name is the link between the two
 * results. The position of a row matters twice: it gives the order on the page and decides which
 * group the control falls into.
 */
#include "settings/TouchSetupLayout.h"

#include <string>

namespace settings {

namespace {

using K = ControlKind;

// One tab of the screen. The fields are plain pointers to string literals, so kPages is ready at
// program start without any construction and can be read at any time.
struct TPageRow
{
    // The key that control rows repeat in their Page field. The model also uses it to show, hide
    // and activate tabs, for example "tabView" and "tabAIType", so a rename must be made in all
    // those places together.
    const char *Name;
    const char *Caption;
    // Name of the page that holds this one, empty for a top tab. "tabScale" names "tabHardware"
    // and so becomes one of its inner tabs. AddSetupControls() does not pass it on; SetupPages()
    // does, so the nesting is known from the page list and not from the registered control.
    const char *Parent;
};

// Tab order: the top tabs, with the hardware page's own tabs at the bottom of it.
const TPageRow kPages[] = {
    {"tabHardware", "硬件配置", ""},
    {"tabCard", "IC卡配置", "tabHardware"},
    {"tabPrinter", "打印机选项", "tabHardware"},
    {"tabPole", "客显配置", "tabHardware"},
    {"tabCashDrawer", "钱箱配置", "tabHardware"},
    {"tabScale", "电子秤", "tabHardware"},
    {"tabOtherDevice", "其他设备", "tabHardware"},
    {"tabAIType", "AI图片设置", "tabHardware"},
    {"tabSystem", "系统设置", ""},
    {"tabView", "界面显示", ""},
    {"tabBottomButtons", "底部按钮", ""},
    {"tabOrderButtons", "点单按钮", ""},
    {"tabInputForm", "录入窗体", ""},
    {"tabVoice", "语音提醒", ""},
};

// One control with its place on the screen. Page, Group and GroupName together say where it goes;
// the other fields are handed to TSetupControls::Add(). Neighbouring rows with the same three
// place fields form one group box, so a new row belongs directly beside the rows of its group.
struct TControlRow
{
    // Must equal the Name of an entry in kPages. A row with another value would still be
    // registered as a control, but SetupPages() would find no page for it and the view would have
    // no place to put it.
    const char *Page;
    //! A group's caption; empty places the control on the page itself.
    const char *Group;
    //! A group shown or hidden as a whole.
    const char *GroupName;
    // The identity of the control. The model addresses controls by this text in string literals,
    // which the compiler cannot check, so a renamed row needs the same change in every rule, load
    // step and click handler that uses it. Captions cannot serve for this, since several buttons
    // share one, such as "上移".
    const char *Name;
    // Also steers the registration: a RadioButton gets a key shared with its neighbours, and a
    // RadioGroup starts on its first entry. Later, the model rewrites a field when the user leaves
    // it if its kind is Number.
    ControlKind Kind;
    // May be empty where a separate Label row beside the control carries the text, as
    // "lblCalcRate" does for "edtCalcRate". The model can replace it at run time, as it does for
    // "btnDownAi".
    const char *Caption;
    // The choices that are fixed at build time. An empty list on a pick list means that the model
    // fills it, as FillLists() does for "cbbCalcType". The order is part of the meaning for radio
    // groups, because the model loads them by index: "grpMessageFixed" is set to 1 for a fixed
    // message and so needs "固定" in second place. New choices therefore belong at the end, together
    // with a look at the index rules.
    std::vector<std::string> Entries;
};

// Shared by the four reminder groups so that they stay alike. The position counts, not the number
// in the text: the model maps stored counts 0, 1 and 2 to the same index and everything else to 3,
// so a stored 2 selects "提醒3次" and a stored 7 selects "不限制". Changing the order or length means
// changing that mapping too.
const std::vector<std::string> kCountEntries = {"不提醒", "提醒1次", "提醒3次", "不限制"};

// Builds the table on the first call and hands out the same one afterwards. The rows copy
// kCountEntries, which is itself constructed at program start, so the first call must come after
// that, not from a static initialiser in another source file.
const std::vector<TControlRow> &Rows()
{
    static const std::vector<TControlRow> rows = {
        // IC卡配置
        {"tabCard", "读写器设置", "", "rbContactLess", K::RadioButton, "非接触式(Mifare1)", {}},
        {"tabCard", "读写器设置", "", "rbContact", K::RadioButton, "接触式(SLE4442)", {}},
        {"tabCard", "读写器设置", "", "rbNotCard", K::RadioButton, "默认不读卡", {}},
        {"tabCard", "读写器设置", "", "cmbReaderName", K::EditableList, "读写器类型",
         {"D3-U", "RF-U010", "SURE-7"}},
        {"tabCard", "读写器设置", "", "cmbPortType", K::EditableList, "端口类型", {"USB", "COM"}},
        {"tabCard", "读写器设置", "", "edtPortNum", K::Text, "端口号", {}},
        {"tabCard", "读写器设置", "", "chkCardDeliver", K::CheckBox, "前台发卡不读取IC卡", {}},
        {"tabCard", "读写器设置", "", "btnTestReader", K::Button, "测试读写器", {}},
        {"tabCard", "读写器设置", "", "btnReadCard", K::Button, "测试读卡", {}},
        // the support tools' statement or order number, with the one button shown for it
        {"tabCard", "", "", "RzMemo", K::Memo, "", {}},
        {"tabCard", "", "", "btnSql", K::Button, "执行sql", {}},
        {"tabCard", "", "", "btnOrder", K::Button, "修复单据", {}},
        {"tabCard", "", "", "btnChangeOrder", K::Button, "更改单据", {}},
        // 打印机选项
        {"tabPrinter", "帐单打印机设置", "", "cbbWindowsPrinter", K::PickList, "帐单打印机", {}},
        {"tabPrinter", "帐单打印机设置", "", "chkPrinterAuto", K::CheckBox, "自动打印", {}},
        {"tabPrinter", "帐单打印机设置", "", "edtBaudRate", K::Number, "波特率", {}},
        {"tabPrinter", "帐单打印机设置", "", "edtCacheTime", K::Number, "打印间隔", {}},
        {"tabPrinter", "帐单打印机设置", "", "chkEnableInvoice", K::CheckBox, "生成开票二维码", {}},
        {"tabPrinter", "帐单打印机设置", "", "actDesignReport", K::Button, "格式设置", {}},
        {"tabPrinter", "标签打印机设置", "", "cbbLabelPrint", K::PickList, "标签打印机", {}},
        {"tabPrinter", "标签打印机设置", "", "actDesignDetailReport", K::Button, "标签格式设计", {}},
        {"tabPrinter", "价签打印机设置", "", "cbbPriceTagPrint", K::PickList, "价签打印机", {}},
        {"tabPrinter", "价签打印机设置", "", "chkCenterPrice", K::CheckBox, "显示总部格式", {}},
        {"tabPrinter", "价签打印机设置", "", "btnDesignPriceTag", K::Button, "格式设计", {}},
        // 客显配置
        {"tabPole", "客显设置", "", "chkPoleEnable", K::CheckBox, "启用客显", {}},
        {"tabPole", "客显设置", "", "cbbPolePort", K::PickList, "端口", {}},
        {"tabPole", "客显设置", "", "edtDeviceName", K::Text, "设备名称", {}},
        {"tabPole", "客显设置", "", "edtScrolling", K::Text, "辅屏信息", {}},
        {"tabPole", "客显设置", "", "grpMessageFixed", K::RadioGroup, "", {"滚动", "固定"}},
        {"tabPole", "客显设置", "", "cbbPortBrand", K::PickList, "指定型号",
         {"", "HS_VG210A", "HS_VC110"}},
        {"tabPole", "客显设置", "", "grpShowType", K::RadioGroup, "显示模式",
         {"显示单品金额和单据总额", "显示单价和重量", "显示重量和单品金额"}},
        {"tabPole", "", "pnlPosition", "grpDisplay", K::RadioGroup, "", {"用户自定义", "系统自适应"}},
        {"tabPole", "", "pnlPosition", "edtLeft", K::Number, "左边起始位置", {}},
        {"tabPole", "", "pnlPosition", "edtTop", K::Number, "顶部起始位置", {}},
        {"tabPole", "", "pnlPosition", "edtWidth", K::Number, "显示宽度", {}},
        {"tabPole", "", "pnlPosition", "edtHeight", K::Number, "显示高度", {}},
        {"tabPole", "", "", "edtImageTime", K::Number, "辅屏图片轮播时间(秒)", {}},
        {"tabPole", "", "", "edtShowAmount", K::Number, "辅屏图片数量(张)", {}},
        // 钱箱配置
        {"tabCashDrawer", "钱箱设置", "", "chkCashEnable", K::CheckBox, "启用钱箱", {}},
        {"tabCashDrawer", "钱箱设置", "", "cbbCashPort", K::PickList, "端口", {}},
        {"tabCashDrawer", "钱箱设置", "", "cbbCashCommand", K::EditableList, "触发命令", {}},
        {"tabCashDrawer", "钱箱设置", "", "btnTestCashdraw", K::Button, "测试", {}},
        {"tabCashDrawer", "钱箱设置", "", "lblCashHint", K::Label,
         "开钱箱指令请参考打印机指令手册，指令用ASCII值表示，以','分隔。例如  27,112,0,128,28", {}},
        // 电子秤
        {"tabScale", "电子秤", "", "chkEnableCalc", K::CheckBox, "启用电子秤", {}},
        {"tabScale", "电子秤", "", "cbbCalcPort", K::PickList, "端口", {}},
        {"tabScale", "电子秤", "", "cbbCalcType", K::PickList, "型号", {}},
        {"tabScale", "电子秤", "", "edtInterval", K::Number, "频率", {}},
        {"tabScale", "电子秤", "", "lblCalcRate", K::Label, "波特率", {}},
        {"tabScale", "电子秤", "", "edtCalcRate", K::Number, "", {}},
        {"tabScale", "电子秤", "", "chkDirectShow", K::CheckBox, "启用电子秤显示屏", {}},
        {"tabScale", "电子秤", "", "chkDownPrice", K::CheckBox, "下发单价", {}},
        {"tabScale", "电子秤", "", "chkContinuationWay", K::CheckBox, "连续称重", {}},
        {"tabScale", "条码秤", "", "cbbPlu", K::PickList, "型号1：", {}},
        {"tabScale", "条码秤", "", "btnConfigPlu", K::Button, "配置条码秤", {}},
        {"tabScale", "条码秤", "", "chkAutoDownload", K::CheckBox, "自动传秤", {}},
        {"tabScale", "条码秤", "", "cbbPlu2", K::PickList, "型号2：", {}},
        {"tabScale", "条码秤", "", "btn3", K::Button, "配置条码秤", {}},
        {"tabScale", "条码秤", "", "chkAutoDownload2", K::CheckBox, "自动传秤", {}},
        // 其他设备
        {"tabOtherDevice", "指纹设备", "grpFinger", "chkEnableFinger", K::CheckBox, "启用指纹设备", {}},
        {"tabOtherDevice", "银行卡联机支付", "", "chkEnableAllinpay", K::CheckBox, "启用银行卡联机支付", {}},
        {"tabOtherDevice", "银行卡联机支付", "", "cbbPosType", K::PickList, "",
         {"通联商务", "银联商务", "中国建行", "宁波建行", "贵阳银行", "浙江农信", "触联天下"}},
        {"tabOtherDevice", "银行卡联机支付", "", "cbbMachine", K::PickList, "", {"S100", "S300"}},
        {"tabOtherDevice", "银行卡联机支付", "", "lbl30", K::Label, "端口", {}},
        {"tabOtherDevice", "银行卡联机支付", "", "cbbBankPort", K::PickList, "", {}},
        {"tabOtherDevice", "银行卡联机支付", "", "cbbAlipay", K::PickList, "扫码方式", {}},
        {"tabOtherDevice", "银行卡联机支付", "", "lblSNCode", K::Label, "SN号:", {}},
        {"tabOtherDevice", "银行卡联机支付", "", "edtSNCode", K::Text, "", {}},
        {"tabOtherDevice", "密码小键盘", "", "cbbPasswdKey", K::PickList, "型号", {}},
        {"tabOtherDevice", "Pomerin卡", "", "edtVRNShopNo", K::Text, "商户号", {}},
        {"tabOtherDevice", "Pomerin卡", "", "edtVRNPosNo", K::Text, "终端号", {}},
        {"tabOtherDevice", "AI服务器", "", "chkAI", K::CheckBox, "启用AI识别", {}},
        {"tabOtherDevice", "AI服务器", "", "cbbAiType", K::PickList, "", {}},
        {"tabOtherDevice", "AI服务器", "", "edtAIServerUrl", K::Text, "", {}},
        // AI图片设置
        {"tabAIType", "", "", "edtAIX", K::Number, "坐标X", {}},
        {"tabAIType", "", "", "edtAIY", K::Number, "坐标Y", {}},
        {"tabAIType", "", "", "edtAIWidth", K::Number, "显示宽度", {}},
        {"tabAIType", "", "", "edtAIHeight", K::Number, "显示高度", {}},
        {"tabAIType", "", "", "edtWeight", K::Number, "AI识别重量大于(g)", {}},
        {"tabAIType", "", "", "edtReatWeigh", K::Number, "AI重新识别重量小于g", {}},
        {"tabAIType", "", "", "cbbAIShowType", K::PickList, "AI显示模式", {}},
        {"tabAIType", "", "", "chkAIWeight", K::CheckBox, "启用AI重量识别", {}},
        {"tabAIType", "", "", "cbbCamera", K::PickList, "摄像头选择", {"1", "2", "3", "4", "5"}},
        {"tabAIType", "", "", "chkPellowV3", K::CheckBox, "启用AIPellowV3", {}},
        {"tabAIType", "", "", "btnSet", K::Button, "设置", {}},
        {"tabAIType", "", "", "btnCutImage", K::Button, "裁剪", {}},
        {"tabAIType", "", "", "btnDownAi", K::Button, "下载AI dll", {}},
        {"tabAIType", "", "", "btnExportAi", K::Button, "导出", {}},
        {"tabAIType", "", "", "btnImportAi", K::Button, "导入", {}},
        {"tabAIType", "", "", "btnReconnectCamera", K::Button, "重连摄像头", {}},
        {"tabAIType", "", "", "btnRepairAi", K::Button, "修复数据", {}},
        // the recognition data tools (shown by the model's rules)
        {"tabAIType", "", "", "btnInitAiData", K::Button, "初始化AI数据库", {}},
        {"tabAIType", "", "", "btnDownloadAllAi", K::Button, "全部下载", {}},
        {"tabAIType", "", "", "btnDownloadNewAi", K::Button, "增量下载", {}},
        {"tabAIType", "", "", "btnUploadAi", K::Button, "上传", {}},
        // the camera's last picture, 320 x 240 (its file name is the control's text)
        {"tabAIType", "", "", "imgNext", K::Picture, "", {}},
        // 系统设置
        {"tabSystem", "", "", "grpBack", K::RadioGroup, "每日数据下载",
         {"每日仅下载一次       ", "每次都需要下载"}},
        {"tabSystem", "前台锁定", "", "chkEnableScreenSaver", K::CheckBox,
         "启用屏幕锁定，当系统闲置时间超过", {}},
        {"tabSystem", "前台锁定", "", "edtIdleMinute", K::Number, "分钟", {}},
        {"tabSystem", "", "", "grpCheckOrder", K::RadioGroup, "盘点方式",
         {"逐个商品盘点", "批量商品盘点", "批量逐个盘点"}},
        {"tabSystem", "数据上传", "", "edtSynchMinutes", K::Number, "定时同步间隔分钟数", {}},
        {"tabSystem", "历史营业数据", "", "chkShowPosCollect", K::CheckBox, "收银首界面显示昨日营业额", {}},
        {"tabSystem", "", "", "grpItemQuery", K::RadioGroup, "商品查询",
         {"按速记码检索", "按名称检索", "按代码检索"}},
        {"tabSystem", "", "", "chkUseVoice", K::CheckBox, "启用语音检索", {}},
        {"tabSystem", "", "", "chkBarQuery", K::CheckBox, "商品条码精确搜索", {}},
        {"tabSystem", "", "", "chkKitQueryItem", K::CheckBox, "明细商品查询组合商品", {}},
        {"tabSystem", "商品显示", "grpItemShow", "chkGradeDirectShow", K::CheckBox, "分级商品直接显示明细", {}},
        {"tabSystem", "商品显示", "grpItemShow", "chkUnShowChildCategory", K::CheckBox, "不显示子类别", {}},
        {"tabSystem", "商品显示", "grpItemShow", "chkUnShowZeroPrice", K::CheckBox, "不显示零单价商品", {}},
        {"tabSystem", "", "", "chkShowItemOutCategory", K::CheckBox, "允许查询显示类别之外的商品", {}},
        {"tabSystem", "", "", "btnCategory", K::Button, "设置显示商品类别", {}},
        {"tabSystem", "", "", "gbBarRound", K::RadioGroup, "条码秤模式单品四舍五入到角",
         {"未设置", "启用", "不启用"}},
        {"tabSystem", "", "", "grpAlipayBc", K::RadioGroup, "支付宝设置",
         {"通用模式", "蜻蜓BC互动", "IOT模式", "NFC模式"}},
        {"tabSystem", "", "", "btnAlipay", K::Button, "快捷设置", {}},
        {"tabSystem", "", "", "chkSkuItem", K::CheckBox, "前台标准商品称重商品扫码识别为制单组合商品展示", {}},
        {"tabSystem", "", "", "grpWeixin", K::RadioGroup, "微信设置", {"通用模式", "刷掌模式"}},
        {"tabSystem", "", "", "cbbWeiPort", K::PickList, "通信端口",
         {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"}},
        {"tabSystem", "", "", "chkAutoRepairDb", K::CheckBox, "启用自动修复数据库", {}},
        {"tabSystem", "", "", "btnValidateDb", K::Button, "数据库完整检测", {}},
        // 界面显示
        {"tabView", "", "", "cbbPaymentType", K::PickList, "会员操作默认支付方式：", {}},
        {"tabView", "", "", "edtDeposit1", K::Number, "存款参数1：", {}},
        {"tabView", "", "", "edtDeposit2", K::Number, "存款参数2：", {}},
        {"tabView", "", "", "edtDeposit3", K::Number, "存款参数3：", {}},
        {"tabView", "", "", "edtDeposit4", K::Number, "存款参数4：", {}},
        {"tabView", "", "", "cbbDiscount", K::PickList, "默认折扣方式：", {}},
        {"tabView", "", "", "cbbCouponType", K::PickList, "电子券默认选项：",
         {"", "口碑", "美团", "抖音", "快手", "支付宝"}},
        {"tabView", "", "", "chkEnableShortcut", K::CheckBox, "系统启用快捷键", {}},
        {"tabView", "", "", "chkShowAfterPayment", K::CheckBox, "结账后显示找零窗体", {}},
        {"tabView", "", "", "chkOnlinePay", K::CheckBox, "收银搜索框识别付款码", {}},
        {"tabView", "", "", "chkMainJin", K::CheckBox, "主屏斤显示为“500g”", {}},
        {"tabView", "", "", "chkCardMode", K::CheckBox, "管理中心会员卡模式", {}},
        {"tabView", "界面布局", "", "cbbDetailFont", K::PickList, "点单明细字体", {"默认", "大号"}},
        {"tabView", "界面布局", "", "edtCategoryWidth", K::Number, "类别按钮尺寸", {}},
        {"tabView", "界面布局", "", "edtCategoryHeigh", K::Number, "×", {}},
        {"tabView", "界面布局", "", "edtPosItemWidth", K::Number, "商品按钮尺寸", {}},
        {"tabView", "界面布局", "", "edtPosItemHeigh", K::Number, "×", {}},
        {"tabView", "界面布局", "", "edtCategorySize", K::Number, "类别字体大小", {}},
        {"tabView", "界面布局", "", "edtPosItemSize", K::Number, "商品字体大小", {}},
        {"tabView", "界面布局", "", "edtDetailWidth", K::Number, "单据明细宽度", {}},
        {"tabView", "界面布局", "", "edtItemRate", K::Number, "商品查询键盘放大比例", {}},
        {"tabView", "界面布局", "", "chkShowStantPrice", K::CheckBox, "显示商品单价", {}},
        {"tabView", "界面布局", "", "chkUseJinPrice", K::CheckBox, "公斤单价显示为斤", {}},
        {"tabView", "界面布局", "", "chkOrderJin", K::CheckBox, "点单页面显示为斤", {}},
        {"tabView", "界面布局", "", "chkShowJin", K::CheckBox, "客显斤显示为“500g”", {}},
        {"tabView", "界面布局", "", "btnRestore", K::Button, "恢复系统设置", {}},
        {"tabView", "界面布局", "", "btnCopyScreen", K::Button, "复制总部设置", {}},
        // 底部按钮
        {"tabBottomButtons", "", "", "asgAction", K::Grid, "", {}},
        {"tabBottomButtons", "", "", "btnUp", K::Button, "上移", {}},
        {"tabBottomButtons", "", "", "btnDown", K::Button, "下移", {}},
        {"tabBottomButtons", "", "", "btnRestoreAction", K::Button, "恢复系统设置", {}},
        {"tabBottomButtons", "", "", "btnCopyAction", K::Button, "复制总部设置", {}},
        // 点单按钮
        {"tabOrderButtons", "", "", "asgDetailAction", K::Grid, "", {}},
        {"tabOrderButtons", "", "", "btnDetailDown", K::Button, "加入", {}},
        {"tabOrderButtons", "", "", "btnDetailUp", K::Button, "移除", {}},
        {"tabOrderButtons", "", "", "asgOriDetail", K::Grid, "", {}},
        {"tabOrderButtons", "", "", "btnDetailUp1", K::Button, "上移", {}},
        {"tabOrderButtons", "", "", "btnDetailDown1", K::Button, "下移", {}},
        {"tabOrderButtons", "", "", "btnRestoreDetail", K::Button, "恢复系统设置", {}},
        {"tabOrderButtons", "", "", "btnCopyActionDetail", K::Button, "复制总部设置", {}},
        {"tabOrderButtons", "", "", "lblRelogin", K::Label, "按钮调整后，请重新登录！", {}},
        // 录入窗体
        {"tabInputForm", "卡录入窗体", "", "asgInput", K::Grid, "", {}},
        {"tabInputForm", "卡录入窗体", "", "btnInputLast", K::Button, "上移", {}},
        {"tabInputForm", "卡录入窗体", "", "btnInputNext", K::Button, "下移", {}},
        {"tabInputForm", "卡录入窗体", "", "btnRestoreInput", K::Button, "恢复系统设置", {}},
        {"tabInputForm", "卡录入窗体", "", "btnCopyInput", K::Button, "复制总部设置", {}},
        {"tabInputForm", "发卡窗体", "", "asgCard", K::Grid, "", {}},
        {"tabInputForm", "发卡窗体", "", "btnCardLast", K::Button, "上移", {}},
        {"tabInputForm", "发卡窗体", "", "btnCardNext", K::Button, "下移", {}},
        // 语音提醒
        {"tabVoice", "", "", "chkEnableVoice", K::CheckBox, "启用OMS订单提醒", {}},
        {"tabVoice", "", "", "gbOmsVoice", K::RadioGroup, "配送订单提醒次数", kCountEntries},
        {"tabVoice", "", "", "gbSelfOrder", K::RadioGroup, "自提订单提醒次数", kCountEntries},
        {"tabVoice", "", "", "gbReturn", K::RadioGroup, "退货订单提醒次数", kCountEntries},
        {"tabVoice", "", "", "gbTrain", K::RadioGroup, "配送异常订单提醒次数", kCountEntries},
        {"tabVoice", "", "", "chkShowPos", K::CheckBox, "新订单滚动提醒", {}},
        {"tabVoice", "", "", "chkEnableOnline", K::CheckBox, "启用在线支付到账提醒", {}},
        {"tabVoice", "", "", "chkOpenAllPay", K::CheckBox, "启用在线支付付款提醒", {}},
        {"tabVoice", "", "", "chkBass", K::CheckBox, "启用Bass语音", {}},
        {"tabVoice", "", "", "chkTtsSpeak", K::CheckBox, "启用TTS语音提醒", {}},
        {"tabVoice", "", "", "chkTouch", K::CheckBox, "启用录入商品提示音", {}},
        {"tabVoice", "", "", "chkSettleVoice", K::CheckBox,
         "启用结算播报会员优惠金额，会员优惠金额大于", {}},
        {"tabVoice", "", "", "edtDiscount", K::Number, "", {}},
        {"tabVoice", "", "", "btnVoice", K::Button, "测试TTS语音", {}},
        {"tabVoice", "", "", "btn4", K::Button, "测试Bass语音", {}},
        {"tabVoice", "", "", "btn5", K::Button, "测试Mp3语音", {}},
    };
    return rows;
}

} // namespace

// Expects a control set that does not hold these names yet. Nothing is loaded here: apart from
// first entries, one range and a few hidden flags, the controls keep the state Add() gives them
// until the model applies its own start state and the settings.
void AddSetupControls(TSetupControls &controls)
{
    // Pages go in as controls of their own kind, so the model can show or hide a whole tab by name
    // with the same SetVisible() call it uses for a button.
    for (const TPageRow &page : kPages)
        controls.Add(page.Name, K::Page, page.Caption);
    for (const TControlRow &row : Rows()) {
        // A named group becomes a panel control once, just before its first member. For
        // "pnlPosition" the row of "grpDisplay" adds the panel and the rows of "edtLeft" to
        // "edtHeight" find it present. Without the Has() check each member would add it again.
        // Groups without a name get no panel, so they cannot be switched as a whole.
        if (*row.GroupName && !controls.Has(row.GroupName))
            controls.Add(row.GroupName, K::Panel, row.Group);
        // The returned reference is used up within this pass, before the next Add(), so it does
        // not matter whether adding further controls would move the stored ones.
        TSetupControl &control = controls.Add(row.Name, row.Kind, row.Caption, row.Entries);
        // Ties the buttons that exclude each other. The three card types all get "tabCard/读写器设置",
        // and the page in front keeps a group of the same caption on another page apart.
        if (row.Kind == K::RadioButton)
            control.Group = std::string(row.Page) + "/" + row.Group;
        // Starts a radio group on its first choice so that it has a selection before settings are
        // loaded. The test for entries keeps the index from pointing into an empty list. Pick
        // lists get no start index here.
        if (row.Kind == K::RadioGroup && !row.Entries.empty())
            control.Index = 0;
    }
    // The serial receipt printer's pause between blocks, in milliseconds.
    controls.SetRange("edtCacheTime", 300, 600);
    // The bottom panel: OK and Cancel, and the till-model row of the quick set-up (hidden).
    controls.Add("btnSave", K::Button, "确定(F2)");
    controls.Add("btnCancel", K::Button, "取消(F12)");
    // the self-check, shown only where the screen can open it
    controls.Add("btnServiceDesk", K::Button, "系统设置检测").Visible = false;
    // the loss-report format design: a key only (Ctrl+F), no button
    controls.Add("actDesignAdjustReport", K::Button, "设计报损格式").Visible = false;
    // Hides the panel, not the two controls added after it, so showing "pnlType" is enough to
    // bring the row up. These bottom controls have no row in the table and so appear in no page of
    // SetupPages(); whoever lays out the screen has to place them separately.
    controls.Add("pnlType", K::Panel, "POS机型号").Visible = false;
    // Added without entries; the model supplies the till models in FillLists(), and the choice
    // must not be loaded before that.
    controls.Add("cbbSystemType", K::PickList, "POS机型号");
    controls.Add("btnSetup", K::Button, "快速设置");
}

// Gives the view its page tree. The result is built once and shared, so the returned reference
// stays valid until the program ends, and run-time changes such as a hidden tab do not show in it;
// those live in TSetupControls.
const std::vector<TSetupPage> &SetupPages()
{
    static const std::vector<TSetupPage> pages = [] {
        std::vector<TSetupPage> list;
        // All pages are listed before any row is read, so a page without rows, such as
        // "tabHardware", still appears, with an empty group list.
        for (const TPageRow &page : kPages)
            list.push_back({page.Name, page.Parent, {}});
        for (const TControlRow &row : Rows()) {
            // Finds the page by name for each row, so the rows of different pages could be mixed
            // without harm; what counts is the order among the rows of one page.
            for (TSetupPage &page : list) {
                if (page.Name != row.Page)
                    continue;
                // Compares with the last group only, so a group is a run of neighbouring rows. On
                // "tabSystem" the row "grpBack" opens a group without caption, the two "前台锁定" rows
                // open a second, and "grpCheckOrder" opens a third, again without caption; joining
                // it to the first would move it above the lock settings. The name is compared as
                // well because on "tabPole" the "pnlPosition" rows and the two picture rows after
                // them both have an empty caption, yet just the former are hidden together.
                if (page.Groups.empty() || page.Groups.back().Caption != row.Group
                    || page.Groups.back().Name != row.GroupName)
                    page.Groups.push_back({row.Group, row.GroupName, {}});
                page.Groups.back().Controls.push_back(row.Name);
            }
        }
        return list;
    }();
    return pages;
}

} // namespace settings
