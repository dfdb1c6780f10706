#include "sale/pricetags/PriceTagOrderModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/Pinyin.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/pricetags/DocumentTags.h"
#include "params/pricetags/PriceTagPrinting.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ParamGetters.h"
#include "platform/Beeper.h"
#include "sale/BarcodeSearch.h"
#include "sale/InputDispatch.h"
#include "sale/pricetags/PriceTagTexts.h"
#include "services/retail/BizJsonRpcService.h"

#include <algorithm>
#include <cmath>

namespace sale {

namespace {

using namespace pricetagtext;

std::string LowerAsciiText(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool TextContains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::string OrderTime(core::TDateTime value)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

constexpr int kHeadOffice = 99;
constexpr int kAdjustmentLeftOutState = 7;

bool StateIs(const model::TState *state, int code)
{
    return state && state->Code == code;
}

//! A line of that item exists: by item, and by grade too unless the new grade is 0.
model::TPosOrderDetail *
FindTagLine(model::TPosOrderDetailArray &lines, int itemNum, std::int64_t gradeNum)
{
    for (int i = 0; i < lines.Count(); ++i) {
        model::TPosOrderDetail *line = lines.GetItems(i);
        if (line && line->ItemNum == itemNum && (gradeNum == 0 || line->ItemGradeNum == gradeNum))
            return line;
    }
    return nullptr;
}

int IndexOfLine(const model::TPosOrderDetailArray &lines, const model::TPosOrderDetail *line)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.GetItems(i) == line)
            return i;
    return -1;
}

template <class TRow>
void TickRows(std::vector<TRow> &rows, bool ticked)
{
    for (TRow &row : rows)
        row.Ticked = ticked;
}

template <class TRow>
void ToggleRow(std::vector<TRow> &rows, int row)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(row)].Ticked = !rows[static_cast<std::size_t>(row)].Ticked;
}

params::TPosItemPtr TagItem(int itemNum)
{
    params::TPosItemPtr item = params::FindPosItemByNum(itemNum);
    return item && item->ItemPriceTagFlag ? item : nullptr;
}

} // namespace

std::unique_ptr<model::TPosOrderDetail> MakePriceTagLine(const model::TPosItem &item,
                                                         std::int64_t gradeNum,
                                                         double amount,
                                                         const std::string &requestNumbers)
{
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->ItemNum = item.ItemNum;
    line->ItemGradeNum = gradeNum;
    line->SetPosItem(model::CloneOf(item));
    line->OrderDetailType = kLineType;
    line->OrderDetailItem = item.ItemName;
    line->OrderDetailItemDepartment = item.ItemDepartment;
    line->OrderDetailAmount = amount;
    const double price = params::GetItemLevelPrice(item, 1, 0);
    line->OrderDetailStdPrice = price;
    line->OrderDetailPrice = price;
    line->OrderDetailAppendMoney = 0;
    line->OrderDetailTax = 0;
    line->OrderDetailMoney = price * amount;
    line->OrderDetailPaymentMoney = line->OrderDetailMoney;
    const double discount = amount * price - line->OrderDetailMoney;
    line->OrderDetailDiscount = discount < 0.0001 ? 0 : discount;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    line->OrderDetailLotNumber = requestNumbers;
    line->OrderDetailCost = params::GetItemCostPriceForBranch(item, params::CurrentBranch().get());
    return line;
}

TPriceTagOrderModel::TPriceTagOrderModel(TPriceTagOrderEnv env)
    : m_env(std::move(env))
{}

TPriceTagOrderModel::~TPriceTagOrderModel() = default;

std::pair<core::TDateTime, core::TDateTime> TPriceTagOrderModel::TimeRange(int timeIndex,
                                                                           core::TDateTime now)
{
    const core::TDateTime today = core::DateOf(now);
    // "前七天" reaches back five days, as the till always has.
    static constexpr int kDaysBack[] = {0, 3, 5, 15};
    const int back = kDaysBack[std::clamp(timeIndex, 0, 3)];
    return {core::IncDay(today, -back), today + core::EncodeTime(23, 59, 59, 999).Value()};
}

