#include "shell/messages/MessageCentreEnv.h"

#include "core/TextUtils.h"

#include <algorithm>

namespace shell::messages {

void TMessageCentreEnv::Tell(const std::string &text) const
{
    if (Prompt)
        Prompt->systemBox("提示", text, core::SystemIcon::Information);
}

void TMessageCentreEnv::Fail(const std::string &text) const
{
    if (Prompt)
        Prompt->systemBox("错误", text, core::SystemIcon::Error);
}

core::TDateTime OneMonthBefore(core::TDateTime day)
{
    const core::DateParts d = core::DecodeDate(day);
    int year = d.year;
    int month = d.month - 1;
    if (month < 1) {
        month = 12;
        --year;
    }
    const int last = core::DaysInMonth(year, month);
    return core::EncodeDate(year, month, std::min<int>(d.day, last)) + core::TimeOf(day).Value();
}

std::string SubjectCell(const std::string &subject)
{
    return core::ColoredHtmlText(subject, "Black");
}

} // namespace shell::messages
