/*
 * Starts a block of 64 KiB or the longer text's size; earlier blocks live on while a keeper holds
 * them.
 */
#include "devices/label_scales/PluText.h"

#include <algorithm>

namespace devices::label_scales {

namespace {

constexpr std::size_t kPluTextBlockBytes = 64 * 1024;

} // namespace

void PluTextBlocks::NewBlock(std::size_t bytes)
{
    m_size = std::max(bytes, kPluTextBlockBytes);
    m_block = std::shared_ptr<char[]>(new char[m_size]);
    m_used = 0;
}

} // namespace devices::label_scales
