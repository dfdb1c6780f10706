// The choice among the recognised candidates in "弹窗模式": the model of the small top-most
// window "AI商品展示" (three cards, a tap on a card adds that candidate, OK asks for a new
// recognition), its busy state shared with the sale screen, and the frame form of the same
// choice that is made once and never shown. No widgets: the Qt view paints View() and forwards
// the taps; it repaints after each change, once the work is done.
#pragma once

#include "model/items.h"
#include "model/settings.h"
#include "platform/recognition/AiItemPopup.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace devices::recognition {

//! One candidate card.
struct TAiCardView
{
    //! The candidate's item number (the picture's hint); empty without a candidate.
    std::string Hint;
    std::string Name;
    std::string Price;
    //! The picture file (absolute); empty: no picture.
    std::filesystem::path Picture;
    bool BackgroundVisible = false;
    bool PriceVisible = false;
    //! A text card (no picture): the name is written into the text panel.
    std::string TextCardName;
    int TextPanelTop = 320;
};

struct TAiPopupView
{
    TAiCardView Cards[3];
    bool LogoVisible = false;
    bool Showing = false;
    bool TopMost = false;
    bool OkEnabled = true;
    int Left = 810;
    int Top = 80;
};

struct TAiPopupEnv
{
    platform::recognition::IAiPopupHost *Host = nullptr;
    //! The program folder (POSImages and POSAiImages live in it).
    std::filesystem::path ProgramDir;
    std::string AIType;
    //! The tenant is one of IsTenantAnyCardType (default: the session's lists).
    std::function<bool()> AnyCardTenant;
    //! The touch layout (default: the cached one).
    std::function<std::shared_ptr<const model::TTouchFormStyle>()> Style;
    //! The weight-unit name of a half kilogram (default: the till's runtime text).
    std::function<std::string()> HalfKiloUnitText;
    //! A monotonic millisecond count for the time a filling took (default: the steady clock).
    std::function<std::int64_t()> Millis;
};

class TAiItemPopupModel final : public platform::recognition::IAiItemPopup
{
public:
    explicit TAiItemPopupModel(TAiPopupEnv env);

    // --- the module's functions ---------------------------------------------------------------
    bool CreateAiItemForm();
    void ShowAiItems(const std::shared_ptr<model::TPosItemArray> &items);
    void HideAiItemForm();
    bool ReshowAiItemForm();
    bool IsAiItemFormShowing() const;
    //! A deep copy of every element, with its log lines.
    static std::shared_ptr<model::TPosItemArray> CloneAiItemList(const model::TPosItemArray &items);
    //! The code shown for the tenants of IsTenantAnyCardType.
    static std::string AiItemDisplayCode(const model::TPosItem &item);

    // --- the window -------------------------------------------------------------------------
    //! Fills the three cards.
    void LoadItems(const model::TPosItemArray *items);
    //! A tap on any control of card n (1 to 3).
    void ChooseCard(int n);
    void OkClick();
    void KeyPress(char key);

    // --- IAiItemPopup -------------------------------------------------------------------------
    bool EnsureAiPopup() override { return CreateAiItemForm(); }
    void ShowAiPopupItems(const std::shared_ptr<model::TPosItemArray> &items) override { ShowAiItems(items); }
    void HideAiPopup() override { HideAiItemForm(); }
    bool ReshowAiPopup() override { return ReshowAiItemForm(); }
    bool IsAiPopupShowing() const override { return IsAiItemFormShowing(); }

    //! The sale screen that takes the choices (it is made after the popup).
    void SetHost(platform::recognition::IAiPopupHost *host) { m_env.Host = host; }
    const TAiPopupView &View() const { return m_view; }
    bool Created() const { return m_created; }
    //! Called after every change of View().
    std::function<void()> Changed;
    //! Raised inside the filling or the showing (tests of the error paths).
    std::function<void(int step)> FaultAt;

private:
    std::filesystem::path FindPicture(const model::TPosItem &item, TAiCardView &card) const;
    std::string PriceLabel(const model::TPosItem &item) const;
    void Notify();

    TAiPopupEnv m_env;
    TAiPopupView m_view;
    bool m_created = false;
};

//! The frame form of the choice: three pictures whose tap adds that candidate, the find button
//! and OK as the popup's. Made once at start and shown by no screen.
class TFmeShowAiItem
{
public:
    explicit TFmeShowAiItem(platform::recognition::IAiPopupHost *host) : m_host(host) {}
    //! The item numbers of the three pictures.
    std::string Hints[3];
    void ImageClick(int n);
    void FindClick();
    void OkClick();
    bool OkEnabled = true;

private:
    platform::recognition::IAiPopupHost *m_host;
};

} // namespace devices::recognition
