#include "ui/ime/InputMethodPolicy.h"

#include "core/AsciiText.h"

namespace ui {

std::string ImeDisplayName(const std::string &description, const std::string &fileName)
{
    if (description.empty() && core::EqualsNoCase(fileName, "WNWBIO.IME"))
        return "万能五笔输入法";
    return description;
}

bool OnlineOrderAcceptsIme(const std::string &imeName)
{
    return imeName.empty();
}

} // namespace ui
