/*
 * Holds the state of the settings controls in a map by name and tells one observer the name of
 * each control a setter touches. A setter looks the control up, which throws for an unknown name,
 * changes it and then reports it. Texts put into a list go through PutEntry, which keeps the
 * current index, the shown text and the kept text in step.
 */
#include "settings/SetupControls.h"

#include "core/Exception.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace settings {

namespace {

// The sizes are compared first because std::equal would otherwise read past the end of a shorter
// b. The bytes are taken as unsigned char since std::tolower is undefined for negative values.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
                  return std::tolower(x) == std::tolower(y);
              });
}

bool IsList(ControlKind kind)
{
    return kind == ControlKind::PickList || kind == ControlKind::EditableList;
}

} // namespace

// The returned reference stays valid when more controls are added, because std::map does not move
// its elements. The observer is not called.
TSetupControl &TSetupControls::Add(std::string name,
                                   ControlKind kind,
                                   std::string caption,
                                   std::vector<std::string> entries)
{
    // Without this test a repeated name would stand twice in m_order, while the map kept only the
    // first control.
    if (Has(name))
        throw core::Exception("控件重复：" + name);
    TSetupControl control;
    control.Name = name;
    control.Kind = kind;
    control.Caption = std::move(caption);
    control.Entries = std::move(entries);
    m_order.push_back(name);
    return m_controls.emplace(std::move(name), std::move(control)).first->second;
}

bool TSetupControls::Has(std::string_view name) const
{
    return m_controls.find(name) != m_controls.end();
}

const TSetupControl &TSetupControls::At(std::string_view name) const
{
    const auto it = m_controls.find(name);
    if (it == m_controls.end())
        throw core::Exception("没有控件：" + std::string(name));
    return it->second;
}

TSetupControl &TSetupControls::Mutable(std::string_view name)
{
    // The cast is allowed because this method is not const, so the map's elements are not const
    // either.
    return const_cast<TSetupControl &>(At(name));
}

void TSetupControls::Changed(const TSetupControl &control) const
{
    if (m_observer)
        m_observer(control.Name);
}

void TSetupControls::PutEntry(TSetupControl &control, const std::string &text, bool ignoreCase)
{
    control.Index = -1;
    for (std::size_t i = 0; i < control.Entries.size(); ++i) {
        const bool same = ignoreCase ? EqualIgnoringCase(control.Entries[i], text)
                                     : control.Entries[i] == text;
        if (same) {
            control.Index = static_cast<int>(i);
            break;
        }
    }
    // With entries A4 and A5, the text A6 gives index -1 and is kept; A5 gives index 1 and clears
    // the kept text.
    control.Kept = control.Index < 0 ? text : std::string();
    // A match takes the entry's own spelling, so selecting "a4" shows "A4".
    if (control.Kind == ControlKind::EditableList)
        control.Text = control.Index < 0 ? text : control.Entries[control.Index];
    Changed(control);
}

void TSetupControls::Select(std::string_view name, const std::string &text)
{
    PutEntry(Mutable(name), text, true);
}

void TSetupControls::SetValue(std::string_view name, const std::string &text)
{
    PutEntry(Mutable(name), text, false);
}

void TSetupControls::SetText(std::string_view name, const std::string &text)
{
    TSetupControl &control = Mutable(name);
    if (IsList(control.Kind)) {
        PutEntry(control, text, false);
        // An editable list is saved from its text, so it needs no second copy here; a pick list
        // keeps the unmatched one.
        if (control.Kind == ControlKind::EditableList)
            control.Kept.clear();
        return;
    }
    control.Text = text;
    Changed(control);
}

void TSetupControls::SetIndex(std::string_view name, int index)
{
    TSetupControl &control = Mutable(name);
    const int count = static_cast<int>(control.Entries.size());
    // With three entries 0 to 2 are accepted; 3 or -1 leaves none current.
    control.Index = index >= 0 && index < count ? index : -1;
    control.Kept.clear();
    if (control.Kind == ControlKind::EditableList && control.Index >= 0)
        control.Text = control.Entries[control.Index];
    Changed(control);
}

