#include "sale/BarcodeSearch.h"

#include "config/TenantLists.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemRules.h"
#include "params/items/ListIndex.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/TextPadding.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "sale/InputDispatch.h"
#include "services/positem.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace sale {

namespace {

using params::UpperAscii;

bool IsGraded(const model::TPosItem &item)
{
    return item.ItemType == 10 || item.ItemType == 12;
}

//! The item's own barcodes: its bar list, or its ItemBarcode when the list is empty; compared
//! as stored.
bool ItemBarcodesMatch(const model::TPosItem &item, const std::string &upper)
{
    const model::TItemBarArray *bars = item.PeekItemBarList();
    if (!bars || bars->Count() == 0)
        return item.ItemBarcode == upper;
    for (int i = 0; i < bars->Count(); ++i)
        if (const model::TItemBar *bar = bars->GetItems(i); bar && bar->ItemBarCode == upper)
            return true;
    return false;
}

bool GradeCeased(const model::TPosItem &item, const model::TPosItemGrade &grade)
{
    const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade.ItemGradeNum);
    return params::IsGradeSaleCeased(item, grade, branchGrade.get());
}

//! The candidates one item gives for the upper-cased barcode; ceased() is the item's sale stop.
//! The item is matched whole (the barcode index only tells which items may carry the code);
//! `quantity` goes into each candidate.
template <class Ceased, class Out>
void ItemBarcodeCandidates(const model::TPosItem &item,
                           const std::string &upper,
                           Ceased &&ceased,
                           Out &out,
                           double quantity = 0)
{
    if (item.ItemType == 2) {
        // A matrix item whose sale is stopped is found neither by its own barcode nor by a
        // matrix barcode.
        if (ceased())
            return;
        if (ItemBarcodesMatch(item, upper))
            out.push_back({&item, nullptr, nullptr, 0, quantity});
        if (const model::TItemMatrixArray *matrices = item.PeekItemMatrixArray())
            for (int i = 0; i < matrices->Count(); ++i)
                if (const model::TItemMatrix *m = matrices->GetItems(i); m && UpperAscii(m->ItemMatrixBarCode) == upper)
                    out.push_back({&item, m, nullptr, 0, quantity});
        return;
    }
    if (IsGraded(item)) {
        const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList();
        bool gradeFound = false;
        if (grades)
            for (int i = 0; i < grades->Count(); ++i)
                if (const model::TPosItemGrade *g = grades->GetItems(i);
                    g && UpperAscii(g->ItemGradeBarcode) == upper && !GradeCeased(item, *g)) {
                    out.push_back({&item, nullptr, g, 0, quantity});
                    gradeFound = true;
                }
        if (!gradeFound && grades && ItemBarcodesMatch(item, upper))
            for (int i = 0; i < grades->Count(); ++i)
                if (const model::TPosItemGrade *g = grades->GetItems(i); g && !GradeCeased(item, *g)) {
                    out.push_back({&item, nullptr, g, 0, quantity});
                    break;
                }
        return;
    }
    if (ItemBarcodesMatch(item, upper) && (item.ItemType == 9 || !ceased()))
        out.push_back({&item, nullptr, nullptr, 0, quantity});
}

//! The pack quantity of the barcode as entered, upper-cased: the last bar-list entry of that
//! code with a rate above 0.01.
double PackQuantity(const model::TPosItem &item, const std::string &upper)
{
    double quantity = 1;
    if (const model::TItemBarArray *bars = item.PeekItemBarList())
        for (int i = 0; i < bars->Count(); ++i)
            if (const model::TItemBar *bar = bars->GetItems(i);
                bar && bar->ItemBarRate > 0.01 && bar->ItemBarCode == upper)
                quantity = bar->ItemBarRate;
    return quantity;
}

