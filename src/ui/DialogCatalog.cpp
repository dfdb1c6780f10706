/*
 * Keeps a fixed list that pairs a name with a factory for a ready-filled sample dialog.
 * MakeCatalog writes the list, using Box for the plain message boxes and a lambda of its own for
 * each other dialog. DialogCatalog builds that list once and shares it, and FindCatalogEntry
 * searches it by name. No widget exists until a caller runs an entry's factory, and each run
 * creates a new one that the caller owns.
 */
#include "ui/DialogCatalog.h"

#include "core/prompt/NumberInputModel.h"
#include "core/prompt/StringInputModel.h"
#include "ui/CheckoutConfirmDialogs.h"
#include "ui/HelpPictures.h"
#include "ui/ProgressWindow.h"
#include "ui/TFrmConfirmDialog.h"
#include "ui/TFrmDateInput.h"
#include "ui/TFrmInputNumberic.h"
#include "ui/TFrmNumberInput.h"
#include "ui/TFrmPassword.h"
#include "ui/TFrmSelectCombox.h"
#include "ui/TFrmStringInput.h"
#include "ui/TFrmTouchSelectMemo.h"

namespace ui {

namespace {

using core::ConfirmVariant;

// The name is copied into the entry, but the lambda keeps only the pointer to the text. The text
// must therefore live as long as the catalog, as a string literal does.
CatalogEntry Box(const char *name, ConfirmVariant variant, const char *text)
{
    return {name, [variant, text](const DialogContext &context) -> std::unique_ptr<QWidget> {
                return std::make_unique<TFrmConfirmDialog>(variant, text, false, context);
            }};
}

// The order of the push_back calls is the order callers see. Names have to stay distinct, because
// FindCatalogEntry stops at the first match and a second entry with the same name could not be
// reached through it.
std::vector<CatalogEntry> MakeCatalog()
{
    std::vector<CatalogEntry> entries;
    entries.push_back(Box("confirm", ConfirmVariant::Confirm, "确定要删除当前商品吗？"));
    entries.push_back(Box("message", ConfirmVariant::Message, "会员卡余额不足，请更换支付方式！"));
    // The line breaks in the text give a heading followed by two document lines, so the sample
    // covers a message of several lines.
    entries.push_back(Box("long-message",
                          ConfirmVariant::LongMessage,
                          "上传失败的单据：\nA0001 网络连接超时\nA0002 服务器返回错误"));
    entries.push_back(Box("timed-message", ConfirmVariant::Timed, "保存成功"));
    entries.push_back(Box("close-only", ConfirmVariant::CloseOnly, "当前用户没有权限！"));
    // The two order boxes share one class. Here true goes with a text that asks for 【确定】 or 【取消】;
    // order-tip below passes false with a plain notice.
    entries.push_back(
        {"order-confirm", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmConfirmOrderDialog>(
                 true, "支付结果获取异常，核实已支付请按【确定】，无法核实请按【取消】！", context);
         }});
    entries.push_back({"order-tip", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmConfirmOrderDialog>(
                               false, "消费卡扣款失败，请重新结账！", context);
                       }});
    // Uses nothing from the context and hands over two null images, so the entry loads no picture
    // itself.
    entries.push_back({"card-help", [](const DialogContext &) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmShowCardHelp>(QImage(), QImage());
                       }});
    // The model carries the mode and the prompt, while the start text is a separate argument of
    // the dialog. The input-text and input-memo entries are put together the same way.
    entries.push_back(
        {"input-code", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmStringInput>(
                 core::StringInputModel(core::StringInputMode::Code, "请输入商品代码："),
                 "A100",
                 true,
                 context);
         }});
    entries.push_back(
        {"input-text", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmStringInput>(
                 core::StringInputModel(core::StringInputMode::Text, "请输入门店代码、名称："),
                 "",
                 false,
                 context);
         }});
    entries.push_back({"input-memo", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmStringInput>(
                               core::StringInputModel(
                                   core::StringInputMode::Memo, "请输入整单备注：", false, 200),
                               "少冰",
                               true,
                               context);
                       }});
    // Three memos carry true and one carries false, so the dialog receives both values of the
    // flag.
    entries.push_back({"quick-memo", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmTouchSelectMemo>(
                               std::vector<core::QuickMemo>{
                                   {"少冰", true}, {"去糖", true}, {"打包", true}, {"停用", false}},
                               context);
                       }});
    // The number entries fill the numeric argument (1.5 here) and leave the text argument empty.
    // The input-number-string entry does the reverse, with 0 and "138".
    entries.push_back(
        {"input-number", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmNumberInput>(
                 core::NumberInputModel::Number(), 1.5, "", "请输入数量", false, context);
         }});
    entries.push_back(
        {"input-quantity", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             // The start quantity 3 is given twice, to the model and to the dialog, so change both
             // together. It has to fit the maximum of 10 set just above it.
             core::NumberInputModel model = core::NumberInputModel::Number();
             model.SetMaximum(10);
             model.SetCurrent(3);
             // The title is worked out from the context's name for the jin, so it is made when the
             // dialog is built, not when the catalog is. The unit must be one that QuantityTitle
             // has a title for, as the result is dereferenced at once.
             const auto title = core::NumberInputModel::QuantityTitle("公斤", context.jinName);
             return std::make_unique<TFrmNumberInput>(
                 model, 3, "", title->text, title->red, context);
         }});
    entries.push_back(
        {"input-number-string", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmNumberInput>(
                 core::NumberInputModel::Text(true), 0, "138", "请输入手机号：", false, context);
         }});
    // 29 February exists only in leap years. 2024 divides by 4 and not by 100, so the date is
    // valid; with 2023 the same day and month would not be.
    entries.push_back({"input-date", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmDateInput>(core::EncodeDate(2024, 2, 29),
                                                                  context);
                       }});
    entries.push_back(
        {"input-password", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmPassword>("请输入会员卡密码", context);
         }});
    entries.push_back(
        {"input-numeric", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmInputNumberic>(
                 "修改项目单价", "请输入项目单价", 12.5, context);
         }});
    entries.push_back({"choose-text", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmSelectCombox>(
                               std::vector<std::string>{
                                   "现金", "银行卡", "储值卡", "微信", "支付宝", "积分", "优惠券"},
                               "请选择",
                               context);
                       }});
    // The step is set before the window is handed over, so a caller that renders it at once gets
    // the value 35 and its line of text instead of a fresh window.
    entries.push_back({"progress", [](const DialogContext &) -> std::unique_ptr<QWidget> {
                           auto window = std::make_unique<ProgressWindow>("数据同步", 100);
                           window->SetStep(35, "正在下载商品资料……");
                           return window;
                       }});
    entries.push_back({"confirm-three", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmConfirmThree>(
                               "卡余额不足，是否为会员卡存款？", "", context);
                       }});
    // The countdown takes its timers from the context's scheduler when one is set, which lets a
    // caller control the time instead of waiting for it.
    entries.push_back({"auto-confirm", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmAutoConfirmDialog>("支付成功，即将关闭", context);
                       }});
    // Sound goes through the context's playVoice hook, so a context without that hook renders this
    // dialog silently.
    entries.push_back({"confirm-with-voice", [](const DialogContext &context) -> std::unique_ptr<QWidget> {
                           return std::make_unique<TFrmConfirmFruitDialog>("您还不是企微好友", context);
                       }});
    return entries;
}

} // namespace

// The list is built on the first call, and the language makes that initialisation happen once even
// with several threads. It is const and lasts until the program ends, so references and entry
// pointers taken from it stay valid.
const std::vector<CatalogEntry> &DialogCatalog()
{
    static const std::vector<CatalogEntry> catalog = MakeCatalog();
    return catalog;
}

// Compares names exactly, including case: "confirm" finds the first entry, "Confirm" gives null.
// The pointer leads into the shared list, so the caller must not delete it.
const CatalogEntry *FindCatalogEntry(const std::string &name)
{
    for (const CatalogEntry &entry : DialogCatalog()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace ui
