// Which key presses a window that has just shown takes: every key pressed after it showed, at
// once, and none pressed before. A key from before reaches a new window in two ways: the key that
// opened it delivered to it after all (its press is stamped no later than the last input the
// program had taken when the window showed), and that key still held down, repeating (its
// auto-repeat, with no press of the key of its own since the show). A delay from the show would
// also drop the cashier's own next key, pressed at once.
#pragma once

#include <cstdint>
#include <set>

namespace core {

class KeysAfterShow
{
public:
    //! The window shows; `lastInputStamp` is the stamp of the last input event the program had
    //! taken by then (0: none known). Stamps are the input system's milliseconds.
    void Shown(std::uint64_t lastInputStamp)
    {
        m_shownAfter = lastInputStamp;
        m_pressedSinceShow.clear();
    }

    //! Whether the window takes a press of `key` stamped `stamp` (0: not known, as for a press
    //! the program makes itself), `autoRepeat` when the key is held down and repeating.
    bool Takes(int key, std::uint64_t stamp, bool autoRepeat)
    {
        if (stamp != 0 && m_shownAfter != 0 && !Later(stamp, m_shownAfter))
            return false;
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

    std::uint64_t m_shownAfter = 0;
    std::set<int> m_pressedSinceShow;
};

} // namespace core
