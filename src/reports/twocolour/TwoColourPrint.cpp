#include "reports/twocolour/TwoColourPrint.h"

#include "core/Logging.h"
#include "model/sales.h"
#include "params/members/CardRemote.h"
#include "platform/printing/IMasfPosSdk.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "services/json/receipt/MasfTemplateJson.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace reports::twocolour {

namespace {

using platform::printing::IMasfPosSdk;

std::atomic<TwoColourEnvironment *> g_twoColourEnvironment{nullptr};

constexpr const char *kTwoColourCouponLine = "消费券";
constexpr const char *kDiscountCouponLot = "消费折扣券";
//! The paper cut, in the hexadecimal text form of the SDK's command texts.
constexpr const char *kPaperCut = "1D 56 42 30";

std::string TwoColourErrorText(IMasfPosSdk &sdk, int status)
{
    std::string text = sdk.get_error_msg(status);
    return text.empty() ? std::to_string(status) : text;
}

//! Appends the data text as the log may show it: the card number keeps its last four
//! characters.
void AppendDataForLog(std::string &line, const std::string &data, const std::string &cardNo)
{
    const std::string key = "\"CardPrintedNo\": \"";
    const std::size_t at = cardNo.empty() ? std::string::npos : data.find(key);
    if (at == std::string::npos) {
        line += data;
        return;
    }
    const std::size_t start = at + key.size();
    std::size_t end = start;
    while (end < data.size() && data[end] != '"')
        end += data[end] == '\\' ? 2 : 1;
    end = std::min(end, data.size());
    const std::string_view value(data.data() + start, end - start);
    line.append(data, 0, start);
    if (value.size() <= 4) {
        line.append(value.size(), '*');
    } else {
        line += "****";
        line += value.substr(value.size() - 4);
    }
    line.append(data, end, std::string::npos);
}

void PostFailureTip(const TwoColourEnvironment &env, const std::string &failure)
{
    if (env.PostTip)
        env.PostTip("双色打印失败：" + failure);
}

} // namespace

void SetTwoColourEnvironment(TwoColourEnvironment *environment)
{
    g_twoColourEnvironment = environment;
}

TwoColourEnvironment *CurrentTwoColourEnvironment()
{
    return g_twoColourEnvironment;
}

RecordList<model::TPosOrderDetail> BuildTwoColourLines(const model::TPosOrder &order, bool merge)
{
    return BuildReceiptLinesExcept(order, merge, [](const model::TPosOrderDetail &line) {
        return line.OrderDetailType == kTwoColourCouponLine
               && line.OrderDetailLotNumber == kDiscountCouponLot;
    });
}

bool PrintTwoColourIfChosen(const model::TPosOrder &order, bool suppressInvoiceLink)
{
    std::unique_ptr<services::json::receipt::TDllMasfPosTemplateContext> templ;
    try {
        if (!params::IsMasfTemplateEnabled())
            return false;
        templ = params::GetMasfTemplateContext();
    } catch (const std::exception &e) {
        // The branch's resources cannot be read: the normal receipt still prints.
        core::LogWarn(std::string("双色打印模板读取失败：") + e.what());
        return false;
    }
    if (!templ) {
        core::LogInfo("未找到模板，无法使用双色打印");
        return false;
    }
    TwoColourEnvironment *env = CurrentTwoColourEnvironment();
    if (!env || !env->Sdk || !env->Sdk->Loaded() || !env->Submit) {
        core::LogWarn("双色打印不可用，改用普通小票");
        return false;
    }
    PrintTwoColourReceipt(order, suppressInvoiceLink, *templ);
    return true;
}

void PrintTwoColourReceipt(const model::TPosOrder &order,
                           bool suppressInvoiceLink,
                           const services::json::receipt::TDllMasfPosTemplateContext &templ)
{
    core::LogInfo("开始双色打印对象");
    ReceiptEnvironment *receipts = CurrentReceiptEnvironment();
    const std::shared_ptr<const model::TPosSaleParam> param =
        receipts && receipts->lookups ? receipts->lookups->SaleParam() : nullptr;
    const bool merge = ReceiptMergeEnabled(order, param && param->PrintMergePosItem);
    std::string data =
        params::BuildOuterOrderJson(order, BuildTwoColourLines(order, merge), suppressInvoiceLink);
    std::string line = "report-id:" + templ.Id + "; datajson:";
    line.reserve(line.size() + data.size());
    AppendDataForLog(line, data, order.OrderPrintedNum);
    core::LogInfo(line);

    TwoColourEnvironment *env = CurrentTwoColourEnvironment();
    if (env && env->Submit) {
        const std::string printer = env->PrinterName ? env->PrinterName() : std::string();
        // The data text is pure ASCII (every other character is escaped), so it is already the
        // SDK's code page.
        auto job = std::make_shared<TBrelkReportService>(printer, std::move(data), templ.Id);
        env->Submit("双色打印" + order.OrderNo, [env, job] {
            if (!env->Sdk)
                return;
            const std::string failure = job->Run(*env->Sdk);
            if (!failure.empty())
                PostFailureTip(*env, failure);
        });
    }
    core::LogInfo("完成双色打印对象");
}

TBrelkReportService::TBrelkReportService(std::string printerName,
                                         std::string data,
                                         std::string templateId)
    : m_printerName(std::move(printerName))
    , m_data(std::move(data))
    , m_templateId(std::move(templateId))
{}

std::string TBrelkReportService::Run(IMasfPosSdk &sdk) const
{
    core::LogInfo("开始双色打印");
    std::string command;
    int status = sdk.get_command(m_templateId, m_data, "", command, IMasfPosSdk::kTemplateBuffer);
    if (status == IMasfPosSdk::kBufferTooSmall) {
        status =
            sdk.get_command(m_templateId, m_data, "", command, IMasfPosSdk::kLargeCommandBuffer);
        if (status != 0) {
            const std::string text = TwoColourErrorText(sdk, status);
            core::LogError("打印失败1：" + text);
            return text;
        }
    } else if (status != 0) {
        const std::string text = TwoColourErrorText(sdk, status);
        core::LogError("打印失败：" + text);
        return text;
    }
    command += kPaperCut;
    status = sdk.print_to_driver(m_printerName, command);
    if (status != 0) {
        const std::string text = TwoColourErrorText(sdk, status);
        core::LogError("驱动打印失败：" + text);
        return text;
    }
    core::LogInfo("完成双色打印");
    return {};
}

} // namespace reports::twocolour
