/*
 * Finds the cached items that match a search text and spreads them over the active storehouses and
 * variants, then reads the server's stock for one clicked line at a time. Query builds the list
 * without asking for any stock; Click fetches the record and StockByCostMethod takes the figure
 * from it. The lines point into item copies held by the model, so lines and copies must always be
 * replaced together.
 */
#include "sale/stockcheck/StockQueryModel.h"

#include "core/AsciiText.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemCache.h"
#include "sale/dialogs/SelectionModels.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"
#include "sale/InputDispatch.h"

#include <algorithm>

namespace sale {

namespace {

constexpr int kMatrixItemType = 2;

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return core::AsciiLower(c); });
    return text;
}

// Changes only the bytes a to z, so the bytes of multi-byte UTF-8 characters pass through
// untouched.
std::string UpperAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

// The code is compared as typed, so "ab1" does not find the code "AB1". Pinyin is compared in
// lower case on both sides, and the barcode test gets the text in upper case.
bool StockQueryMatches(const model::TPosItem &item, const std::string &text, const std::string &lower,
                       const std::string &upper)
{
    if (item.ItemCode.find(text) != std::string::npos)
        return true;
    if (LowerAscii(item.StoreItemPinyin).find(lower) != std::string::npos)
        return true;
    return params::ItemHasBarcode(upper, item, true);
}

} // namespace

double StockByCostMethod(const model::TInventory &record, const std::string &costMethod, const int *variantNum)
{
    // Tested before the variant, so an unknown method gives 0 even for a whole item. It also means
    // the last branch below can only be "手工指定".
    if (costMethod != "加权平均法" && costMethod != "先进先出法" && costMethod != "手工指定")
        return 0;
    if (!variantNum)
        return record.InventoryAmount;
    double sum = 0;
    if (costMethod == "加权平均法") {
        const model::TInventoryMatrixArray *entries = record.PeekInventoryMatrixArray();
        // The first entry of the variant gives the whole figure; without one the sum stays 0.
        for (int i = 0; entries && i < entries->Count(); ++i)
            if ((*entries)[i]->ItemMatrixNum == *variantNum)
                return (*entries)[i]->InventoryMatrixAmount;
    } else if (costMethod == "先进先出法") {
        const model::TInventoryBatchDetailArray *batches = record.PeekInventoryBatchDetailList();
        // A variant may be spread over several batches, which are added up: 3 and 5 give 8.
        for (int i = 0; batches && i < batches->Count(); ++i)
            if ((*batches)[i]->ItemMatrixNum == *variantNum)
                sum += (*batches)[i]->InventoryBatchDetailAmount;
    } else {
        const model::TInventoryLnDetailArray *lots = record.PeekInventoryLnDetailList();
        for (int i = 0; lots && i < lots->Count(); ++i)
            if ((*lots)[i]->ItemMatrixNum == *variantNum)
                sum += (*lots)[i]->InventoryLnDetailAmount;
    }
    return sum;
}

TStockQueryModel::TStockQueryModel(TStockQueryEnv env)
    : m_env(std::move(env))
    , m_items(std::make_unique<model::TPosItemArray>())
{}

TStockQueryModel::~TStockQueryModel() = default;

