// The label-scale families the till knows, as data: the name the settings store, the tag of
// its log lines, how its files are written, what is shown while they are made and how graded
// items become records. Any other name is the Toledo family.
#pragma once

#include "devices/label_scales/PluRules.h"

#include <span>
#include <string_view>

namespace devices::label_scales {

enum class PluFileWriter { TextList, Utf8Bom, Utf16Bom, MdsXml };
enum class PluGenerationDisplay { Hourglass, Progress };

struct PluFamilyInfo
{
    std::string_view Name;
    //! Precedes "开始生成传秤文件" and "完成生成传秤文件" in the log.
    std::string_view Tag;
    PluFileWriter Writer;
    PluGenerationDisplay Display;
    GradeRule Grades;
    //! Precedes "完成生成传秤文件" where it is not the tag (some families name their file there).
    std::string_view DoneTag = {};
};

//! The name the settings offer for the fallback family.
inline constexpr std::string_view kToledoFamilyName = "托利多";

//! Every family, in the order of the dispatch, the Toledo family last.
std::span<const PluFamilyInfo> PluFamilies();
//! The family of the name (exact, case-sensitive); the Toledo family for any other name.
const PluFamilyInfo &FindPluFamily(std::string_view name);

} // namespace devices::label_scales