//! The positions of a list's items under 32-bit keys, held flat: an open table of the distinct
//! keys, each with its position in place when it has one (nearly every barcode names one item),
//! else with where its positions (ascending, once each) begin in a list of their own. A kept
//! list index costs about twenty bytes an item this way, where a hash map of texts to position
//! lists held a copy of every text and a list per key; and a look-up of a key with one position
//! reads one entry of the table, mostly one cache line, and no memory past it.
class TKeyedPositions
{
public:
    //! `pairs`: a key (high half) and a position (low half) each, in any order, repeats allowed.
    explicit TKeyedPositions(std::vector<std::uint64_t> pairs)
    {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        const auto keyOf = [&](std::size_t i) { return static_cast<std::uint32_t>(pairs[i] >> 32); };
        const auto positionOf = [&](std::size_t i) { return static_cast<int>(pairs[i] & 0xffffffffu); };
        std::size_t keys = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i)
            keys += i == 0 || keyOf(i) != keyOf(i - 1);
        // A table at most half full, a key found from the top bits of its mixed value and
        // searched on from there (a code that is none of the keys, as the code search asks,
        // meets a free slot a step or two on). Mixed: a run's key is its letters, not a hash.
        int bits = 4;
        while (bits < 31 && (std::size_t{1} << bits) < keys * 2)
            ++bits;
        m_shift = 32 - bits;
        m_mask = (std::size_t{1} << bits) - 1;
        m_table.assign(m_mask + 1, TEntry{kEmpty, 0});
        for (std::size_t i = 0; i < pairs.size();) {
            std::size_t next = i + 1;
            while (next < pairs.size() && keyOf(next) == keyOf(i))
                ++next;
            TEntry entry{positionOf(i), keyOf(i)};
            if (next - i > 1) {
                // -(where the count begins) - 1; the count, then the positions
                entry.Value = -static_cast<int>(m_positions.size()) - 1;
                m_positions.push_back(static_cast<int>(next - i));
                for (std::size_t p = i; p < next; ++p)
                    m_positions.push_back(positionOf(p));
            }
            std::size_t slot = Slot(entry.Key);
            while (m_table[slot].Value != kEmpty)
                slot = (slot + 1) & m_mask;
            m_table[slot] = entry;
            i = next;
        }
        m_positions.shrink_to_fit();
    }

    static std::uint64_t Pair(std::uint32_t key, int position)
    {
        return (static_cast<std::uint64_t>(key) << 32) | static_cast<std::uint32_t>(position);
    }

    //! The positions under the key, ascending; empty when none. Valid as long as the index.
    std::span<const int> Find(std::uint32_t key) const
    {
        for (std::size_t slot = Slot(key);; slot = (slot + 1) & m_mask) {
            const TEntry &entry = m_table[slot];
            if (entry.Value == kEmpty)
                return {};
            if (entry.Key != key)
                continue;
            if (entry.Value >= 0)
                return {&entry.Value, 1};
            const int *count = m_positions.data() + (-entry.Value - 1);
            return {count + 1, static_cast<std::size_t>(*count)};
        }
    }

private:
    std::size_t Slot(std::uint32_t key) const { return (key * 0x9E3779B1u) >> m_shift; }
    //! A free slot of the table (no position or count place is this low).
    static constexpr int kEmpty = std::numeric_limits<int>::min();
    struct TEntry
    {
        //! The key's one position, or -(where its count and positions begin in m_positions) - 1.
        int Value;
        std::uint32_t Key;
    };
    int m_shift = 28;
    std::size_t m_mask = 15;
    std::vector<TEntry> m_table;
    std::vector<int> m_positions;
};

//! A text as a key of TKeyedPositions. Texts may share a key: a look-up by key only tells which
//! items to look at, and each is then matched against the text itself.
std::uint32_t TextKey(std::string_view text)
{
    const std::size_t hash = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
}

//! Every barcode key of the list to the items that carry it, in list order, and the items'
//! sale stops worked out with it.
struct TBarcodeIndex
{
    TBarcodeIndex(const model::TPosItemArray &list, std::vector<std::uint64_t> keys)
        : Hits(std::move(keys))
        , Stops(list)
    {}
    TBarcodeIndex(const model::TPosItemArray &list, std::vector<std::uint64_t> keys,
                  const params::TPreparedSaleMatrices &matrices)
        : Hits(std::move(keys))
        , Stops(list, matrices)
    {}
    TKeyedPositions Hits;
    params::TListSaleStops Stops;
};

