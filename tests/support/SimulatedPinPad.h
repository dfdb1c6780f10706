// A PIN pad for tests: Open answers its scripted code, each GetPassword the next scripted
// entry (code and digits); the calls are recorded.
#pragma once

#include "platform/cards/PinPad.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

class SimulatedPinPad final : public platform::IPinPad
{
public:
    int Open(int port) override
    {
        Calls.push_back("Open " + std::to_string(port));
        return OpenCode;
    }
    int SetTimeOut(int seconds) override
    {
        Calls.push_back("SetTimeOut " + std::to_string(seconds));
        return 0;
    }
    platform::TPinPadEntry GetPassword(int mode) override
    {
        Calls.push_back("GetPassword " + std::to_string(mode));
        if (Entries.empty())
            return {-20, ""};
        platform::TPinPadEntry next = Entries.front();
        Entries.pop_front();
        return next;
    }
    void Close() override { Calls.push_back("Close"); }

    //! The customer types these digits and confirms.
    void Types(const std::string &digits) { Entries.push_back({0, digits}); }

    int OpenCode = 0;
    std::deque<platform::TPinPadEntry> Entries;
    std::vector<std::string> Calls;
};

} // namespace testsupport