void TPriceTagOrderModel::ChooseKind(TPriceTagOrderKind kind)
{
    m_kind = kind;
}

template <class TAction>
bool TPriceTagOrderModel::Guarded(TAction action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        m_env.Prompt->message(e.what());
        return false;
    }
}

void TPriceTagOrderModel::Query()
{
    std::vector<TPriceTagOrderRow> before = m_rows;
    if (!Guarded([this] { QueryDocuments(); }))
        m_rows = std::move(before);
}

std::unique_ptr<model::TPosOrderDetailArray> TPriceTagOrderModel::Confirm()
{
    std::unique_ptr<model::TPosOrderDetailArray> lines;
    Guarded([&] { lines = BuildLines(); });
    return lines;
}

void TPriceTagOrderModel::PrintDirect()
{
    Guarded([this] { PrintDocument(); });
}

void TPriceTagOrderModel::QueryDocuments()
{
    m_rows.clear();
    if (m_kind == TPriceTagOrderKind::Promotion) {
        ListPromotions();
        return;
    }
    const auto [from, to] = TimeRange(TimeIndex, m_env.Clock ? m_env.Clock->Now() : core::Now());
    switch (m_kind) {
    case TPriceTagOrderKind::TransferOut:
        m_outOrders = m_env.Biz->FindAuditOutOrders(m_env.BookCode, m_env.BranchNum, from, to);
        for (int i = 0; m_outOrders && i < m_outOrders->Count(); ++i)
            if (const model::TTransferOutOrder *o = m_outOrders->GetItems(i))
                m_rows.push_back({false,
                                  o->OutOrderFid,
                                  kKindTransferOut,
                                  o->OutOrderAuditor,
                                  OrderTime(o->OutOrderAuditTime),
                                  o->OutOrderMemo,
                                  "",
                                  "",
                                  "",
                                  i,
                                  m_kind});
        break;
    case TPriceTagOrderKind::Request:
        m_requests =
            m_env.Biz->FindAuditPricetagRequests(m_env.BookCode, m_env.BranchNum, from, to);
        for (int i = 0; m_requests && i < m_requests->Count(); ++i)
            if (const model::TPricetagRequest *r = m_requests->GetItems(i))
                m_rows.push_back({false,
                                  r->PricetagRequestFid,
                                  kKindRequest,
                                  r->PricetagRequestAuditor,
                                  OrderTime(r->PricetagRequestCreateTime),
                                  r->PricetagRequestMemo,
                                  std::to_string(r->PricetagRequestSku),
                                  core::FloatToStr(r->PricetagRequestAmount),
                                  std::to_string(r->PricetagRequestPrintCount),
                                  i,
                                  m_kind});
        break;
    case TPriceTagOrderKind::Adjustment:
    case TPriceTagOrderKind::HeadOfficeAdjustment: {
        const int branch =
            m_kind == TPriceTagOrderKind::HeadOfficeAdjustment ? kHeadOffice : m_env.BranchNum;
        m_adjustments = m_env.Biz->FindPriceAdjustments(m_env.BookCode, branch, from, to);
        for (int i = 0; m_adjustments && i < m_adjustments->Count(); ++i)
            if (const model::TPriceAdjustment *a = m_adjustments->GetItems(i);
                a && !StateIs(a->PeekPriceAdjustmentState(), kAdjustmentLeftOutState))
                m_rows.push_back({false,
                                  a->PriceAdjustmentFid,
                                  kKindAdjustment,
                                  a->PriceAdjustmentAuditor,
                                  OrderTime(a->PriceAdjustmentAuditTime),
                                  a->PriceAdjustmentMemo,
                                  "",
                                  "",
                                  "",
                                  i,
                                  m_kind});
        break;
    }
    case TPriceTagOrderKind::Promotion:
        break;
    }
}

