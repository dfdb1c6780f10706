// The sale screen's entries of codes that carry more than an item: price-change codes,
// traceability links, limited-time promotion barcodes, package barcodes and BQ codes. Each
// reads its code first, then finds the item and adds it through AddPosItem. Every refusal
// leaves the order as it was and the box text selected for correction; a successful entry
// empties the box. The focus goes back to the box however an entry ends.
#include "sale/codes/SpecialCodes.h"

#include "calc/PolicyLookups.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/Beeper.h"
#include "sale/InputDispatch.h"
#include "sale/SaleScreenModel.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>

namespace sale {

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

//! `count` characters from the 1-based character `position`; shorter (or empty) where the text
//! ends first. A negative count gives nothing.
std::string MidChars(const std::string &text, int position, int count)
{
    if (count <= 0 || position < 1)
        return {};
    std::size_t begin = 0;
    for (int skipped = 1; begin < text.size() && skipped < position; ++skipped) {
        ++begin;
        while (begin < text.size() && IsContinuationByte(text[begin]))
            ++begin;
    }
    std::size_t end = begin;
    for (int taken = 0; end < text.size() && taken < count; ++taken) {
        ++end;
        while (end < text.size() && IsContinuationByte(text[end]))
            ++end;
    }
    return text.substr(begin, end - begin);
}

bool EqualsIgnoringCase(const std::string &a, const char *b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

//! The item (and grade) of a barcode that may be sold, or the refusal to show.
struct TSaleableItem
{
    params::TScannedItem Found;
    std::string Refusal;
    bool CloseOnly = false;
};

TSaleableItem FindSaleableByBarcode(const std::string &barcode)
{
    TSaleableItem result;
    result.Found = params::FindPosItemOrGradeByBarcode(barcode);
    const model::TPosItem *item = result.Found.Item.get();
    const model::TPosItemGrade *grade = result.Found.Grade.get();
    if (!item) {
        result.Refusal = core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", barcode);
        result.CloseOnly = true;
    } else if (!grade && params::IsItemSaleCeased(*item)) {
        result.Refusal = core::Format("商品[%s]已停售！", item->ItemName);
    } else if (grade) {
        const auto branchGrade = params::FindBranchItemGrade(item->ItemNum, grade->ItemGradeNum);
        if (params::IsGradeSaleCeased(*item, *grade, branchGrade.get()))
            result.Refusal = core::Format("分级商品[%s]已停售！", grade->ItemGradeName);
    }
    return result;
}

//! The codes from the refused one on, as the box shows them for correction: the codes before
//! it were entered already.
std::string JoinCodesFrom(const std::vector<std::string> &codes, std::size_t first)
{
    std::string text;
    for (std::size_t i = first; i < codes.size(); ++i)
        text += (i == first ? "" : ",") + codes[i];
    return text;
}

//! One line of the found item for a code that is both the entry code and the scanned code.
void EnterCodedItem(TSaleScreenModel &model, const params::TScannedItem &found, const std::string &code,
                    bool interactive)
{
    AddItemRequest request;
    request.Item = found.Item.get();
    request.LabelCode = code;
    request.ScannedCode = code;
    request.LabelMoney = 0;
    request.Grade = found.Grade.get();
    request.Interactive = interactive;
    request.Amount = 1;
    model.AddPosItem(request);
}

} // namespace

TChangeDiscountCode ParseChangeDiscountCode(const std::string &code, const std::string &weightPrefix)
{
    TChangeDiscountCode result;
    const int length = static_cast<int>(CharCount(code));
    if (length == 20 && MidChars(code, 3, 2) == weightPrefix) {
        result.WeightBarcode = true;
        return result;
    }
    const std::string marker = MidChars(code, 3, 4);
    double number = 0;
    const bool digits = !marker.empty() && std::all_of(marker.begin(), marker.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    });
    if (!digits || !core::TryStrToFloat(marker, number)) {
        result.Error = "商品条码输入有误！";
        return result;
    }
    result.Barcode = MidChars(code, 7, length - 7);
    if (result.Barcode.empty())
        result.Error = "商品条码为空！";
    return result;
}

TGtinCode ParseGtinCode(const std::string &text)
{
    TGtinCode result;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!EqualsIgnoringCase(parts[i], "gtin"))
            continue;
        result.HasGtin = true;
        if (i + 1 < parts.size())
            result.Gtin = TrimText(parts[i + 1]);
        if (!result.Gtin.empty() && result.Gtin.front() == '0')
            result.Gtin.erase(0, 1);
        break;
    }
    return result;
}

