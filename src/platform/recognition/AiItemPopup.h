// The small top-most window that offers the recognised candidates for one touch ("弹窗模式"),
// as the sale screen drives it, and what the window asks back of the sale screen. The devices
// library builds the window; the shell joins the two.
#pragma once

#include <memory>
#include <string>

namespace model {
class TPosItemArray;
}

namespace platform::recognition {

//! What the popup asks of the sale screen.
class IAiPopupHost
{
public:
    virtual ~IAiPopupHost() = default;
    //! Adds the sellable item of that number (decimal text) with amount 1.
    virtual void AddRecognizedItem(const std::string &itemNumText) = 0;
    //! Runs the screen's recognition action ("AI识别").
    virtual void RunRecognitionAction() = 0;
    //! Puts the text into the input box and runs the item query (an empty text: only the query).
    virtual void QueryItemByText(const std::string &text) = 0;
    //! A shortcut key typed into the popup ("1").
    virtual void ShortcutKey(char key) = 0;
};

class IAiItemPopup
{
public:
    virtual ~IAiItemPopup() = default;
    //! Creates the window once (shown); true.
    virtual bool EnsureAiPopup() = 0;
    //! Fills the window with the candidates and shows it.
    virtual void ShowAiPopupItems(const std::shared_ptr<model::TPosItemArray> &items) = 0;
    virtual void HideAiPopup() = 0;
    //! Shows the window again; false when it was never created.
    virtual bool ReshowAiPopup() = 0;
    virtual bool IsAiPopupShowing() const = 0;
};

} // namespace platform::recognition
