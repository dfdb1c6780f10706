#include "sale/pricetags/PriceTagListModel.h"

#include "calc/promotions/SpecialPrices.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/pricetags/PriceTagPrinting.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/Beeper.h"
#include "sale/BarcodeSearch.h"
#include "sale/InputDispatch.h"
#include "sale/pricetags/PriceTagTexts.h"

#include <cmath>
#include <set>

namespace sale {

namespace {

using namespace pricetagtext;

int PriceTagDefaultCopies()
{
    const auto param = params::GetPosItemParam();
    return param ? param->PriceTagCopyDefaultValue : 0;
}

std::int64_t GradeNumOf(const std::shared_ptr<const model::TPosItemGrade> &grade)
{
    return grade ? grade->ItemGradeNum : 0;
}

template <class T>
std::shared_ptr<const T> SharedCopy(const T &record)
{
    return std::shared_ptr<const T>(model::CloneOf(record));
}

} // namespace

bool IsNewPriceTagItem(const model::TPosItem &item, core::TDateTime now)
{
    const auto param = params::GetPosItemParam();
    if (!param)
        return false;
    const std::int64_t days = core::MillisecondsBetween(now, item.ItemCreateTime) / 86400000;
    return days <= param->ItemNewBoundDay;
}

TPriceTagListModel::TPriceTagListModel(TPriceTagListEnv env)
    : m_env(std::move(env))
{}

TPriceTagListModel::~TPriceTagListModel() = default;

TPriceTagListRow TPriceTagListModel::MakeRow(std::shared_ptr<const model::TPosItem> item,
                                             std::shared_ptr<const model::TPosItemGrade> grade,
                                             const std::string &requests,
                                             int copies) const
{
    TPriceTagListRow row;
    const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : core::Now();
    const std::string mark = IsNewPriceTagItem(*item, now) ? kNewItemMark : "";
    row.Code = item->ItemCode;
    row.Category = item->ItemCategory;
    row.Brand = item->ItemBrand;
    row.Unit = item->ItemUnit;
    if (grade) {
        row.Barcode = grade->ItemGradeBarcode;
        row.Name = mark.empty() ? grade->ItemGradeName
                                : core::Format(kMatrixName, mark, grade->ItemGradeName);
        const std::string unit = TrimText(grade->ItemGradeUnit);
        if (!unit.empty() && m_env.NewUserCentre && m_env.NewUserCentre())
            row.Unit = unit;
    } else {
        row.Barcode = params::GetItemFirstBarcode(*item);
        row.Name = mark + item->ItemName;
    }
    for (int level = 1; level <= 4; ++level)
        row.Prices[static_cast<std::size_t>(level - 1)] =
            params::GetItemLevelPrice(*item, level, GradeNumOf(grade));
    const int fallback = PriceTagDefaultCopies();
    row.Copies = copies > fallback ? copies : fallback;
    row.RequestNumbers = requests;
    row.Item = std::move(item);
    row.Grade = std::move(grade);
    return row;
}

void TPriceTagListModel::Append(std::shared_ptr<const model::TPosItem> item,
                                std::shared_ptr<const model::TPosItemGrade> grade,
                                const std::string &requests,
                                int copies)
{
    m_rows.push_back(MakeRow(std::move(item), std::move(grade), requests, copies));
}

bool TPriceTagListModel::Listed(int itemNum, std::int64_t gradeNum) const
{
    for (const TPriceTagListRow &row : m_rows)
        if (row.Item->ItemNum == itemNum && GradeNumOf(row.Grade) == gradeNum)
            return true;
    return false;
}

void TPriceTagListModel::Beep(int frequency)
{
    if (m_env.Beeper)
        m_env.Beeper->Beep(frequency, std::chrono::milliseconds(800));
}

void TPriceTagListModel::Scan()
{
    const std::string code = TrimText(Input);
    if (code.empty()) {
        Beep(2800);
        m_env.Prompt->closeOnly(kEmptyBarcode);
        return;
    }
    TItemSearchResult found;
    if (m_env.ShortcutEnabled && !m_env.ScanByBarcode) {
        found = FindPosItemByCodeOrPinyin(code, true, m_env.Picker);
        params::Session().Log().LogDebug("find_plu_code:" + std::to_string(found.Result));
    } else {
        found = FindPosItemByBarcode(code, m_env.EnableBarQuery, m_env.Picker);
        params::Session().Log().LogDebug("find_plu_barb:" + std::to_string(found.Result));
    }
    if (found.Result == 0) {
        Beep(2800);
        m_env.Prompt->closeOnly(core::Format(kNotFoundByCode, code));
        return;
    }
    if (found.Result == 2)
        return;
    if (!found.Item) {
        Beep(2500);
        m_env.Prompt->closeOnly(core::Format(kNoItem, code));
        return;
    }
    if (!found.Item->ItemPriceTagFlag) {
        m_env.Prompt->message(core::Format(kNoPriceTag, found.Item->ItemName));
        Input.clear();
        return;
    }
    const std::int64_t gradeNum = found.Grade ? found.Grade->ItemGradeNum : 0;
    if (Listed(found.Item->ItemNum, gradeNum)) {
        m_env.Prompt->message(core::Format(kAlreadyListed, found.Item->ItemName));
        Input.clear();
        return;
    }
    Append(SharedCopy(*found.Item), found.Grade ? SharedCopy(*found.Grade) : nullptr, "", 1);
    Input.clear();
    RebuildEntries();
}

void TPriceTagListModel::TapKeyboard()
{
    if (auto text = m_env.Prompt->inputCode(kKeyPrompt, Input, false))
        Input = *text;
}

void TPriceTagListModel::AddItems()
{
    if (!m_env.SelectItems)
        return;
    model::TPosItemArray chosen;
    if (!m_env.SelectItems(chosen))
        return;
    for (int i = 0; i < chosen.Count(); ++i) {
        const model::TPosItem *item = chosen.GetItems(i);
        if (!item)
            continue;
        if (!item->ItemPriceTagFlag) {
            m_env.Prompt->message(core::Format(kNoPriceTag, item->ItemName));
            continue;
        }
        const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList();
        if (grades && grades->Count() > 0) {
            const auto copy = SharedCopy(*item);
            for (int g = 0; g < grades->Count(); ++g)
                if (const model::TPosItemGrade *grade = grades->GetItems(g);
                    grade && !Listed(item->ItemNum, grade->ItemGradeNum))
                    Append(copy, SharedCopy(*grade), "", 1);
        } else if (!Listed(item->ItemNum, 0)) {
            Append(SharedCopy(*item), nullptr, "", 1);
        }
    }
    RebuildEntries();
}

void TPriceTagListModel::SelectOrders()
{
    if (!m_env.SelectOrderLines)
        return;
    const auto lines = m_env.SelectOrderLines();
    if (!lines)
        return;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line)
            continue;
        const params::TPosItemPtr item = params::FindPosItemByNum(line->ItemNum);
        if (!item)
            continue;
        if (!item->ItemPriceTagFlag) {
            params::Session().Log().LogError(core::Format(kNoPriceTag, item->ItemName));
            continue;
        }
        const params::TPosItemGradePtr grade =
            params::FindPosItemGrade(line->ItemNum, line->ItemGradeNum);
        Append(SharedCopy(*item),
               grade ? SharedCopy(*grade) : nullptr,
               line->OrderDetailLotNumber,
               static_cast<int>(std::trunc(line->OrderDetailAmount)));
    }
    RebuildEntries();
}