std::string ParseBqCode(const std::string &code)
{
    if (CharCount(code) != 18)
        return {};
    return MidChars(code, 3, 7);
}

std::vector<std::string> SplitInputBoxCodes(const std::string &text)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string code = TrimText(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!code.empty())
            codes.push_back(std::move(code));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return codes;
}

void TSaleScreenModel::RefuseCode(const std::string &text, bool closeOnly, int beepHz)
{
    if (beepHz > 0 && m_env.Beeper)
        m_env.Beeper->Beep(beepHz, std::chrono::milliseconds(800));
    if (closeOnly)
        m_env.Prompt->closeOnly(text);
    else
        m_env.Prompt->message(text);
    OfferInputAgain();
}

void TSaleScreenModel::ActFindChangeDiscount()
{
    TFocusInputGuard focus(*this);
    services::ILogContext &log = m_env.Session->Log();
    const std::string code = TrimText(m_view.InputText);
    if (code.empty())
        return;
    const auto sale = params::GetPosSaleParam();
    const TChangeDiscountCode read = ParseChangeDiscountCode(code, sale ? sale->PrefixOfWeightItem : std::string());
    if (read.WeightBarcode) {
        ActFindWeightItem();
        return;
    }
    if (!read.Error.empty()) {
        RefuseCode(read.Error, false, 0);
        return;
    }
    log.LogDebug("barcode：" + read.Barcode);
    const TSaleableItem found = FindSaleableByBarcode(read.Barcode);
    if (!found.Refusal.empty()) {
        RefuseCode(found.Refusal, found.CloseOnly, 0);
        return;
    }
    const model::TPosItem &item = *found.Found.Item;
    log.LogInfo(core::Format("开始特惠码录入商品[%s][%s]本次录入", item.ItemName, code));
    EnterCodedItem(*this, found.Found, code, true);
    log.LogInfo(core::Format("完成特惠录入商品[%s][%s]本次录入", item.ItemName, code));
    m_view.InputText.clear();
    Notify();
}

void TSaleScreenModel::ActFindGtin()
{
    static const char *const kAction = "actFindGtin";
    TFocusInputGuard focus(*this);
    const std::string text = TrimText(m_view.InputText);
    if (text.empty()) {
        RefuseCode("浙食链/浙品码为空，请检查您的输入是否正确！", true, 2800);
        return;
    }
    const TGtinCode read = ParseGtinCode(text);
    if (!read.HasGtin)
        return;
    if (read.Gtin.empty()) {
        RefuseCode(core::Format("浙食链/浙品码[%s]为空，请检查您的输入是否正确！", text), true, 2800);
        return;
    }
    // The action is disabled until the entry ends (a second scan meanwhile does nothing).
    if (m_view.DisabledActions.count(kAction))
        return;
    struct TDisabled
    {
        std::set<std::string> &Actions;
        explicit TDisabled(std::set<std::string> &actions) : Actions(actions) { Actions.insert(kAction); }
        ~TDisabled() { Actions.erase(kAction); }
    } disabled(m_view.DisabledActions);
    TCodeSearchEntry entry;
    entry.Code = read.Gtin;
    entry.Shown = read.Gtin;
    entry.PlainSearchTenants = config::tenantlist::GtinPlainSearchTenants;
    entry.WeighTenants = config::tenantlist::GtinWeighTenants;
    entry.StockLogName = "gtin条码";
    entry.SaleLogName = "Gtinplu条码";
    entry.CloseOnlyRefusals = true;
    EnterSearchedCode(entry);
}