bool TPriceTagOrderModel::PromotionMatches(const model::TPolicyPromotion &promotion) const
{
    if (Keyword.empty())
        return true;
    const model::TPolicyPromotionDetailArray *lines = promotion.PeekPolicyPromotionDetailArray();
    if (!lines)
        return false;
    const std::string upperKey = params::UpperAscii(Keyword);
    const std::string lowerKey = LowerAsciiText(Keyword);
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPolicyPromotionDetail *line = lines->GetItems(i);
        if (!line)
            continue;
        const params::TPosItemPtr item = params::FindPosItemByNum(line->ItemNum);
        if (!item)
            continue;
        const params::TPosItemGradePtr grade =
            line->ItemGradeNum != 0 ? params::FindPosItemGrade(line->ItemNum, line->ItemGradeNum)
                                    : nullptr;
        bool hit = false;
        if (m_scanned) {
            if (line->ItemGradeNum != 0) {
                hit = grade && params::UpperAscii(grade->ItemGradeBarcode) == upperKey;
            } else if (const model::TItemBarArray *bars = item->PeekItemBarList();
                       bars && bars->Count() > 0) {
                for (int b = 0; b < bars->Count() && !hit; ++b)
                    hit = bars->GetItems(b) && bars->GetItems(b)->ItemBarCode == upperKey;
            } else {
                hit = item->ItemBarcode == upperKey;
            }
        } else {
            const std::string name =
                line->ItemGradeNum != 0 ? (grade ? grade->ItemGradeName : "") : item->ItemName;
            const std::string code =
                line->ItemGradeNum != 0 ? (grade ? grade->ItemGradeCode : "") : item->ItemCode;
            const std::string pinyin = line->ItemGradeNum != 0
                                           ? (grade ? grade->ItemGradePinyin : "")
                                           : item->StoreItemPinyin;
            switch (m_env.InputMode) {
            case 1:
                hit = TextContains(name, Keyword)
                      || TextContains(params::UpperAscii(pinyin), core::GetPinyinInitials(Keyword));
                break;
            case 2:
                hit = TextContains(LowerAsciiText(code), lowerKey);
                break;
            default:
                hit = TextContains(LowerAsciiText(pinyin), lowerKey);
                break;
            }
        }
        if (hit)
            return true;
    }
    return false;
}

void TPriceTagOrderModel::ListPromotions()
{
    m_rows.clear();
    m_promotionList = params::GetPromotionSpecialPrices();
    m_promotions.clear();
    for (int i = 0; m_promotionList && i < m_promotionList->Count(); ++i) {
        const model::TPolicyPromotion *p = m_promotionList->GetItems(i);
        if (!p || !PromotionMatches(*p))
            continue;
        m_rows.push_back({false,
                          p->PolicyPromotionNo,
                          kKindPromotion,
                          p->PolicyPromotionAuditor,
                          OrderTime(p->PolicyPromotionAuditTime),
                          p->PolicyPromotionMemo,
                          "",
                          "",
                          "",
                          static_cast<int>(m_promotions.size()),
                          TPriceTagOrderKind::Promotion});
        m_promotions.emplace_back(m_promotionList, p);
    }
}

void TPriceTagOrderModel::KeywordChanged(const std::string &text)
{
    std::string key = TrimText(text);
    const std::size_t bytes = core::GbkWidth(key);
    if (m_env.InputMode == 1) {
        if (bytes < 4)
            return;
        key = core::GetPinyinInitials(key);
    } else if (m_env.InputMode == 2) {
        if (bytes < 3)
            return;
        if (!key.empty() && key[0] == '#')
            key.erase(0, 1);
    } else if (bytes < 2) {
        return;
    }
    Keyword = key;
    m_scanned = false;
    ListPromotions();
}

void TPriceTagOrderModel::KeywordEntered()
{
    Keyword = TrimText(Keyword);
    m_scanned = true;
    ListPromotions();
}

