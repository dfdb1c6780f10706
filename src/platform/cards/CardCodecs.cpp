#include "platform/cards/CardCodecs.h"

#include "core/Codec.h"
#include "core/Gbk.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::string CardStateName(int state)
{
    switch (state) {
    case 0: return "白卡";
    case 1: return "中心初始化";
    case 2: return "分店发卡";
    case 4: return "回收";
    case 8: return "已切换为电子卡";
    default: return "未知卡状态";
    }
}

std::uint32_t IntToBE(std::uint32_t value)
{
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u)
           | (value >> 24);
}

std::uint32_t BEToInt(std::uint32_t value)
{
    return IntToBE(value);
}

std::int32_t ReadCardInt(const TCardBlock &block, std::size_t offset)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | block.at(offset + i);
    return static_cast<std::int32_t>(v);
}

void WriteCardInt(TCardBlock &block, std::size_t offset, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        block.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}

namespace {

// Values a hair off a half (0.00025 × 10000 is 2.5000000000000004 in binary) count as the half,
// so the stored amount is what the decimal figure says.
std::int64_t CardCodecsRoundHalfEven(double x)
{
    const double lower = std::floor(x);
    const double frac = x - lower;
    if (std::fabs(frac - 0.5) < 1e-7) {
        const auto even = static_cast<std::int64_t>(lower);
        return (even % 2 == 0) ? even : even + 1;
    }
    return static_cast<std::int64_t>(std::llround(x));
}

} // namespace

TCardBytes8 MoneyToBytes(double value)
{
    const auto v = static_cast<std::uint64_t>(CardCodecsRoundHalfEven(value * 10000.0));
    TCardBytes8 bytes{};
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(v >> (8 * (7 - i)));
    return bytes;
}

double BytesToMoney(const TCardBytes8 &bytes)
{
    std::uint64_t v = 0;
    for (const std::uint8_t b : bytes)
        v = (v << 8) | b;
    return static_cast<double>(static_cast<std::int64_t>(v)) / 10000.0;
}

TCardBytes8 DateTimeToBytes(core::TDateTime value)
{
    const core::DateTimeParts p = core::DecodeDateTime(value);
    return {static_cast<std::uint8_t>(p.year / 256),
            static_cast<std::uint8_t>(p.year % 256),
            static_cast<std::uint8_t>(p.month),
            static_cast<std::uint8_t>(p.day),
            static_cast<std::uint8_t>(p.hour),
            static_cast<std::uint8_t>(p.minute),
            static_cast<std::uint8_t>(p.second),
            static_cast<std::uint8_t>(p.millisecond / 4)};
}

core::TDateTime BytesToDateTime(const TCardBytes8 &b)
{
    const std::optional<core::TDateTime> value = core::TryEncodeDateTime(
        b[0] * 256 + b[1], b[2], b[3], b[4], b[5], b[6], b[7] * 4);
    return value.value_or(core::TDateTime{});
}

TCardBytes8 CardBytes8(const TCardBlock &block, std::size_t offset)
{
    TCardBytes8 bytes{};
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), 8, bytes.begin());
    return bytes;
}

void PutCardBytes8(TCardBlock &block, std::size_t offset, const TCardBytes8 &bytes)
{
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

TCardBlock TextToBlock(std::string_view text, int n)
{
    TCardBlock block{};
    const std::string gbk = core::Utf8ToGbk(core::TrimControl(text), core::GbkMode::Lenient);
    const std::size_t start = static_cast<std::size_t>(std::max(n - 1, 0)) * 16;
    if (n >= 1 && start < gbk.size()) {
        const std::string_view part = core::TrimControl(std::string_view(gbk).substr(start, 16));
        std::copy(part.begin(), part.end(), block.begin());
    }
    return block;
}

std::string BlockToText(const TCardBlock &block)
{
    const std::string bytes = BlockBytes(block);
    return core::GbkToUtf8(core::TrimControl(bytes), core::GbkMode::Lenient);
}

std::string BlockBytes(const TCardBlock &block)
{
    return std::string(block.begin(), block.end());
}

TCardBlock BlockFromBytes(std::string_view bytes)
{
    TCardBlock block{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 16), block.begin());
    return block;
}

} // namespace platform
