/*
 * Fills price tags in place with texts kept outside the item record. FillPriceTagExtras runs three
 * steps in order: the cached store matrix, the business server's extension texts, then the retail
 * server's report numbers. Each server is asked once with one comma-joined list of item numbers,
 * and the answered rows are matched back to the tags by number. An exception in the second step
 * leaves the function before the third runs, while one in the third is only logged.
 */
#include "params/pricetags/PriceTagExtras.h"

#include "core/Format.h"
#include "params/items/BranchItemAttributes.h"
#include "params/session/SessionState.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"

#include <array>
#include <exception>

namespace params {

namespace {

// Entry i is the member for ItemExtend i+1, the same order as the tag's own ItemExtend array, so
// FillItemExtends can copy by index. Swapping two entries would print two texts under each other's
// names.
constexpr std::array<std::string model::TPosItemMatrix::*, 15> kExtrasItemExtends = {
    &model::TPosItemMatrix::ItemExtend1,
    &model::TPosItemMatrix::ItemExtend2,
    &model::TPosItemMatrix::ItemExtend3,
    &model::TPosItemMatrix::ItemExtend4,
    &model::TPosItemMatrix::ItemExtend5,
    &model::TPosItemMatrix::ItemExtend6,
    &model::TPosItemMatrix::ItemExtend7,
    &model::TPosItemMatrix::ItemExtend8,
    &model::TPosItemMatrix::ItemExtend9,
    &model::TPosItemMatrix::ItemExtend10,
    &model::TPosItemMatrix::ItemExtend11,
    &model::TPosItemMatrix::ItemExtend12,
    &model::TPosItemMatrix::ItemExtend13,
    &model::TPosItemMatrix::ItemExtend14,
    &model::TPosItemMatrix::ItemExtend15,
};

//! The last row of the item number; null when none.
const model::TPosItemMatrix *FindItemMatrixExtends(const model::TPosItemMatrixArray &rows,
                                                   int itemNum)
{
    const model::TPosItemMatrix *found = nullptr;
    // The loop runs to the end on purpose: a later row of the same number replaces an earlier
    // match.
    for (int i = 0; i < rows.Count(); ++i)
        if (const model::TPosItemMatrix *row = rows[i]; row && row->ItemNum == itemNum)
            found = row;
    return found;
}

const services::json::TPosItemReport *
FindItemReport(const std::vector<services::json::TPosItemReport> &reports, int itemNum)
{
    // Points into the caller's vector, so the result is usable only while that vector lives.
    const services::json::TPosItemReport *found = nullptr;
    for (const auto &report : reports)
        if (report.ItemNum == itemNum)
            found = &report;
    return found;
}

void FillStoreMatrixExtends(const TPosItemExList &items, const std::string &book, int branch)
{
    for (const auto &item : items) {
        if (!item || !item->PosItem)
            continue;
        if (const TStoreMatrixPtr matrix = FindStoreMatrix(book, branch, item->PosItem->ItemNum)) {
            // The three texts are replaced together; a tag without a store matrix keeps what it
            // had.
            item->MatrixExtend = {
                matrix->StoreMatrixExtend1, matrix->StoreMatrixExtend2, matrix->StoreMatrixExtend3};
        }
    }
}

void FillItemExtends(const TPosItemExList &items,
                     const TPriceTagServers &servers,
                     const std::string &book,
                     const std::string &itemNums)
{
    const auto biz = servers.Biz ? servers.Biz() : services::CoBizJsonRpcService::Create();
    const auto rows = biz->FindPosItemMatries(book, itemNums);
    for (const auto &item : items) {
        if (!item || !item->PosItem)
            continue;
        // The search is done per tag, so two tags of the same item both get the texts. A tag whose
        // number has no row keeps its own.
        if (const model::TPosItemMatrix *row = FindItemMatrixExtends(*rows, item->PosItem->ItemNum))
            for (std::size_t i = 0; i < kExtrasItemExtends.size(); ++i)
                item->ItemExtend[i] = row->*kExtrasItemExtends[i];
    }
}

void FillItemReports(ISessionState &session,
                     const TPosItemExList &items,
                     const TPriceTagServers &servers,
                     const std::string &book,
                     const std::string &itemNums)
{
    // Creating the client is inside the try as well, so a server that cannot be reached costs only
    // the report numbers and not the print.
    try {
        const auto retail =
            servers.RetailPos ? servers.RetailPos() : services::CoRetailPosRpcService::Create();
        const auto reports = retail->FindItemReports(book, itemNums);
        for (const auto &item : items) {
            if (!item || !item->PosItem)
                continue;
            if (const auto *report = FindItemReport(reports, item->PosItem->ItemNum))
                item->ZItemCode = report->ItemReportDisplayNo;
        }
    } catch (const std::exception &e) {
        // the tags print without their report numbers
        session.Log().LogWarn(core::Format("价签检验报告编号读取失败[%s]", e.what()));
    }
}

} // namespace

std::string JoinItemNums(const TPosItemExList &items)
{
    std::string joined;
    for (const auto &item : items) {
        if (!item || !item->PosItem)
            continue;
        // The comma goes before each number except the first, so a skipped tag leaves no gap:
        // items 12, none, 7 give "12,7".
        if (!joined.empty())
            joined += ',';
        joined += std::to_string(item->PosItem->ItemNum);
    }
    return joined;
}

void FillPriceTagExtras(const TPosItemExList &items, const TPriceTagServers &servers)
{
    if (items.empty())
        return;
    ISessionState &session = Session();
    // Offline, the cached store-matrix texts are skipped too, not just the two server look-ups.
    if (!session.IsOnline())
        return;
    const std::string book = session.BookCode();
    FillStoreMatrixExtends(items, book, session.BranchNum());
    const std::string itemNums = JoinItemNums(items);
    // Empty when no tag has an item; the servers are then not asked at all.
    if (itemNums.empty())
        return;
    FillItemExtends(items, servers, book, itemNums);
    FillItemReports(session, items, servers, book, itemNums);
}

} // namespace params
