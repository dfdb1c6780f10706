// The Rongta RLS1000A scales ("容大RLS1000A"): RLS1000A.TXT, each of its lines turned into a
// 68-byte PLU record, and the records sent to each scale through rtscaledrv.dll in clusters of
// four.
#pragma once

#include "devices/label_scales/PluDownload.h"
#include "devices/vendor/LabelScaleLibraries.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devices::label_scales {

//! The lines of RLS1000A.TXT.
std::vector<std::string> Rls1000aLines(const std::vector<PluRecord> &records, const std::string &weightPrefix);

//! One PLU record as the scale takes it. The maker's layout points at the two texts; here
//! they are carried beside the values, and their address fields stay zero in the image.
struct Rls1000aRecord
{
    std::string Name;
    std::int32_t PluNumber = 0;
    std::string Code;
    //! 7 when `ChooseBarType` is 2, else 2.
    std::int32_t BarType = 2;
    std::int32_t PriceFen = 0;
    std::int32_t Unit = 0;
    //! The weight prefix read as a number.
    std::int32_t Department = 0;
    std::int32_t ShelfLifeDays = 0;

    bool operator==(const Rls1000aRecord &) const = default;
};

//! The record of a line of RLS1000A.TXT; nothing when the line does not convert.
std::optional<Rls1000aRecord> Rls1000aRecordOf(std::string_view line, int chooseBarType);
//! The 68 bytes of the record, integers little-endian.
std::string Rls1000aImage(const Rls1000aRecord &record);

//! Four record slots sent together; unused slots are zero.
class Rls1000aCluster
{
public:
    //! Fills the next slot; answers true when the fourth is filled.
    bool Add(Rls1000aRecord record);
    std::size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    //! The 272 bytes.
    VendorBuffer Image() const;
    //! Name and code of every slot in slot order, empty for unused slots.
    std::vector<std::string> Texts() const;

private:
    std::array<Rls1000aRecord, 4> m_slots{};
    std::size_t m_count = 0;
};

std::unique_ptr<IPluFamily> MakeRls1000aFamily(const PluFamilyInfo &info);

} // namespace devices::label_scales
