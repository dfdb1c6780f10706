#include "devices/label_scales/PluText.h"

#include <algorithm>
#include <cstring>

namespace devices::label_scales {

namespace {

constexpr std::size_t kPluTextBlockBytes = 64 * 1024;

} // namespace

void PluTextBlocks::Reserve(std::size_t bytes)
{
    if (m_block && m_size - m_used >= bytes)
        return;
    m_size = std::max(bytes, kPluTextBlockBytes);
    m_block = std::shared_ptr<char[]>(new char[m_size]);
    m_used = 0;
}

PluText PluTextBlocks::Copy(std::string_view text)
{
    if (text.empty())
        return PluText();
    Reserve(text.size());
    char *copy = m_block.get() + m_used;
    std::memcpy(copy, text.data(), text.size());
    m_used += text.size();
    return PluText(std::string_view(copy, text.size()));
}

} // namespace devices::label_scales