void TPriceTagOrderModel::TapKeyword()
{
    const auto text = m_env.Prompt->inputCode(kKeywordPrompt, Keyword, false);
    if (!text)
        return;
    Keyword = *text;
    if (CharCount(TrimText(*text)) > 1) {
        Keyword = TrimText(*text);
        m_scanned = false;
        ListPromotions();
    }
}

void TPriceTagOrderModel::TickAll(bool ticked)
{
    TickRows(m_rows, ticked);
}

void TPriceTagOrderModel::Toggle(int row)
{
    ToggleRow(m_rows, row);
}

void TPriceTagOrderModel::AddLine(model::TPosOrderDetailArray &lines,
                                  const model::TPosItem &item,
                                  std::int64_t gradeNum,
                                  double amount,
                                  const std::string &requestFid) const
{
    lines.Add(MakePriceTagLine(item, gradeNum, amount, requestFid));
}

std::unique_ptr<model::TPosOrderDetailArray> TPriceTagOrderModel::BuildLines()
{
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    for (const TPriceTagOrderRow &row : m_rows) {
        if (!row.Ticked)
            continue;
        switch (row.Kind) {
        case TPriceTagOrderKind::TransferOut: {
            model::TTransferOutOrder *order = m_outOrders->GetItems(row.Index);
            order->SetOutOrderDetailArray(
                m_env.Biz->FindOutOrderDetails(m_env.BookCode, order->OutOrderFid));
            const model::TOutOrderDetailArray *details = order->PeekOutOrderDetailArray();
            for (int i = 0; details && i < details->Count(); ++i) {
                const model::TOutOrderDetail *d = details->GetItems(i);
                const params::TPosItemPtr item = d ? TagItem(d->ItemNum) : nullptr;
                if (item && !FindTagLine(*lines, item->ItemNum, 0))
                    AddLine(*lines, *item, 0, 1, "");
            }
            break;
        }
        case TPriceTagOrderKind::Request: {
            const model::TPricetagRequest *request = m_requests->GetItems(row.Index);
            const model::TPricetagRequestDetailArray *details =
                request->PeekPricetagRequestDetailArray();
            for (int i = 0; details && i < details->Count(); ++i) {
                const model::TPricetagRequestDetail *d = details->GetItems(i);
                const params::TPosItemPtr item = d ? TagItem(d->ItemNum) : nullptr;
                if (!item)
                    continue;
                const int copies = d->PricetagDetailCopies == 0 ? 1 : d->PricetagDetailCopies;
                if (model::TPosOrderDetail *line =
                        FindTagLine(*lines, item->ItemNum, d->ItemGradeNum)) {
                    // The money follows the grown amount, so that a line taken into an order
                    // is priced for all its copies.
                    const std::string numbers =
                        line->OrderDetailLotNumber + "," + request->PricetagRequestFid;
                    lines->SetItems(
                        IndexOfLine(*lines, line),
                        MakePriceTagLine(
                            *item, line->ItemGradeNum, line->OrderDetailAmount + copies, numbers));
                } else {
                    AddLine(*lines, *item, d->ItemGradeNum, copies, request->PricetagRequestFid);
                }
            }
            break;
        }
        case TPriceTagOrderKind::Promotion: {
            const model::TPolicyPromotion &promotion =
                *m_promotions[static_cast<std::size_t>(row.Index)];
            const model::TPolicyPromotionDetailArray *details =
                promotion.PeekPolicyPromotionDetailArray();
            for (int i = 0; details && i < details->Count(); ++i) {
                const model::TPolicyPromotionDetail *d = details->GetItems(i);
                if (!d || d->PolicyPromotionDetailCancel)
                    continue;
                const params::TPosItemPtr item = TagItem(d->ItemNum);
                if (item && !FindTagLine(*lines, item->ItemNum, d->ItemGradeNum))
                    AddLine(*lines, *item, d->ItemGradeNum, 1, "");
            }
            break;
        }
        case TPriceTagOrderKind::Adjustment:
        case TPriceTagOrderKind::HeadOfficeAdjustment: {
            const model::TPriceAdjustment *brief = m_adjustments->GetItems(row.Index);
            const auto adjustment =
                m_env.Biz->ReadPriceAdjustment(m_env.BookCode, brief->PriceAdjustmentFid);
            const model::TPriceAdjustmentDetailArray *details =
                adjustment ? adjustment->PeekPriceAdjustmentDetailArray() : nullptr;
            const bool headOffice = row.Kind == TPriceTagOrderKind::HeadOfficeAdjustment;
            for (int i = 0; details && i < details->Count(); ++i) {
                const model::TPriceAdjustmentDetail *d = details->GetItems(i);
                const params::TPosItemPtr item = d ? TagItem(d->ItemNum) : nullptr;
                if (!item || FindTagLine(*lines, item->ItemNum, d->ItemGradeNum))
                    continue;
                if (headOffice
                    && params::LeftOutOfHeadOfficeDocument(adjustment->BranchNum, item->ItemNum))
                    continue;
                AddLine(*lines, *item, d->ItemGradeNum, 1, "");
            }
            break;
        }
        }
    }
    return lines;
}

