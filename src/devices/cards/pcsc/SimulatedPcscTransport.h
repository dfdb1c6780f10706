// The PC/SC transport of the tests and the demo: a daemon in the process whose readers hold
// simulated cards; replies can be planned and every APDU sent is kept.
#pragma once

#include "devices/cards/pcsc/PcscTransport.h"
#include "devices/cards/pcsc/SimulatedPcscCard.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devices::cards::pcsc {

//! A daemon with readers, each holding one simulated card (or none), in the process.
class SimulatedPcscTransport final : public IPcscTransport
{
public:
    SimulatedPcscTransport() = default;

    //! A reader the daemon lists; `card` may be null (an empty reader).
    void AddReader(const std::string &name, std::shared_ptr<SimulatedPcscCard> card);
    //! A daemon that is not running refuses the context.
    void SetDaemonRunning(bool running) { m_running = running; }
    //! The `nth` APDU from now gets `reply` instead of the card's answer (an empty reply: a
    //! transport error).
    void ReplyNth(int nth, ApduBytes reply);
    //! Every APDU sent, in order.
    const std::vector<ApduBytes> &Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }
    bool Connected() const { return m_connected != nullptr; }

    long Establish() override;
    long ListReaders(std::vector<std::string> &readers) override;
    long Connect(const std::string &reader) override;
    bool CardPresent(const std::string &reader) override;
    long Transmit(const ApduBytes &apdu, ApduBytes &reply) override;
    void Disconnect() override;
    void Release() override;

private:
    struct Reader
    {
        std::string name;
        std::shared_ptr<SimulatedPcscCard> card;
    };
    const Reader *Find(const std::string &name) const;

    std::vector<Reader> m_readers;
    bool m_running = true;
    bool m_context = false;
    std::shared_ptr<SimulatedPcscCard> m_connected;
    std::vector<ApduBytes> m_sent;
    std::map<std::size_t, ApduBytes> m_planned;
};

} // namespace devices::cards::pcsc
