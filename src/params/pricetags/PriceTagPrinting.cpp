/*
 * Keeps one process-wide print port behind a mutex, so registering and fetching it may happen on
 * different threads.
 */
#include "params/pricetags/PriceTagPrinting.h"

#include <mutex>

namespace params {

namespace {

std::mutex g_priceTagPrintingLock;
std::shared_ptr<IPriceTagPrinting> g_priceTagPrinting;

} // namespace

void SetPriceTagPrinting(std::shared_ptr<IPriceTagPrinting> printing)
{
    std::lock_guard<std::mutex> guard(g_priceTagPrintingLock);
    g_priceTagPrinting = std::move(printing);
}

std::shared_ptr<IPriceTagPrinting> PriceTagPrinting()
{
    // The caller receives its own shared reference, so the port outlives a replacement made during
    // a print.
    std::lock_guard<std::mutex> guard(g_priceTagPrintingLock);
    return g_priceTagPrinting;
}

} // namespace params
