/*
 * Keeps one process-wide recalculation behind a mutex; the getter returns a shared owner, so an
 * object already handed out survives a later registration that replaces it.
 */
#include "params/lines/OrderRecalc.h"

#include "core/Exception.h"

#include <mutex>

namespace params {

namespace {
std::mutex g_lock;
std::shared_ptr<IOrderRecalc> g_recalc;
} // namespace

void RegisterOrderRecalc(std::shared_ptr<IOrderRecalc> recalc)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_recalc = std::move(recalc);
}

std::shared_ptr<IOrderRecalc> OrderRecalc()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_recalc)
        throw core::Exception("IOrderRecalc接口尚未实现！");
    return g_recalc;
}

} // namespace params
