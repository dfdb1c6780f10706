// How the card screens name a member's sex as the member centre keeps it.
#pragma once

#include <string>

namespace cards {

//! "男" for "MALE", "女" for "FEMALE", else "未知".
inline std::string MemberSexText(const std::string &sex)
{
    if (sex == "MALE")
        return "男";
    if (sex == "FEMALE")
        return "女";
    return "未知";
}

} // namespace cards