// Afterwards SavedValue of a pick list is empty, unlike after a text that matched no entry.
void TSetupControls::ClearSelection(std::string_view name)
{
    TSetupControl &control = Mutable(name);
    control.Index = -1;
    control.Kept.clear();
    if (control.Kind == ControlKind::EditableList)
        control.Text.clear();
    Changed(control);
}

void TSetupControls::SetChecked(std::string_view name, bool checked)
{
    TSetupControl &control = Mutable(name);
    control.Checked = checked;
    // Unchecking a button leaves its peers alone, so a group can have none checked. Peers are
    // reported before the button itself, whose new state is already set by then.
    if (checked && control.Kind == ControlKind::RadioButton && !control.Group.empty()) {
        for (auto &[other, peer] : m_controls) {
            if (other != control.Name && peer.Kind == ControlKind::RadioButton
                && peer.Group == control.Group && peer.Checked) {
                peer.Checked = false;
                Changed(peer);
            }
        }
    }
    Changed(control);
}

void TSetupControls::SetNumber(std::string_view name, long long value)
{
    TSetupControl &control = Mutable(name);
    control.Text = std::to_string(std::clamp(value, control.Low, control.High));
    Changed(control);
}

// Low must not exceed high, since std::clamp is undefined otherwise.
void TSetupControls::SetRange(std::string_view name, long long low, long long high)
{
    TSetupControl &control = Mutable(name);
    control.Low = low;
    control.High = high;
    // Reads the old text against the new range: "120" with 10 to 99 becomes "99", and an empty
    // text with 1 to 9 counts as 0 and becomes "1".
    SetNumber(name, Number(name));
}

void TSetupControls::SetEnabled(std::string_view name, bool enabled)
{
    TSetupControl &control = Mutable(name);
    control.Enabled = enabled;
    Changed(control);
}

void TSetupControls::SetVisible(std::string_view name, bool visible)
{
    TSetupControl &control = Mutable(name);
    control.Visible = visible;
    Changed(control);
}

void TSetupControls::SetCaption(std::string_view name, const std::string &caption)
{
    TSetupControl &control = Mutable(name);
    control.Caption = caption;
    Changed(control);
}

void TSetupControls::SetEntries(std::string_view name, std::vector<std::string> entries)
{
    TSetupControl &control = Mutable(name);
    control.Entries = std::move(entries);
    // The old index could name a different entry or lie past the new end. An editable list's text
    // stays.
    control.Index = -1;
    control.Kept.clear();
    Changed(control);
}

void TSetupControls::AddEntry(std::string_view name, const std::string &entry)
{
    TSetupControl &control = Mutable(name);
    // Appending leaves the current index valid; a kept text equal to the new entry does not select
    // it.
    control.Entries.push_back(entry);
    Changed(control);
}

std::string TSetupControls::Value(std::string_view name) const
{
    const TSetupControl &control = At(name);
    if (control.Kind == ControlKind::EditableList || !IsList(control.Kind))
        return control.Text;
    return control.Index >= 0 ? control.Entries[control.Index] : std::string();
}

std::string TSetupControls::SavedValue(std::string_view name) const
{
    const TSetupControl &control = At(name);
    if (control.Kind == ControlKind::PickList && control.Index < 0)
        return control.Kept;
    return Value(name);
}

long long TSetupControls::Number(std::string_view name) const
{
    const TSetupControl &control = At(name);
    const std::string &text = control.Text;
    long long value = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    // std::from_chars does not skip leading blanks itself.
    while (first < last && *first == ' ')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // A number too large for long long also counts as 0, which the clamp then moves into the
    // range.
    if (error != std::errc() || first == last)
        value = 0;
    (void)end;
    return std::clamp(value, control.Low, control.High);
}

} // namespace settings
