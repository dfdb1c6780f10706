// The rules of the one message and confirm box and of the order tip box, without widgets:
// which buttons each variant offers, which keys end it, the 500 ms before OK works (so that a
// tap or an Enter meant for the window behind cannot confirm it) and the automatic close,
// which is always a Cancel. A box with one button ends on Enter; keys it has no use for are
// answered with a tone.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/InputGuard.h"
#include "core/prompt/PromptKeys.h"

#include <cstdint>
#include <utility>

namespace core {

enum class ConfirmVariant {
    Confirm,      //!< OK and close
    Message,      //!< OK only, in the close button's place
    LongMessage,  //!< as Message, 200 pixels taller
    Timed,        //!< no buttons
    CloseOnly,    //!< close only; nothing confirms
    OrderConfirm, //!< order question: OK, close and help
    OrderTip,     //!< order tip: OK (in the close button's place) and help; no cancel key
};

enum class DialogResult { Open, Ok, Cancel };

//! Which help picture the order boxes' help button opens.
enum class HelpPicture { None, General, Card };

struct ConfirmBoxLayout
{
    bool okVisible = true;
    bool closeVisible = true;
    //! OK takes the close button's horizontal place.
    bool okAtClosePlace = false;
    bool helpVisible = false;
    int width = 579;
    int height = 88;
};

class ConfirmBoxModel
{
public:
    static constexpr std::int64_t kOkDelayMs = 500;
    static constexpr std::int64_t kAutoCloseMs = 5000;
    static constexpr std::int64_t kTimedCloseMs = 1000;

    //! `clock` must outlive the model. autoClose only counts for Message, LongMessage and Timed.
    ConfirmBoxModel(ConfirmVariant variant, bool autoClose, const IClock &clock)
        : m_variant(variant)
        , m_okGuard(clock, kOkDelayMs)
        , m_closeGuard(clock, CloseDelay(variant, autoClose))
    {}

    ConfirmVariant Variant() const noexcept { return m_variant; }

    ConfirmBoxLayout Layout() const noexcept
    {
        ConfirmBoxLayout layout;
        switch (m_variant) {
        case ConfirmVariant::Confirm:
            break;
        case ConfirmVariant::Message:
            layout.closeVisible = false;
            layout.okAtClosePlace = true;
            break;
        case ConfirmVariant::LongMessage:
            layout.closeVisible = false;
            layout.okAtClosePlace = true;
            layout.height += 200;
            break;
        case ConfirmVariant::Timed:
            layout.okVisible = false;
            layout.closeVisible = false;
            break;
        case ConfirmVariant::CloseOnly:
            layout.okVisible = false;
            break;
        case ConfirmVariant::OrderConfirm:
            layout.helpVisible = true;
            layout.height = 173;
            break;
        case ConfirmVariant::OrderTip:
            layout.closeVisible = false;
            layout.okAtClosePlace = true;
            layout.helpVisible = true;
            layout.height = 173;
            break;
        }
        return layout;
    }

    //! The box is on screen: the OK delay and the automatic close start counting.
    void Show()
    {
        m_okGuard.Start();
        if (m_closeGuard.DelayMs() > 0)
            m_closeGuard.Start();
    }

    //! OK works (button or key) from 500 ms after showing. In the close-only box it never does.
    bool OkEnabled() const
    {
        return m_result == DialogResult::Open && m_variant != ConfirmVariant::CloseOnly
               && m_okGuard.Passed();
    }
    bool AutoCloses() const noexcept { return m_closeGuard.DelayMs() > 0; }
    std::int64_t AutoCloseMs() const noexcept { return m_closeGuard.DelayMs(); }

    //! A tap on OK.
    DialogResult PressOk()
    {
        if (OkEnabled())
            m_result = DialogResult::Ok;
        return m_result;
    }
    //! A tap on the close button (where the variant shows one).
    DialogResult PressClose()
    {
        if (m_result == DialogResult::Open && Layout().closeVisible)
            m_result = DialogResult::Cancel;
        return m_result;
    }
    DialogResult HandleKey(PromptKey key)
    {
        if (m_result != DialogResult::Open)
            return m_result;
        const bool orderBox =
            m_variant == ConfirmVariant::OrderConfirm || m_variant == ConfirmVariant::OrderTip;
        if (key == PromptKey::Enter)
            m_swallowing = false;
        switch (key) {
        case PromptKey::Enter:
            // The close-only box has one button: the Enter that ends a scan closes it (never a
            // confirmation), so that the scans after a refusal do not vanish into the box. The
            // same half second guards it against the Enter meant for the window behind.
            if (m_variant == ConfirmVariant::CloseOnly) {
                if (m_okGuard.Passed())
                    m_result = DialogResult::Cancel;
                return m_result;
            }
            return PressOk();
        case PromptKey::CtrlA:
            return orderBox ? PressOk() : m_result;
        case PromptKey::Escape:
        case PromptKey::F12:
            // The order tip has no cancel at all: the cashier acknowledges with OK.
            if (m_variant != ConfirmVariant::OrderTip)
                m_result = DialogResult::Cancel;
            return m_result;
        case PromptKey::F2:
        case PromptKey::Other:
            return m_result;
        }
        return m_result;
    }
    //! Called while shown; closes the box as Cancel once its automatic close is due.
    DialogResult Tick()
    {
        if (m_result == DialogResult::Open && m_closeGuard.Passed())
            m_result = DialogResult::Cancel;
        return m_result;
    }
    DialogResult Result() const noexcept { return m_result; }
    //! A typed key the box has no use for (a scanner's digits): true for the first of a run up
    //! to the next Enter, when the cashier is to hear that the key went nowhere.
    bool SwallowKey()
    {
        return m_result == DialogResult::Open && !std::exchange(m_swallowing, true);
    }

    HelpPicture Help() const noexcept
    {
        if (m_variant == ConfirmVariant::OrderConfirm)
            return HelpPicture::General;
        if (m_variant == ConfirmVariant::OrderTip)
            return HelpPicture::Card;
        return HelpPicture::None;
    }

private:
    static std::int64_t CloseDelay(ConfirmVariant variant, bool autoClose) noexcept
    {
        if (!autoClose)
            return 0;
        switch (variant) {
        case ConfirmVariant::Message:
        case ConfirmVariant::LongMessage:
            return kAutoCloseMs;
        case ConfirmVariant::Timed:
            return kTimedCloseMs;
        default:
            return 0;
        }
    }

    ConfirmVariant m_variant;
    InputGuard m_okGuard;
    InputGuard m_closeGuard;
    DialogResult m_result = DialogResult::Open;
    bool m_swallowing = false;
};

} // namespace core
