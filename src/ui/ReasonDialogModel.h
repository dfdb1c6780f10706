// The reason dialog without its widgets: the label, the names offered in their order, the
// current choice, and what OK makes of it (a refusal naming the label when nothing is chosen,
// else the chosen name without its surrounding blanks).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ReasonDialogModel
{
public:
    ReasonDialogModel(std::string label, std::vector<std::string> names);

    const std::string &Label() const noexcept { return m_label; }
    const std::vector<std::string> &Names() const noexcept { return m_names; }

    //! An index outside the names clears the choice.
    void Select(std::optional<std::size_t> index);
    const std::optional<std::size_t> &Selected() const noexcept { return m_selected; }

    struct TOkAnswer
    {
        //! The reason OK closes with; nothing when refused.
        std::optional<std::string> Reason;
        //! What the cashier is told when refused.
        std::string Refusal;
    };
    TOkAnswer Ok() const;

    //! The reason panel's font: 14 on a screen wider than 1100 pixels, else the design size.
    static int PanelFontSize(int screenWidth, int designSize);

private:
    std::string m_label;
    std::vector<std::string> m_names;
    std::optional<std::size_t> m_selected;
};

} // namespace ui