std::vector<std::uint64_t> BarcodeKeys(const model::TPosItemArray &list)
{
    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<std::size_t>(list.Count()) + list.Count() / 4);
    auto add = [&](const std::string &key, int position) {
        if (!key.empty())
            keys.push_back(TKeyedPositions::Pair(TextKey(key), position));
    };
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPosItem *item = list.GetItems(i);
        if (!item)
            continue;
        const model::TItemBarArray *bars = item->PeekItemBarList();
        if (!bars || bars->Count() == 0)
            add(item->ItemBarcode, i);
        else
            for (int b = 0; b < bars->Count(); ++b)
                if (const model::TItemBar *bar = bars->GetItems(b))
                    add(bar->ItemBarCode, i);
        if (item->ItemType == 2) {
            if (const model::TItemMatrixArray *matrices = item->PeekItemMatrixArray())
                for (int m = 0; m < matrices->Count(); ++m)
                    if (const model::TItemMatrix *matrix = matrices->GetItems(m))
                        add(UpperAscii(matrix->ItemMatrixBarCode), i);
        } else if (IsGraded(*item)) {
            if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
                for (int g = 0; g < grades->Count(); ++g)
                    if (const model::TPosItemGrade *grade = grades->GetItems(g))
                        add(UpperAscii(grade->ItemGradeBarcode), i);
        }
    }
    return keys;
}

TBarcodeIndex BuildBarcodeIndex(const model::TPosItemArray &list)
{
    return TBarcodeIndex(list, BarcodeKeys(list));
}

params::items::TListIndex<model::TPosItemArray, TBarcodeIndex> &BarcodeIndex()
{
    static params::items::TListIndex<model::TPosItemArray, TBarcodeIndex> index;
    return index;
}

bool LazyItemLoad(params::ISessionState &session)
{
    return session.TenantLists().Contains(config::tenantlist::LazyItemLoad, session.BookCode());
}

//! The items the item service knows by the barcode; null when it answers none.
std::shared_ptr<const model::TPosItemArray> ServiceItems(const std::string &code)
{
    params::ISessionState &session = params::Session();
    auto service = session.Sources().PosItemService();
    if (!service)
        return nullptr;
    return service->FindItemByBarcode(session.BookCode(), code);
}

//! The candidates of one barcode search: a code names one item nearly always, so the first few
//! are kept in place and only more of them take memory (the search of a scan allocates nothing).
class TFewCandidates
{
public:
    void push_back(const TBarPosItem &candidate)
    {
        if (m_more.empty() && m_count < kFew) {
            std::construct_at(Few() + m_count++, candidate);
            return;
        }
        if (m_more.empty())
            m_more.assign(Few(), Few() + m_count);
        m_more.push_back(candidate);
    }
    const TBarPosItem *begin() const { return m_more.empty() ? Few() : m_more.data(); }
    const TBarPosItem *end() const { return begin() + size(); }
    std::size_t size() const { return m_more.empty() ? m_count : m_more.size(); }
    bool empty() const { return size() == 0; }
    const TBarPosItem &operator[](std::size_t i) const { return begin()[i]; }
    //! Drops the candidates `drop` names, keeping the order of the rest.
    template <class Drop>
    void RemoveIf(Drop &&drop)
    {
        if (!m_more.empty()) {
            m_more.erase(std::remove_if(m_more.begin(), m_more.end(), drop), m_more.end());
            // An emptied spill leaves no candidate in place either.
            m_count = 0;
            return;
        }
        m_count = static_cast<std::size_t>(std::remove_if(Few(), Few() + m_count, drop) - Few());
    }

private:
    static constexpr std::size_t kFew = 4;
    static_assert(std::is_trivially_copyable_v<TBarPosItem> && std::is_trivially_destructible_v<TBarPosItem>);

    // Left unwritten until a candidate is put there: clearing it would cost a scan more than
    // the rest of its bookkeeping.
    TBarPosItem *Few() { return std::launder(reinterpret_cast<TBarPosItem *>(m_few)); }
    const TBarPosItem *Few() const { return std::launder(reinterpret_cast<const TBarPosItem *>(m_few)); }

    alignas(TBarPosItem) unsigned char m_few[kFew * sizeof(TBarPosItem)];
    std::size_t m_count = 0;
    std::vector<TBarPosItem> m_more;
};

