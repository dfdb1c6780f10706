/*
 * Holds the family table as compile-time data and looks rows up by name. Both functions hand out
 * views of the same constant table, so nothing is copied and the results stay valid for the whole
 * run.
 */
#include "devices/label_scales/PluFamilies.h"

#include <array>

namespace devices::label_scales {

namespace {

using W = PluFileWriter;
using D = PluGenerationDisplay;

// The array size is deduced from the rows. A row without a sixth value has an empty DoneTag.
constexpr std::array kPluFamilyTable{
    PluFamilyInfo{"顶尖", "Aclas", W::TextList, D::Progress, GradeRule::A},
    PluFamilyInfo{"顶尖LS6系列", "AclasOld", W::TextList, D::Progress, GradeRule::A},
    PluFamilyInfo{"太航", "ACSFB", W::TextList, D::Hourglass, GradeRule::A},
    PluFamilyInfo{"SM-110", "SM110", W::TextList, D::Hourglass, GradeRule::B},
    PluFamilyInfo{"SM-120", "SM120", W::TextList, D::Hourglass, GradeRule::B},
    PluFamilyInfo{"大华TM-A", "TMA", W::TextList, D::Hourglass, GradeRule::B},
    PluFamilyInfo{"容大RLS1000A", "RLS1000A", W::TextList, D::Progress, GradeRule::A},
    PluFamilyInfo{"碧彩SCII800", "SCII800", W::Utf8Bom, D::Progress, GradeRule::A, "PLUIn1"},
    PluFamilyInfo{"耐克斯MDS", "KKSMds", W::MdsXml, D::Progress, GradeRule::A},
    PluFamilyInfo{"石田BC8000", "BC8000", W::Utf8Bom, D::Progress, GradeRule::A},
    PluFamilyInfo{"石田BC8000L", "BC8000L", W::Utf8Bom, D::Progress, GradeRule::A},
    PluFamilyInfo{"MTScaleKey", "MTScaleKey", W::Utf8Bom, D::Hourglass, GradeRule::A},
    PluFamilyInfo{"友声TM-30A", "JHScaleT", W::TextList, D::Progress, GradeRule::A, "JHScaleT.txt"},
    PluFamilyInfo{"壹佳一C-L-115FE", "OnePluOn TXT", W::TextList, D::Progress, GradeRule::A, "OnePluOne PLU.txt"},
    PluFamilyInfo{"迪宝i585", "DIBAO TXT", W::Utf16Bom, D::Progress, GradeRule::A, "dibalscopItems.txt"},
    PluFamilyInfo{"SM-110N", "SM110N", W::TextList, D::Hourglass, GradeRule::B},
    // Last: the fallback for every name not above.
    PluFamilyInfo{kToledoFamilyName, "TransScale", W::TextList, D::Hourglass, GradeRule::A},
};

} // namespace

std::span<const PluFamilyInfo> PluFamilies()
{
    return kPluFamilyTable;
}

const PluFamilyInfo &FindPluFamily(std::string_view name)
{
    // Whole names are compared, so "SM-110" does not stop at "SM-110N" or the reverse.
    for (const PluFamilyInfo &family : kPluFamilyTable)
        if (family.Name == name)
            return family;
    // The last row answers for an empty name or "sm-110" alike, so a row appended after it would
    // become the fallback. A caller that must tell a known name from an unknown one has to compare
    // the returned Name with its own.
    return kPluFamilyTable.back();
}

} // namespace devices::label_scales
