// Stand-in terminals for tests and the demo: each answers the requests of one integration in its
// own layout from a script of steps (approve with a trace number, decline with a code, answer for
// another request, time out, answer short, succeed without a trace number), echoing the check
// number where the layout has one. The simulator behind the library records the requests' bytes.
#pragma once

#include "devices/vendor/VendorBackend.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace devices::bankterm {

enum class TerminalLayout { Allinpay, UmsControl, Guiyang, Ccb, Ningbo, ZjRural, Chulian };

struct TTerminalStep
{
    enum class Kind {
        Approve,  //!< "00" (result 0) with the trace number
        Decline,  //!< the code and text (触联, Allinpay TransProcess: result 1)
        Mismatch, //!< approved, but the check number (Allinpay: TransCheck) of another request
        Timeout,  //!< the library raises after the terminal may have charged
        Short,    //!< only the response code comes back (rural credit: "00" and a few tokens)
        NoTrace,  //!< approved without a trace number
    };
    Kind What = Kind::Approve;
    std::string Code = "00";
    std::string Trace;
    std::string Text = "交易成功";
    //! 宁波建行: the BankTrans result; Allinpay: the TransProcess result.
    std::int64_t Result = 0;

    static TTerminalStep Approve(std::string trace)
    {
        TTerminalStep s;
        s.Trace = std::move(trace);
        return s;
    }
    static TTerminalStep Decline(std::string code, std::string text)
    {
        TTerminalStep s;
        s.What = Kind::Decline;
        s.Code = std::move(code);
        s.Text = std::move(text);
        return s;
    }
    static TTerminalStep Of(Kind kind, std::string trace = "000001")
    {
        TTerminalStep s;
        s.What = kind;
        s.Trace = std::move(trace);
        return s;
    }
};

//! The answer texts of the layouts (GBK bytes at the layouts' positions).
std::string UmsAnswerText(const TTerminalStep &step, const std::string &check, bool extended);
std::string CcbAnswerText(const TTerminalStep &step, const std::string &check);
std::string NingboAnswerText(const TTerminalStep &step, const std::string &check);
std::string ZjRuralAnswerText(const TTerminalStep &step);

//! A scripted terminal behind a simulator; steps run in order, and an empty script approves
//! with trace numbers counted from 000001.
class TScriptedTerminal
{
public:
    TScriptedTerminal(TerminalLayout layout, bool extendedUms = false);

    //! Puts the terminal's responders into the simulator of its library.
    void Install(SimulatedBackend &sim);
    void Then(TTerminalStep step);
    int Calls() const;

private:
    TTerminalStep Next();
    std::int64_t Answer(const std::vector<VendorArg> &args);
    std::string m_umsRequest;

    TerminalLayout m_layout;
    bool m_extended;
    mutable std::mutex m_lock;
    std::deque<TTerminalStep> m_steps;
    int m_calls = 0;
};

} // namespace devices::bankterm