//! One candidate is found; several go to the picker (none: a cancel). The candidate taken, or
//! null.
template <class Candidates>
const TBarPosItem *Choose(const Candidates &candidates,
                          const char *caption,
                          const std::string &code,
                          IBarItemPicker *picker,
                          TItemSearchResult &result)
{
    int chosen = 0;
    if (candidates.size() > 1) {
        const std::vector<TBarPosItem> shown(candidates.begin(), candidates.end());
        chosen = picker ? picker->SelectBarItem(caption, shown, code) : -1;
        if (chosen < 0 || chosen >= static_cast<int>(candidates.size())) {
            result.Result = 2;
            return nullptr;
        }
    }
    const TBarPosItem &c = candidates[static_cast<std::size_t>(chosen)];
    result.Result = 1;
    result.Item = c.Item;
    result.Matrix = c.Matrix;
    result.Grade = c.Grade;
    return &c;
}

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

bool CodeOrPinyinMatches(const model::TPosItem &item, const std::string &code, const std::string &upper)
{
    if (item.ItemCode == code || Contains(UpperAscii(item.StoreItemPinyin), upper))
        return true;
    if (const model::TItemBarArray *bars = item.PeekItemBarList())
        for (int i = 0; i < bars->Count(); ++i)
            if (const model::TItemBar *bar = bars->GetItems(i); bar && bar->ItemBarCode == upper)
                return true;
    return false;
}

bool GradeCodeMatches(const model::TPosItemGrade &grade, const std::string &upper)
{
    return UpperAscii(grade.ItemGradeCode) == upper || UpperAscii(grade.ItemGradeBarcode) == upper ||
           Contains(UpperAscii(grade.ItemGradePinyin), upper);
}

void CodeCandidates(const model::TPosItem &item,
                    const std::string &code,
                    const std::string &upper,
                    bool saleStopFilter,
                    std::vector<TBarPosItem> &out)
{
    const int key = static_cast<int>(item.StoreItemPinyin.size());
    auto ceased = [&] { return saleStopFilter && params::IsItemSaleCeased(item); };
    if (item.ItemType == 2) {
        if (ceased())
            return;
        if (CodeOrPinyinMatches(item, code, upper))
            out.push_back({&item, nullptr, nullptr, key});
        if (const model::TItemMatrixArray *matrices = item.PeekItemMatrixArray())
            for (int i = 0; i < matrices->Count(); ++i)
                if (const model::TItemMatrix *m = matrices->GetItems(i); m && UpperAscii(m->ItemMatrixBarCode) == upper)
                    out.push_back({&item, m, nullptr, key});
        return;
    }
    if (IsGraded(item)) {
        const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList();
        auto gradeCeased = [&](const model::TPosItemGrade &g) { return saleStopFilter && GradeCeased(item, g); };
        bool gradeFound = false;
        if (grades)
            for (int i = 0; i < grades->Count(); ++i)
                if (const model::TPosItemGrade *g = grades->GetItems(i); g && GradeCodeMatches(*g, upper) && !gradeCeased(*g)) {
                    out.push_back({&item, nullptr, g, key});
                    gradeFound = true;
                }
        if (!gradeFound && grades && CodeOrPinyinMatches(item, code, upper))
            for (int i = 0; i < grades->Count(); ++i)
                if (const model::TPosItemGrade *g = grades->GetItems(i); g && !gradeCeased(*g)) {
                    out.push_back({&item, nullptr, g, key});
                    break;
                }
        return;
    }
    if (CodeOrPinyinMatches(item, code, upper) && (item.ItemType == 9 || !ceased()))
        out.push_back({&item, nullptr, nullptr, key});
}

//! What the code or pinyin search looks at, built once per cached list: every code a search
//! compares whole (item codes as stored, bar-list codes, upper-cased matrix barcodes, grade
//! codes and barcodes) to the positions of the items that carry it, and every two- and
//! three-byte run of the upper-cased item and grade pinyin to the positions of the items whose
//! pinyin holds it. Both only tell which items to look at: each is then matched as the walk of
//! the list matches it, so the answer is the walk's.
struct TCodeIndex
{
    TKeyedPositions Codes;
    TKeyedPositions Runs;
};

//! A run of two or three bytes as one key; the length keeps "AB" apart from "\0AB".
std::uint32_t RunKey(const std::string &text, std::size_t at, std::size_t length)
{
    std::uint32_t key = static_cast<std::uint32_t>(length) << 24;
    for (std::size_t i = 0; i < length; ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])) << (8 * (2 - i));
    return key;
}

