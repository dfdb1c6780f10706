/*
 * Shares one picker across threads through an atomic pointer; the latest registration wins.
 */
#include "cards/ports/IPosClientPicker.h"

#include <atomic>

namespace cards {
namespace {
// Not owned or deleted here, so a registered picker must outlive its use.
std::atomic<IPosClientPicker *> g_picker{nullptr};
}

IPosClientPicker *PosClientPicker()
{
    return g_picker.load();
}

void RegisterPosClientPicker(IPosClientPicker *picker)
{
    g_picker.store(picker);
}

} // namespace cards