void TSaleScreenModel::ActPolicyBarcode()
{
    TFocusInputGuard focus(*this);
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    const std::string code = TrimText(m_view.InputText);
    log.LogDebug("limit_barcode：" + code);
    std::shared_ptr<const model::TLimitPolicyBarcode> barcode = calc::FindLimitPolicyBarcode(code);
    if (!barcode && m_env.Remote)
        barcode = m_env.Remote->ReadLimitPolicyBarcode(code);
    if (!barcode) {
        RefuseCode("限时促销商品条码输入有误！", false, 0);
        return;
    }
    const params::TPosItemPtr item = params::FindPosItemByNum(barcode->ItemNum);
    if (!item) {
        RefuseCode(core::Format("商品[%s]不存在，请确认输入的条码是否正确！", code), true, 0);
        return;
    }
    if (barcode->BranchNum != session.BranchNum()) {
        RefuseCode(core::Format("限时促销条码[%s]应用门店跟当前门店不一致，请确认输入的条码是否正确！", code), true, 0);
        return;
    }
    if (barcode->BarcodeState != "IN_EFFECT") {
        RefuseCode(core::Format("限时促销条码[%s]已作废，请确认输入的条码是否正确！", code), true, 0);
        return;
    }
    if (session.Now().Value() > barcode->DateTo.Value()) {
        RefuseCode(core::Format("限时促销条码[%s]已过期，请确认输入的条码是否正确！", code), true, 0);
        return;
    }
    params::TPosItemGradePtr grade;
    if (barcode->ItemGradeNum != 0) {
        grade = params::FindPosItemGrade(item->ItemNum, barcode->ItemGradeNum);
        if (!grade) {
            RefuseCode(core::Format("分级商品[%s]不存在， 请确认输入的条码是否正确！", code), true, 0);
            return;
        }
        const auto branchGrade = params::FindBranchItemGrade(item->ItemNum, grade->ItemGradeNum);
        if (params::IsGradeSaleCeased(*item, *grade, branchGrade.get())) {
            RefuseCode(core::Format("分级商品[%s]已停售！", grade->ItemGradeName), false, 0);
            return;
        }
    } else if (params::IsItemSaleCeased(*item)) {
        RefuseCode(core::Format("商品[%s]已停售！", item->ItemName), false, 0);
        return;
    }
    log.LogInfo(core::Format("开始限时促销码录入商品[%s][%s]本次录入", item->ItemName, code));
    AddItemRequest request;
    request.Item = item.get();
    request.LimitBarcode = barcode.get();
    request.LabelCode = code;
    request.ScannedCode = code;
    request.Grade = grade.get();
    request.Interactive = true;
    request.Amount = 1;
    AddPosItem(request);
    log.LogInfo(core::Format("完成限时促销录入商品[%s][%s]本次录入", item->ItemName, code));
    m_view.InputText.clear();
    Notify();
}

void TSaleScreenModel::ActFindByPackageItem()
{
    TFocusInputGuard focus(*this);
    const std::vector<std::string> codes = SplitInputBoxCodes(TrimText(m_view.InputText));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string &code = codes[i];
        const std::unique_ptr<model::TPackageItem> package =
            m_env.Remote ? m_env.Remote->ReadPackageItem(code) : nullptr;
        if (!package) {
            m_view.InputText = JoinCodesFrom(codes, i);
            RefuseCode("包装条码输入有误！", false, 2500);
            return;
        }
        const params::TPosItemPtr item = params::FindPosItemByNum(package->ItemNum);
        if (!item) {
            m_view.InputText = JoinCodesFrom(codes, i);
            RefuseCode(core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", code), true, 2500);
            return;
        }
        AddItemRequest request;
        request.Item = item.get();
        request.PackageItem = package.get();
        request.Interactive = false;
        request.Amount = 1;
        AddPosItem(request);
    }
    m_view.InputText.clear();
    Notify();
}

void TSaleScreenModel::ActFindBqWeight()
{
    TFocusInputGuard focus(*this);
    services::ILogContext &log = m_env.Session->Log();
    const std::string text = TrimText(m_view.InputText);
    log.LogDebug("INPUT: " + text);
    const std::vector<std::string> codes = SplitInputBoxCodes(text);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string &code = codes[i];
        const std::string barcode = ParseBqCode(code);
        const TSaleableItem found =
            barcode.empty() ? TSaleableItem{{}, "商品条码为空！", false} : FindSaleableByBarcode(barcode);
        if (!found.Refusal.empty()) {
            m_view.InputText = JoinCodesFrom(codes, i);
            RefuseCode(found.Refusal, found.CloseOnly, 0);
            return;
        }
        const model::TPosItem &item = *found.Found.Item;
        log.LogInfo(core::Format("开始BQ条码录入商品[%s][%s]本次录入数量[%.3f]金额[%.2f]", item.ItemName, code, 1.0, 0.0));
        EnterCodedItem(*this, found.Found, code, false);
        log.LogInfo(core::Format("完成BQ条码录入商品[%s][%s]本次录入数量[%.3f]金额[%.2f]", item.ItemName, code, 1.0, 0.0));
    }
    m_view.InputText.clear();
    Notify();
}

} // namespace sale