bool TStockQueryModel::Query()
{
    const std::string text = TrimText(SearchText);
    if (text.empty())
        return false;
    // The query searches the whole sellable list: while the fill builds it, it says so rather
    // than waiting for it on the screen.
    if (m_env.Prompt && TPosItemChoiceModel::SaysItemsLoading(*m_env.Prompt))
        return false;
    // The old lines go first, since their Variant pointers lead into the copies replaced on the
    // next line.
    m_lines.clear();
    m_items = std::make_unique<model::TPosItemArray>();
    const std::string lower = LowerAscii(text);
    const std::string upper = UpperAscii(text);
    const auto cached = params::GetCacheFilterPosItems();
    // Without a cached list nothing matches: the result is an empty list, yet the query still
    // returns true.
    for (int i = 0; cached && i < cached->Count(); ++i) {
        const model::TPosItem &item = *(*cached)[i];
        if (params::IsNonStockItem(item, false, 0))
            continue;
        if (StockQueryMatches(item, text, lower, upper))
            m_items->Add(model::CloneOf(item));
    }

    const auto storehouses = params::GetActiveStorehouses();
    struct THouse
    {
        int Num;
        std::string Name;
        std::string Branch;
    };
    // The storehouse and branch names are looked up once here, not again for each matching item.
    std::vector<THouse> houses;
    for (int s = 0; s < storehouses->Count(); ++s) {
        const int num = (*storehouses)[s]->StorehouseNum;
        const model::TBranch *branch = params::FindStorehouseBranch(num);
        houses.push_back({num, params::GetStorehouseName(num), branch ? branch->BranchName : std::string()});
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        const model::TPosItem &item = *(*m_items)[i];
        const std::string barcode = params::GetItemFirstBarcode(item);
        const model::TItemMatrixArray *variants =
            item.ItemType == kMatrixItemType ? item.PeekItemMatrixArray() : nullptr;
        // A plain item gives one line per storehouse and a matrix item one per storehouse and
        // variant. With 2 storehouses, a plain item and one with 3 variants make 2 + 6 = 8 lines;
        // a matrix item without variants makes none.
        for (const THouse &house : houses) {
            TStockQueryLine line;
            line.Barcode = barcode;
            line.Name = item.ItemName;
            line.Storehouse = house.Name;
            line.Branch = house.Branch;
            line.ItemNum = item.ItemNum;
            line.StorehouseNum = house.Num;
            if (item.ItemType != kMatrixItemType) {
                m_lines.push_back(std::move(line));
                continue;
            }
            for (int v = 0; variants && v < variants->Count(); ++v) {
                // Copied rather than moved, because the same base line serves the next variant
                // too.
                TStockQueryLine variantLine = line;
                variantLine.Variant = (*variants)[v];
                variantLine.Matrix = params::FormatItemMatrixName(variantLine.Variant);
                m_lines.push_back(std::move(variantLine));
            }
        }
    }
    return true;
}

void TStockQueryModel::Click(int index)
{
    // An index outside the list, such as a click on the grid's empty row, or a line without an
    // item number does nothing.
    if (index < 0 || index >= static_cast<int>(m_lines.size()) || m_lines[index].ItemNum == 0)
        return;
    const TStockQueryLine &line = m_lines[static_cast<std::size_t>(index)];
    StockColour = TStockColour::Green;
    std::unique_ptr<model::TInventory> record;
    try {
        record = m_env.ReadInventory(line.StorehouseNum, line.ItemNum);
    } catch (const std::exception &e) {
        m_env.Prompt->message(e.what());
        return;
    }
    const auto item = params::FindPosItemByNum(line.ItemNum);
    ShownBarcode = line.Barcode;
    ShownName = line.Matrix.empty() ? line.Name : line.Name + "(" + line.Matrix + ")";
    double stock = 0;
    // Without a server record, or when the item is no longer found, the stock is shown as zero.
    if (record && item) {
        const std::string method = params::GetCostMethodName(item->ItemCostMode);
        const int variantNum = line.Variant ? line.Variant->ItemMatrixNum : 0;
        // The null pointer, not the number 0, is what asks for the whole item's amount.
        stock = StockByCostMethod(*record, method, line.Variant ? &variantNum : nullptr);
    }
    ShownStock = core::FormatFloat("0.00#", stock);
    // Only a stock below zero turns red; zero keeps the green set above.
    if (stock < 0)
        StockColour = TStockColour::Red;
}

void TStockQueryModel::TapSearchBox()
{
    // Only the text changes here, and a cancelled input keeps it; the list waits for the next
    // Query.
    if (auto text = m_env.Prompt->inputCode(kSearchPrompt, SearchText, false))
        SearchText = *text;
}

int TStockQueryModel::Step(int selected, int delta) const
{
    const int next = selected + delta;
    if (next < 0 || next >= static_cast<int>(m_lines.size()))
        return selected;
    return next;
}

} // namespace sale
