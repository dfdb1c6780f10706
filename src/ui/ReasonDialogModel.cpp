/*
 * Holds the choice as an index into the names, which Select bounds-checks so that Ok can use it
 * unchecked.
 */
#include "ui/ReasonDialogModel.h"

#include <utility>

namespace ui {
namespace {

std::string TrimBlanks(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // Both ends are inclusive, hence the + 1: for "  Damaged \n", first is 2 and last is 8, so 7
    // characters are kept.
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

ReasonDialogModel::ReasonDialogModel(std::string label, std::vector<std::string> names)
    : m_label(std::move(label))
    , m_names(std::move(names))
{}

void ReasonDialogModel::Select(std::optional<std::size_t> index)
{
    if (index && *index < m_names.size())
        m_selected = index;
    else
        m_selected.reset();
}

ReasonDialogModel::TOkAnswer ReasonDialogModel::Ok() const
{
    TOkAnswer answer;
    // A chosen name of blanks alone still counts as an answer: Reason then holds an empty string,
    // not nothing.
    if (!m_selected)
        answer.Refusal = "请选择" + m_label;
    else
        answer.Reason = TrimBlanks(m_names[*m_selected]);
    return answer;
}

int ReasonDialogModel::PanelFontSize(int screenWidth, int designSize)
{
    return screenWidth > 1100 ? 14 : designSize;
}

} // namespace ui