void TPriceTagOrderModel::PrintDocument()
{
    std::vector<const TPriceTagOrderRow *> ticked;
    for (const TPriceTagOrderRow &row : m_rows)
        if (row.Ticked)
            ticked.push_back(&row);
    if (ticked.empty()) {
        m_env.Prompt->message(kChooseOrderToPrint);
        return;
    }
    if (ticked.size() > 1) {
        m_env.Prompt->message(kOneOrderOnly);
        return;
    }
    const TPriceTagOrderRow &row = *ticked.front();
    params::TPosItemExList entries;
    if (row.Kind == TPriceTagOrderKind::Promotion) {
        if (!m_env.Prompt->confirm(core::Format(kConfirmPromotionPrint, row.Fid)))
            return;
        entries =
            params::BuildPromotionTagItems(*m_promotions[static_cast<std::size_t>(row.Index)]);
    } else if (row.Kind == TPriceTagOrderKind::Adjustment
               || row.Kind == TPriceTagOrderKind::HeadOfficeAdjustment) {
        if (!m_env.Prompt->confirm(core::Format(kConfirmAdjustmentPrint, row.Fid)))
            return;
        const auto adjustment = m_env.Biz->ReadPriceAdjustment(m_env.BookCode, row.Fid);
        if (adjustment)
            entries = params::BuildAdjustmentTagItems(
                *adjustment, row.Kind == TPriceTagOrderKind::HeadOfficeAdjustment);
    } else {
        return;
    }
    if (entries.empty()) {
        m_env.Prompt->message(kNoTagLines);
        return;
    }
    if (m_env.ShowOrderPriceTags)
        m_env.ShowOrderPriceTags(std::move(entries));
}

// --- direct print ------------------------------------------------------------------------------

TOrderPriceTagsModel::TOrderPriceTagsModel(TOrderPriceTagsEnv env, params::TPosItemExList entries)
    : m_env(std::move(env))
{
    for (const auto &entry : entries) {
        if (!entry || !entry->PosItem)
            continue;
        const model::TPosItem &item = *entry->PosItem;
        TOrderPriceTagRow row;
        row.Entry = entry;
        if (const model::TItemMatrix *matrix = entry->ItemMatrix.get()) {
            row.Code = matrix->ItemMatrixCode;
            row.Barcode = matrix->ItemMatrixBarCode;
            row.Name =
                core::Format(kMatrixName, item.ItemName, params::FormatItemMatrixName(matrix));
        } else {
            row.Code = item.ItemCode;
            row.Barcode = params::GetItemFirstBarcode(item);
            row.Name = item.ItemName;
        }
        row.Unit = item.ItemUnit;
        for (int level = 1; level <= 4; ++level)
            row.Prices[static_cast<std::size_t>(level - 1)] =
                params::GetItemLevelPrice(item, level, 0);
        row.Copies = entry->Copies;
        row.Spec = item.ItemSpec;
        row.Memo = entry->Memo;
        m_rows.push_back(std::move(row));
    }
    const auto param = params::GetPosItemParam();
    Amount = param ? param->PriceTagCopyDefaultValue : 0;
}