void TPriceTagListModel::DeleteRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_rows.erase(m_rows.begin() + row);
    RebuildEntries();
}

void TPriceTagListModel::Clear()
{
    if (!m_env.Prompt->confirm(kConfirmClear))
        return;
    m_rows.clear();
    RebuildEntries();
}

void TPriceTagListModel::SetAllCopies()
{
    const auto value = m_env.Prompt->inputNumber(1, kSetCopiesPrompt);
    if (!value)
        return;
    for (TPriceTagListRow &row : m_rows)
        row.Copies = static_cast<int>(std::trunc(*value));
    RebuildEntries();
}

void TPriceTagListModel::EditCopies(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const auto value = m_env.Prompt->inputNumber(m_rows[static_cast<std::size_t>(row)].Copies, "");
    if (!value)
        return;
    m_rows[static_cast<std::size_t>(row)].Copies = static_cast<int>(std::trunc(*value));
    // Kept in the entries too, so that a filter does not bring the old copies back.
    RebuildEntries();
}

std::vector<TPriceTagListEntry> TPriceTagListModel::EntriesOfRows() const
{
    std::vector<TPriceTagListEntry> entries;
    for (const TPriceTagListRow &row : m_rows) {
        if (row.Copies <= 0)
            continue;
        TPriceTagListEntry entry;
        entry.Tag = std::make_shared<params::TPosItemEx>(row.Item);
        entry.Tag->ItemGrade = row.Grade;
        entry.Tag->Copies = row.Copies;
        entry.RequestNumbers = row.RequestNumbers;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void TPriceTagListModel::RebuildEntries()
{
    m_entries = EntriesOfRows();
}

int TPriceTagListModel::FooterCopies() const
{
    int sum = 0;
    for (const TPriceTagListRow &row : m_rows)
        sum += row.Copies;
    return sum;
}

const char *TPriceTagListModel::PolicyCaption() const
{
    return m_policyWith ? kWithPolicy : kWithoutPolicy;
}

void TPriceTagListModel::Print()
{
    const std::vector<TPriceTagListEntry> shown = EntriesOfRows();
    params::TPosItemExList tags;
    std::vector<std::string> requests;
    std::set<std::string> seen;
    for (const TPriceTagListEntry &entry : shown) {
        tags.push_back(entry.Tag);
        std::size_t start = 0;
        const std::string &text = entry.RequestNumbers;
        while (start <= text.size()) {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            const std::string number = text.substr(start, comma - start);
            if (!number.empty() && seen.insert(number).second)
                requests.push_back(number);
            start = comma + 1;
        }
    }
    if (tags.empty()) {
        // nothing listed, or every copy set to 0: the cashier is told, not left guessing
        if (m_env.Prompt)
            m_env.Prompt->message(kNothingToPrint);
        return;
    }
    const auto printing = params::PriceTagPrinting();
    const int printed = printing ? printing->PrintPriceTagList(tags, m_env.IncludeHeadquarters) : 0;
    // A request counts as printed only when its tags reached the printer.
    if (printed <= 0 || !m_env.ReportPrintCount)
        return;
    for (const std::string &number : requests) {
        try {
            m_env.ReportPrintCount(number);
        } catch (const std::exception &e) {
            params::Session().Log().LogError(e.what());
        }
    }
}

void TPriceTagListModel::ComputeFlags()
{
    const std::shared_ptr<model::TBranch> branch = params::CurrentBranch();
    const bool ownPrices = branch && branch->BranchMatrixPriceActived;
    for (TPriceTagListEntry &entry : m_entries) {
        const model::TPosItem &item = *entry.Tag->PosItem;
        entry.Price2 = item.ItemLevel2Price > 0.001 ? 1 : 0;
        entry.Price3 = item.ItemLevel3Price > 0.001 ? 1 : 0;
        entry.Price4 = item.ItemLevel4Price > 0.001 ? 1 : 0;
        entry.Standard =
            (!entry.Price2 && !entry.Price3 && !entry.Price4 && item.ItemRegularPrice > 0.001) ? 1
                                                                                               : 0;
        entry.Min = item.ItemMinPrice > 0.001 ? 1 : 0;
        entry.Discount = item.ItemDiscounted ? 1 : 0;
        entry.Policy = calc::HasRunningSpecialPrice(item.ItemNum) ? 1 : 2;
        if (!ownPrices)
            continue;
        const params::TStoreMatrixPtr matrix =
            params::FindStoreMatrix(m_env.BookCode, m_env.BranchNum, item.ItemNum);
        if (!matrix || !matrix->StoreMatrixPriceEnabled)
            continue;
        const bool regular = matrix->StoreMatrixRegularPrice > 0.001;
        const auto level = [regular](double price, int &flag) {
            if (price > 0.001)
                flag = 1;
            else if (regular)
                flag = 0;
        };
        level(matrix->StoreMatrixLevel2Price, entry.Price2);
        level(matrix->StoreMatrixLevel3Price, entry.Price3);
        level(matrix->StoreMatrixLevel4Price, entry.Price4);
        if (matrix->StoreMatrixMinPrice > 0.001)
            entry.Min = 1;
        if (matrix->StoreMatrixPosDiscount == 2)
            entry.Discount = 1;
        else if (matrix->StoreMatrixPosDiscount == 1)
            entry.Discount = 0;
        if (entry.Price2 || entry.Price3 || entry.Price4)
            entry.Standard = 0;
        else if (regular)
            entry.Standard = 1;
    }
}

void TPriceTagListModel::Filter(TPriceTagFilter filter)
{
    if (m_entries.empty())
        return;
    ComputeFlags();
    int policyWanted = 0;
    if (filter == TPriceTagFilter::Policy) {
        policyWanted = m_policyWith ? 1 : 2;
        m_policyWith = !m_policyWith;
    }
    m_filter = filter;
    std::vector<TPriceTagListRow> rows;
    for (const TPriceTagListEntry &entry : m_entries) {
        bool pass = true;
        switch (filter) {
        case TPriceTagFilter::All:
            break;
        case TPriceTagFilter::StandardOnly:
            pass = entry.Standard == 1;
            break;
        case TPriceTagFilter::Price2:
            pass = entry.Price2 == 1;
            break;
        case TPriceTagFilter::Price3:
            pass = entry.Price3 == 1;
            break;
        case TPriceTagFilter::Price4:
            pass = entry.Price4 == 1;
            break;
        case TPriceTagFilter::Min:
            pass = entry.Min == 1;
            break;
        case TPriceTagFilter::Discount:
            pass = entry.Discount == 1;
            break;
        case TPriceTagFilter::Policy:
            pass = entry.Policy == policyWanted;
            break;
        }
        if (pass)
            rows.push_back(MakeRow(
                entry.Tag->PosItem, entry.Tag->ItemGrade, entry.RequestNumbers, entry.Tag->Copies));
    }
    m_rows = std::move(rows);
}

} // namespace sale
