// The settings screen's controls without widgets: one entry per control, keyed by the control's
// name, with its kind, entries, value, enabled and visible state and caption. The screen model
// changes them; the view shows them and hears of every change through one observer.
//
// Putting a text into a list, three ways: Select (the first entry equal to it ignoring case),
// SetValue (the first entry exactly equal) and SetText (editable lists: the text itself, with the
// entry of that text current when there is one). A pick list whose stored text matches no entry
// shows none but keeps that text, so that a save writes it back unless the user picked an entry.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

enum class ControlKind {
    Page,         //!< a tab page; only visible and caption count
    Panel,        //!< a group of controls shown or hidden together
    Label,
    PickList,     //!< a choice among entries, no typing
    EditableList, //!< entries offered, any text accepted
    CheckBox,
    RadioGroup,   //!< one of its entries chosen, by index
    RadioButton,  //!< one of the buttons of its group
    Number,       //!< a whole number
    Text,
    Memo,         //!< a text of several lines
    Picture,      //!< a picture shown from the file its text names
    Button,
    Grid,         //!< a table of rows; its rows are the layout pages' (settings/layout)
};

struct TSetupControl
{
    std::string Name;
    ControlKind Kind = ControlKind::Text;
    std::string Caption;
    std::vector<std::string> Entries;
    //! The current entry of a list or the chosen item of a radio group; -1 for none.
    int Index = -1;
    //! A text or number field's text, an editable list's text.
    std::string Text;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    //! Radio buttons of one group uncheck each other.
    std::string Group;
    //! A pick list: the stored text no entry matched (written back by a save).
    std::string Kept;
    //! A number field's range: a number outside it counts as the nearer end (a spin field).
    long long Low = std::numeric_limits<long long>::min();
    long long High = std::numeric_limits<long long>::max();
};

class TSetupControls
{
public:
    using Observer = std::function<void(const std::string &name)>;

    TSetupControl &Add(std::string name,
                       ControlKind kind,
                       std::string caption = {},
                       std::vector<std::string> entries = {});
    bool Has(std::string_view name) const;
    //! core::Exception for a name no control has.
    const TSetupControl &At(std::string_view name) const;
    //! The names in the order they were added.
    const std::vector<std::string> &Names() const { return m_order; }

    void SetObserver(Observer observer) { m_observer = std::move(observer); }

    // --- Values put in by code: no rule runs -----------------------------------------------
    void Select(std::string_view name, const std::string &text);
    void SetValue(std::string_view name, const std::string &text);
    void SetText(std::string_view name, const std::string &text);
    void SetIndex(std::string_view name, int index);
    //! No entry current, and no stored text kept either.
    void ClearSelection(std::string_view name);
    void SetChecked(std::string_view name, bool checked);
    //! Kept within the field's range.
    void SetNumber(std::string_view name, long long value);
    //! The numbers a number field takes; its text is brought into them.
    void SetRange(std::string_view name, long long low, long long high);
    void SetEnabled(std::string_view name, bool enabled);
    void SetVisible(std::string_view name, bool visible);
    void SetCaption(std::string_view name, const std::string &caption);
    //! New entries; none is current.
    void SetEntries(std::string_view name, std::vector<std::string> entries);
    void AddEntry(std::string_view name, const std::string &entry);

    // --- Reading ------------------------------------------------------------------------------
    //! The text of the current entry, empty when none (an editable list's or field's text).
    std::string Value(std::string_view name) const;
    //! As Value, but a pick list without a current entry answers the stored text it kept.
    std::string SavedValue(std::string_view name) const;
    int Index(std::string_view name) const { return At(name).Index; }
    bool Checked(std::string_view name) const { return At(name).Checked; }
    bool Enabled(std::string_view name) const { return At(name).Enabled; }
    bool Visible(std::string_view name) const { return At(name).Visible; }
    const std::string &Text(std::string_view name) const { return At(name).Text; }
    //! A number field's whole number (0 when its text is not one), within its range.
    long long Number(std::string_view name) const;

private:
    TSetupControl &Mutable(std::string_view name);
    void Changed(const TSetupControl &control) const;
    void PutEntry(TSetupControl &control, const std::string &text, bool ignoreCase);

    std::map<std::string, TSetupControl, std::less<>> m_controls;
    std::vector<std::string> m_order;
    Observer m_observer;
};

//! A group box of a page: its caption (empty for controls placed on the page itself) and its
//! controls in their order on the screen.
struct TSetupGroup
{
    std::string Caption;
    //! A group shown or hidden as a whole is a control of kind Panel of this name.
    std::string Name;
    std::vector<std::string> Controls;
};

//! A page of the screen: its name (a control of kind Page), the page it lies on (empty for the
//! top tabs) and its groups.
struct TSetupPage
{
    std::string Name;
    std::string Parent;
    std::vector<TSetupGroup> Groups;
};

} // namespace settings
