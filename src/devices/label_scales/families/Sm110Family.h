// The Teraoka SM-110 scales ("SM-110"): DUV_SM110.txt, comma-separated PLU lines; each line
// becomes a fixed 5284-byte record that SMScaleAPI.dll sends to a scale over its own connection,
// one scale after the other. A scale counts as sent only when it took every line.
#pragma once

#include "devices/label_scales/PluDownload.h"
#include "devices/vendor/VendorBackend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devices::label_scales {

//! The lines of DUV_SM110.txt, 18 fields each (the price in fen, cut toward zero).
std::vector<std::string> Sm110Lines(const std::vector<PluRecord> &records, const std::string &weightPrefix);

//! The 18 fields of a line, the numbers read.
struct Sm110Fields
{
    std::int32_t PluNumber = 0;
    std::int32_t Counted = 0;
    std::int32_t Field3 = 0;
    std::int32_t PriceFen = 0;
    std::int32_t Field5 = 0;
    std::int32_t Field6 = 0;
    std::int32_t Field7 = 0;
    std::int32_t Field8 = 0;
    std::int32_t WeightPrefix = 0;
    std::string Code;
    std::int32_t Field11 = 0;
    std::int32_t Field12 = 0;
    std::int32_t Field13 = 0;
    std::string BarcodeFormat;
    std::int32_t Field15 = 0;
    std::int32_t Field16 = 0;
    std::string Name;
    std::int32_t ShelfLifeDays = 0;
};

//! The fields of a line. A shelf life that is not a number logs "数据行错误：" and the line and
//! stays 0; any other number field that does not read raises core::Exception with that text.
//! A name holding commas keeps them (the shelf life is always the last field).
Sm110Fields ParseSm110Line(std::string_view line);

//! The record SendLPlu takes, for a scale of the given `PluType` ("18位条码" selects the
//! 18-digit barcode).
VendorBuffer Sm110Record(const Sm110Fields &fields, std::string_view pluType);
inline VendorBuffer Sm110Record(std::string_view line, std::string_view pluType)
{
    return Sm110Record(ParseSm110Line(line), pluType);
}

//! 2000 plus the last part of a four-part address; nothing for any other address.
std::optional<int> Sm110Port(std::string_view address);

class Sm110Family final : public IPluFamily
{
public:
    Sm110Family(const PluFamilyInfo &info, TPluDownloadEnv &env);

    const PluFamilyInfo &Info() const override { return m_info; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override;
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override;
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
    TPluDownloadEnv &m_env;
    std::vector<std::string> m_lines;
};

} // namespace devices::label_scales