TCodeIndex BuildCodeIndex(const model::TPosItemArray &list)
{
    std::vector<std::uint64_t> codes;
    std::vector<std::uint64_t> runs;
    codes.reserve(static_cast<std::size_t>(list.Count()) * 2);
    auto code = [&](const std::string &key, int position) {
        if (!key.empty())
            codes.push_back(TKeyedPositions::Pair(TextKey(key), position));
    };
    auto pinyin = [&](const std::string &text, int position) {
        const std::string upper = UpperAscii(text);
        for (std::size_t length = 2; length <= 3; ++length)
            for (std::size_t at = 0; at + length <= upper.size(); ++at)
                runs.push_back(TKeyedPositions::Pair(RunKey(upper, at, length), position));
    };
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPosItem *item = list.GetItems(i);
        if (!item)
            continue;
        code(item->ItemCode, i);
        pinyin(item->StoreItemPinyin, i);
        if (const model::TItemBarArray *bars = item->PeekItemBarList())
            for (int b = 0; b < bars->Count(); ++b)
                if (const model::TItemBar *bar = bars->GetItems(b))
                    code(bar->ItemBarCode, i);
        if (const model::TItemMatrixArray *matrices = item->PeekItemMatrixArray())
            for (int m = 0; m < matrices->Count(); ++m)
                if (const model::TItemMatrix *matrix = matrices->GetItems(m))
                    code(UpperAscii(matrix->ItemMatrixBarCode), i);
        if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
            for (int g = 0; g < grades->Count(); ++g)
                if (const model::TPosItemGrade *grade = grades->GetItems(g)) {
                    code(UpperAscii(grade->ItemGradeCode), i);
                    code(UpperAscii(grade->ItemGradeBarcode), i);
                    pinyin(grade->ItemGradePinyin, i);
                }
    }
    return {TKeyedPositions(std::move(codes)), TKeyedPositions(std::move(runs))};
}

params::items::TListIndex<model::TPosItemArray, TCodeIndex> &CodeIndex()
{
    static params::items::TListIndex<model::TPosItemArray, TCodeIndex> index;
    return index;
}