int TOrderPriceTagsModel::FooterCopies() const
{
    int sum = 0;
    for (const TOrderPriceTagRow &row : m_rows)
        sum += row.Copies;
    return sum;
}

void TOrderPriceTagsModel::TickAll(bool ticked)
{
    TickRows(m_rows, ticked);
}

void TOrderPriceTagsModel::Toggle(int row)
{
    ToggleRow(m_rows, row);
}

void TOrderPriceTagsModel::TapAmount()
{
    if (const auto value = m_env.Prompt->inputNumber(Amount, kCopiesPrompt))
        Amount = static_cast<int>(std::trunc(*value));
}

void TOrderPriceTagsModel::SetAll()
{
    for (TOrderPriceTagRow &row : m_rows)
        row.Copies = Amount;
}

void TOrderPriceTagsModel::Scan()
{
    const std::string code = TrimText(Input);
    const auto beep = [this](int frequency) {
        if (m_env.Beeper)
            m_env.Beeper->Beep(frequency, std::chrono::milliseconds(800));
    };
    if (code.empty()) {
        beep(2800);
        m_env.Prompt->closeOnly(kEmptyBarcode);
        return;
    }
    if (!m_scannedOnce) {
        m_scannedOnce = true;
        TickAll(false);
    }
    const TItemSearchResult found =
        m_env.ShortcutEnabled ? FindPosItemByCodeOrPinyin(code, true, m_env.Picker)
                              : FindPosItemByBarcode(code, m_env.EnableBarQuery, m_env.Picker);
    Input.clear();
    if (found.Result == 0) {
        beep(2800);
        m_env.Prompt->closeOnly(
            core::Format(m_env.ShortcutEnabled ? kNotFoundByCode : kNotFoundByBarcode, code));
        return;
    }
    if (found.Result == 2)
        return;
    if (!found.Item) {
        beep(2500);
        m_env.Prompt->closeOnly(core::Format(kNoItem, code));
        return;
    }
    if (!found.Item->ItemPriceTagFlag) {
        m_env.Prompt->message(core::Format(kNoPriceTag, found.Item->ItemName));
        return;
    }
    for (TOrderPriceTagRow &row : m_rows) {
        const params::TPosItemEx &entry = *row.Entry;
        if (entry.PosItem->ItemNum != found.Item->ItemNum)
            continue;
        const model::TItemMatrix *matrix = entry.ItemMatrix.get();
        const bool sameMatrix =
            matrix == found.Matrix
            || (matrix && found.Matrix && matrix->ItemMatrixNum == found.Matrix->ItemMatrixNum);
        if (sameMatrix) {
            row.Ticked = true;
            return;
        }
    }
    m_env.Prompt->message(core::Format(kNotInList, found.Item->ItemName));
}

int TOrderPriceTagsModel::Print()
{
    params::TPosItemExList tags;
    for (TOrderPriceTagRow &row : m_rows) {
        if (!row.Ticked)
            continue;
        row.Entry->Copies = row.Copies;
        if (row.Copies > 0)
            tags.push_back(row.Entry);
    }
    if (tags.empty())
        return 0;
    const auto printing = params::PriceTagPrinting();
    return printing ? printing->PrintPriceTagList(tags, m_env.IncludeHeadquarters) : 0;
}

bool ShowOrderPriceTags(TOrderPriceTagsEnv env,
                        params::TPosItemExList entries,
                        const TOrderPriceTagsView &view)
{
    if (entries.empty())
        return false;
    TOrderPriceTagsModel model(std::move(env), std::move(entries));
    if (view)
        view(model);
    return false;
}

} // namespace sale
