// Which key presses a window that has just shown takes: every key pressed after it showed, at
// once, and none pressed before. A key from before reaches a new window in two ways: the key that
// opened it delivered to it after all (its press is stamped no later than the last input the
// program had taken when the window showed, and when stamped in that same millisecond it is one
// of the presses the program took then), and that key still held down, repeating (its
// auto-repeat, with no press of the key of its own since the show). A delay from the show would
// also drop the cashier's own next key, pressed at once.
//
// The input system stamps in milliseconds: a scanner, or a loaded X server, stamps the cash key
// and the Enter typed after it alike. That Enter is no press the program took before the window
// showed, and it counts.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace core {

//! The last input the program took: its stamp (the input system's milliseconds; 0: none known)
//! and the keys whose presses stamped so it took.
struct TInputMark
{
    std::uint64_t Stamp = 0;
    std::vector<int> KeysPressed;
};

class KeysAfterShow
{
public:
    //! The window shows; `lastInput` is the last input the program had taken by then.
    void Shown(const TInputMark &lastInput)
    {
        m_shownAfter = lastInput.Stamp;
        m_pressedAtMark = std::multiset<int>(lastInput.KeysPressed.begin(), lastInput.KeysPressed.end());
        m_pressedSinceShow.clear();
    }

    //! Whether the window takes a press of `key` stamped `stamp` (0: not known, as for a press
    //! the program makes itself), `autoRepeat` when the key is held down and repeating.
    bool Takes(int key, std::uint64_t stamp, bool autoRepeat)
    {
        if (stamp != 0 && m_shownAfter != 0 && !Later(stamp, m_shownAfter)) {
            if (!Same(stamp, m_shownAfter))
                return false;
            // in the millisecond of the last input taken: a press taken then comes again once,
            // any other was typed after it
            const auto taken = m_pressedAtMark.find(key);
            if (taken != m_pressedAtMark.end()) {
                m_pressedAtMark.erase(taken);
                return false;
            }
        }
        if (autoRepeat)
            return m_pressedSinceShow.count(key) != 0;
        m_pressedSinceShow.insert(key);
        return true;
    }

private:
    //! `stamp` after `mark`, on the input system's clock, which counts in 32 bits and wraps
    //! after about 49 days.
    static bool Later(std::uint64_t stamp, std::uint64_t mark)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(stamp) - static_cast<std::uint32_t>(mark)) > 0;
    }
    static bool Same(std::uint64_t stamp, std::uint64_t mark)
    {
        return static_cast<std::uint32_t>(stamp) == static_cast<std::uint32_t>(mark);
    }

    std::uint64_t m_shownAfter = 0;
    std::multiset<int> m_pressedAtMark;
    std::set<int> m_pressedSinceShow;
};

} // namespace core