//! The positions, in list order, of every item the code or pinyin search could match; empty
//! optional when the text is too short for the index (then every item is looked at).
std::optional<std::vector<int>> CodePositions(const TCodeIndex &index, const std::string &code, const std::string &upper)
{
    if (upper.size() < 2)
        return std::nullopt;
    // Pinyin holding the text holds each of its runs: only the items under every run are
    // looked at, the rarest run's items narrowed by each of the others (a code of digits has
    // runs that many pinyin hold one of, and few all).
    std::vector<std::span<const int>> runs;
    const std::size_t length = upper.size() == 2 ? 2 : 3;
    for (std::size_t at = 0; at + length <= upper.size(); ++at) {
        runs.push_back(index.Runs.Find(RunKey(upper, at, length)));
        if (runs.back().empty())
            break;
    }
    std::sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.size() < b.size(); });
    std::vector<int> positions(runs.front().begin(), runs.front().end());
    std::vector<int> narrowed;
    for (std::size_t r = 1; r < runs.size() && !positions.empty(); ++r) {
        narrowed.clear();
        std::set_intersection(positions.begin(), positions.end(), runs[r].begin(), runs[r].end(),
                              std::back_inserter(narrowed));
        positions.swap(narrowed);
    }
    for (const std::string *key : {&code, &upper}) {
        const std::span<const int> hit = index.Codes.Find(TextKey(*key));
        positions.insert(positions.end(), hit.begin(), hit.end());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace

std::string ExpandShortBarcode(const std::string &code, bool enableBarQuery)
{
    if (!enableBarQuery)
        return code;
    const auto itemParam = params::GetPosItemParam();
    const auto sale = params::GetPosSaleParam();
    if (!itemParam || !sale)
        return code;
    const int length = itemParam->BarCodeLenth;
    if (static_cast<int>(code.size()) > length - static_cast<int>(sale->PrefixOfBarCode.size()))
        return code;
    const int padded = length - static_cast<int>(sale->PrefixOfWeightItem.size());
    return sale->PrefixOfWeightItem + params::PadZerosLeft(code, padded > 0 ? static_cast<std::size_t>(padded) : 0);
}

std::vector<TBarPosItem> WalkBarcodeCandidates(const model::TPosItemArray &list, const std::string &upperCode)
{
    std::vector<TBarPosItem> out;
    for (int i = 0; i < list.Count(); ++i)
        if (const model::TPosItem *item = list.GetItems(i))
            ItemBarcodeCandidates(*item, upperCode, [item] { return params::IsItemSaleCeased(*item); }, out);
    return out;
}

namespace {

//! BarcodeCandidates into `out`.
template <class Out>
void AddBarcodeCandidates(const std::shared_ptr<const model::TPosItemArray> &list,
                          const std::string &upperCode,
                          Out &out)
{
    if (!list)
        return;
    // The index leaves out empty barcodes; an empty code is rare enough to walk.
    if (upperCode.empty()) {
        for (const TBarPosItem &c : WalkBarcodeCandidates(*list, upperCode))
            out.push_back(c);
        return;
    }
    const TBarcodeIndex *index = BarcodeIndex().Borrow(list, BuildBarcodeIndex);
    for (const int position : index->Hits.Find(TextKey(upperCode))) {
        const model::TPosItem *item = list->GetItems(position);
        if (!item)
            continue;
        const auto ceased = [&] { return index->Stops.Ceased(*item, position); };
        if (item->ItemType == 2 || IsGraded(*item)) {
            ItemBarcodeCandidates(*item, upperCode, ceased, out, PackQuantity(*item, upperCode));
            continue;
        }
        // An ordinary item (nearly every scan): its barcodes matched and its pack quantity read
        // in one pass over its bar list, as ItemBarcodesMatch and PackQuantity would.
        bool matched = false;
        double quantity = 1;
        const model::TItemBarArray *bars = item->PeekItemBarList();
        if (!bars || bars->Count() == 0) {
            matched = item->ItemBarcode == upperCode;
        } else {
            for (int i = 0; i < bars->Count(); ++i)
                if (const model::TItemBar *bar = bars->GetItems(i); bar && bar->ItemBarCode == upperCode) {
                    matched = true;
                    if (bar->ItemBarRate > 0.01)
                        quantity = bar->ItemBarRate;
                }
        }
        if (matched && (item->ItemType == 9 || !ceased()))
            out.push_back({item, nullptr, nullptr, 0, quantity});
    }
}

bool HasLowerAscii(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

std::vector<TBarPosItem> BarcodeCandidates(const std::shared_ptr<const model::TPosItemArray> &list,
                                           const std::string &upperCode)
{
    std::vector<TBarPosItem> out;
    AddBarcodeCandidates(list, upperCode, out);
    return out;
}

TItemSearchResult FindPosItemByBarcode(const std::string &code, bool enableBarQuery, IBarItemPicker *picker)
{
    TItemSearchResult result;
    // A scanned code is nearly always searched as it is: copied only when expanded or cased.
    std::string expanded;
    const std::string &searched = enableBarQuery ? (expanded = ExpandShortBarcode(code, true)) : code;
    std::string cased;
    const std::string &upper = HasLowerAscii(searched) ? (cased = UpperAscii(searched)) : searched;
    // While the item lists are being filled the code is looked up in the database, as a
    // tenant without a cached list is served.
    const bool filling = params::ItemCacheFilling();
    auto list = filling ? nullptr : params::GetCacheFilterPosItems();
    TFewCandidates candidates;
    AddBarcodeCandidates(list, upper, candidates);
    result.Owner = std::move(list);
    if (candidates.empty() && CharCount(searched) < 50 && (filling || LazyItemLoad(params::Session()))) {
        // A failing service call raises to the caller.
        const auto answer = filling ? params::ReadItemsWhileFilling(searched) : ServiceItems(searched);
        if (answer)
            for (int i = 0; i < answer->Count(); ++i)
                if (const model::TPosItem *item = answer->GetItems(i);
                    item && (item->ItemType == 9 || !params::IsItemSaleCeased(*item))
                    && !(filling && params::IsItemOutOfBranchScope(item->ItemNum)))
                    candidates.push_back({item, nullptr, nullptr, 0});
        result.Owner = answer;
    }
    if (candidates.size() > 1) {
        // A component sharing a barcode with an ordinary item gives way to it.
        candidates.RemoveIf([](const TBarPosItem &c) { return c.Item->ItemType == 9; });
    }
    if (candidates.empty())
        return result;
    // The index knows the pack quantity of the code it was asked; an expanded code was another.
    if (const TBarPosItem *chosen = Choose(candidates, "多品一码", code, picker, result)) {
        const bool asEntered = &searched == &code || searched == code;
        result.Quantity = asEntered && chosen->Quantity > 0
                              ? chosen->Quantity
                              : PackQuantity(*result.Item, asEntered ? upper : UpperAscii(code));
    }
    return result;
}

std::vector<TBarPosItem> WalkCodeOrPinyinCandidates(const model::TPosItemArray &list, const std::string &code,
                                                    bool saleStopFilter)
{
    const std::string upper = UpperAscii(code);
    std::vector<TBarPosItem> out;
    for (int i = 0; i < list.Count(); ++i)
        if (const model::TPosItem *item = list.GetItems(i))
            CodeCandidates(*item, code, upper, saleStopFilter, out);
    return out;
}

std::vector<TBarPosItem> CodeOrPinyinCandidates(const std::shared_ptr<const model::TPosItemArray> &list,
                                                const std::string &code, bool saleStopFilter)
{
    if (!list)
        return {};
    const std::string upper = UpperAscii(code);
    const auto index = CodeIndex().For(list, BuildCodeIndex);
    const std::optional<std::vector<int>> positions = CodePositions(*index, code, upper);
    if (!positions)
        return WalkCodeOrPinyinCandidates(*list, code, saleStopFilter);
    std::vector<TBarPosItem> out;
    for (int position : *positions)
        if (const model::TPosItem *item = list->GetItems(position))
            CodeCandidates(*item, code, upper, saleStopFilter, out);
    return out;
}

TItemSearchResult FindPosItemByCodeOrPinyin(const std::string &code, bool saleStopFilter, IBarItemPicker *picker)
{
    TItemSearchResult result;
    const bool filling = params::ItemCacheFilling();
    const auto list = filling ? nullptr : params::GetCacheFilterPosItems();
    std::vector<TBarPosItem> candidates = CodeOrPinyinCandidates(list, code, saleStopFilter);
    result.Owner = list;
    if (candidates.empty() && (filling || LazyItemLoad(params::Session()))) {
        const auto answer = filling ? params::ReadItemsWhileFilling(code) : ServiceItems(code);
        if (answer)
            for (int i = 0; i < answer->Count(); ++i)
                if (const model::TPosItem *item = answer->GetItems(i);
                    item && (!saleStopFilter || item->ItemType == 9 || !params::IsItemSaleCeased(*item))
                    && !(filling && params::IsItemOutOfBranchScope(item->ItemNum)))
                    candidates.push_back({item, nullptr, nullptr, 0});
        result.Owner = answer;
    }
    if (candidates.empty())
        return result;
    std::stable_sort(candidates.begin(), candidates.end(), [](const TBarPosItem &a, const TBarPosItem &b) {
        if (a.SortKey != b.SortKey)
            return a.SortKey < b.SortKey;
        return a.Item->ItemNum > b.Item->ItemNum;
    });
    Choose(candidates, "", "", picker, result);
    if (result.Result == 1)
        result.Quantity = PackQuantity(*result.Item, UpperAscii(code));
    return result;
}

TItemSearchResult FindPosItemByCodeExact(const std::string &code, IBarItemPicker *picker)
{
    TItemSearchResult result;
    const std::string upper = UpperAscii(code);
    const auto list = params::GetCacheFilterPosItems();
    result.Owner = list;
    if (!list)
        return result;
    std::vector<TBarPosItem> candidates;
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPosItem *item = list->GetItems(i);
        if (!item)
            continue;
        const bool own = params::ItemHasBarcode(code, *item, true) || UpperAscii(item->ItemCode) == upper;
        if (item->ItemType == 2) {
            if (own)
                candidates.push_back({item, nullptr, nullptr, 0});
            if (const model::TItemMatrixArray *matrices = item->PeekItemMatrixArray())
                for (int m = 0; m < matrices->Count(); ++m) {
                    const model::TItemMatrix *matrix = matrices->GetItems(m);
                    if (!matrix)
                        continue;
                    if (UpperAscii(matrix->ItemMatrixBarCode) == upper)
                        candidates.push_back({item, matrix, nullptr, 0});
                    else if (UpperAscii(matrix->ItemMatrixCode) == upper)
                        candidates.push_back({item, nullptr, nullptr, 0});
                }
        } else if (IsGraded(*item)) {
            if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
                for (int g = 0; g < grades->Count(); ++g)
                    if (const model::TPosItemGrade *grade = grades->GetItems(g);
                        grade && (UpperAscii(grade->ItemGradeBarcode) == upper || UpperAscii(grade->ItemGradeCode) == upper))
                        candidates.push_back({item, nullptr, grade, 0});
        } else if (own) {
            candidates.push_back({item, nullptr, nullptr, 0});
        }
    }
    if (!candidates.empty())
        Choose(candidates, "", "", picker, result);
    return result;
}

int BarcodeIndexBuilds()
{
    return BarcodeIndex().Builds();
}

int CodeIndexBuilds()
{
    return CodeIndex().Builds();
}

void PrepareItemLookups(const std::shared_ptr<const model::TPosItemArray> &list)
{
    // An empty list (the screen opened while the fill runs) has nothing to prepare: building its
    // empty look-ups would only let go of the ones before them here, on the screen thread, where
    // the fill's own hand-over lets them go off it.
    if (!list || list->Count() == 0)
        return;
    BarcodeIndex().For(list, BuildBarcodeIndex);
    CodeIndex().For(list, BuildCodeIndex);
}

// The indexes' types are this file's own: held untyped.
struct TPreparedItemLookups
{
    std::shared_ptr<const void> Barcode;
    std::shared_ptr<const void> Code;
};

std::shared_ptr<TPreparedItemLookups> BuildItemLookups(const model::TPosItemArray &list,
                                                       const params::TPreparedSaleMatrices *matrices)
{
    auto lookups = std::make_shared<TPreparedItemLookups>();
    lookups->Barcode = matrices ? std::make_shared<const TBarcodeIndex>(list, BarcodeKeys(list), *matrices)
                                : std::make_shared<const TBarcodeIndex>(BuildBarcodeIndex(list));
    lookups->Code = std::make_shared<const TCodeIndex>(BuildCodeIndex(list));
    return lookups;
}

std::shared_ptr<const TPreparedItemLookups> AdoptItemLookups(const std::shared_ptr<const model::TPosItemArray> &list,
                                                             std::shared_ptr<TPreparedItemLookups> lookups)
{
    if (!list || !lookups)
        return nullptr;
    auto replaced = std::make_shared<TPreparedItemLookups>();
    replaced->Barcode = BarcodeIndex().Adopt(list, std::static_pointer_cast<const TBarcodeIndex>(lookups->Barcode));
    replaced->Code = CodeIndex().Adopt(list, std::static_pointer_cast<const TCodeIndex>(lookups->Code));
    return replaced;
}

std::shared_ptr<const TPreparedItemLookups> TakeItemLookupsHere(const std::shared_ptr<const model::TPosItemArray> &list)
{
    auto held = std::make_shared<TPreparedItemLookups>();
    held->Barcode = BarcodeIndex().Repoint(list, BuildBarcodeIndex);
    held->Code = CodeIndex().Repoint(list, BuildCodeIndex);
    return held;
}

calc::TScanSearch BarcodeScanSearch(bool enableBarQuery, IBarItemPicker *picker)
{
    return [enableBarQuery, picker](const std::string &code) {
        const TItemSearchResult found = FindPosItemByBarcode(code, enableBarQuery, picker);
        calc::TScanAnswer answer;
        answer.Result = found.Result;
        answer.Item = found.Item;
        answer.Owner = found.Owner;
        if (found.Grade) {
            const std::string barcode = UpperAscii(found.Grade->ItemGradeBarcode);
            if (!barcode.empty() &&
                (barcode == UpperAscii(code) || barcode == UpperAscii(ExpandShortBarcode(code, enableBarQuery))))
                answer.Grade = found.Grade;
        }
        return answer;
    };
}

} // namespace sale
