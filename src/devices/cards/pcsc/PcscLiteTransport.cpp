/*
 * Carries the transport operations to the PC/SC client library, which is opened at run time rather
 * than linked. Establish comes first, since it opens the library and obtains the context that
 * listing, presence checks and connecting need; Transmit needs a connection from Connect as well.
 * The two flags, not the handle values, tell whether a context or a card is held. Release undoes
 * everything and can be called repeatedly.
 */
#include "devices/cards/pcsc/PcscLiteTransport.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "platform/LazyLibrary.h"

#include <array>
#include <winscard.h>

namespace devices::cards::pcsc {

// Callers compare against the transport's own constants while the methods return the library's
// codes unconverted, so the two sets must agree.
static_assert(kPcscInvalidHandle == SCARD_E_INVALID_HANDLE);
static_assert(kPcscUnknownReader == SCARD_E_UNKNOWN_READER);
static_assert(kPcscNoSmartcard == SCARD_E_NO_SMARTCARD);
static_assert(kPcscCommError == SCARD_F_COMM_ERROR);
static_assert(kPcscNoService == SCARD_E_NO_SERVICE);
static_assert(kPcscNoReaders == SCARD_E_NO_READERS_AVAILABLE);
// Both handle types are stored in std::intptr_t members and cast back, which loses nothing only
// while they fit.
static_assert(sizeof(SCARDCONTEXT) <= sizeof(std::intptr_t));
static_assert(sizeof(SCARDHANDLE) <= sizeof(std::intptr_t));

namespace {

//! The PC/SC client library, opened when the till first looks for a card reader.
struct TPcscLibrary
{
    platform::TLazyLibrary Library{"libpcsclite.so.1"};
    TILL_LAZY_FUNCTION(SCardConnect);
    TILL_LAZY_FUNCTION(SCardDisconnect);
    TILL_LAZY_FUNCTION(SCardEstablishContext);
    TILL_LAZY_FUNCTION(SCardGetStatusChange);
    TILL_LAZY_FUNCTION(SCardIsValidContext);
    TILL_LAZY_FUNCTION(SCardListReaders);
    TILL_LAZY_FUNCTION(SCardReleaseContext);
    TILL_LAZY_FUNCTION(SCardTransmit);
    // The protocol descriptors are data objects of the library, not functions, so they are
    // resolved as pointers to constants.
    const SCARD_IO_REQUEST *T0 = Library.Resolve<const SCARD_IO_REQUEST>("g_rgSCardT0Pci");
    const SCARD_IO_REQUEST *T1 = Library.Resolve<const SCARD_IO_REQUEST>("g_rgSCardT1Pci");
};

constexpr auto &Pcsc = platform::LazyTable<TPcscLibrary>;

} // namespace

// Without a context Release returns before it touches the library table, so destroying a transport
// that was never established does not open the library.
PcscLiteTransport::~PcscLiteTransport()
{
    Release();
}

long PcscLiteTransport::Establish()
{
    try {
        // Touching the table here, inside the try, turns a library that cannot be opened into a
        // return code. The other methods reach the table only while a context is held, which only
        // this method can bring about.
        Pcsc();
    } catch (const core::Exception &e) {
        // without its client library the till has no reader service, as without pcscd
        core::LogError(e.Text());
        return kPcscNoService;
    }
    // A context the daemon still knows is reused; one that has gone stale, for instance after
    // pcscd restarted, is released with its card and replaced.
    if (m_hasContext
        && Pcsc().SCardIsValidContext(static_cast<SCARDCONTEXT>(m_context)) == SCARD_S_SUCCESS)
        return kPcscSuccess;
    Release();
    SCARDCONTEXT context = 0;
    const LONG rc = Pcsc().SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    m_context = static_cast<std::intptr_t>(context);
    m_hasContext = true;
    return kPcscSuccess;
}

long PcscLiteTransport::ListReaders(std::vector<std::string> &readers)
{
    readers.clear();
    if (!m_hasContext)
        return kPcscInvalidHandle;
    DWORD size = 0;
    // The first call has no buffer and only reports the length needed, NULs included; the second
    // fills a string of that length.
    LONG rc =
        Pcsc().SCardListReaders(static_cast<SCARDCONTEXT>(m_context), nullptr, nullptr, &size);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    std::string names(size, '\0');
    rc =
        Pcsc().SCardListReaders(static_cast<SCARDCONTEXT>(m_context), nullptr, names.data(), &size);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    // A multi-string: names ended by NUL, the list by one more.
    std::size_t at = 0;
    // The five characters "A", NUL, "B", NUL, NUL give the names "A" and "B"; the walk stops at
    // index 4, where an empty name marks the end.
    while (at < names.size() && names[at] != '\0') {
        const std::size_t end = names.find('\0', at);
        readers.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    return kPcscSuccess;
}

long PcscLiteTransport::Connect(const std::string &reader)
{
    // One card connection is held at a time. Dropping the old one first also means that a failed
    // connect leaves m_connected false, and Transmit then refuses.
    Disconnect();
    if (!m_hasContext)
        return kPcscInvalidHandle;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const LONG rc = Pcsc().SCardConnect(static_cast<SCARDCONTEXT>(m_context),
                                        reader.c_str(),
                                        SCARD_SHARE_SHARED,
                                        SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                                        &card,
                                        &protocol);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    // The protocol the library settled on is kept with the handle, because Transmit has to name
    // the matching descriptor.
    m_card = static_cast<std::intptr_t>(card);
    m_protocol = protocol;
    m_connected = true;
    return kPcscSuccess;
}

bool PcscLiteTransport::CardPresent(const std::string &reader)
{
    if (!m_hasContext)
        return false;
    SCARD_READERSTATE state{};
    state.szReader = reader.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    // A zero timeout answers the state as the daemon knows it now.
    if (Pcsc().SCardGetStatusChange(static_cast<SCARDCONTEXT>(m_context), 0, &state, 1)
        != SCARD_S_SUCCESS)
        return false;
    return (state.dwEventState & SCARD_STATE_PRESENT) != 0;
}

long PcscLiteTransport::Transmit(const ApduBytes &apdu, ApduBytes &reply)
{
    reply.clear();
    if (!m_connected)
        return kPcscInvalidHandle;
    // Room for the longest short reply: 256 data bytes and two status bytes. The length goes in as
    // the capacity and comes back as the number of bytes received.
    std::array<BYTE, 258> answer{};
    DWORD length = answer.size();
    const SCARD_IO_REQUEST *pci = m_protocol == SCARD_PROTOCOL_T0 ? Pcsc().T0 : Pcsc().T1;
    const LONG rc = Pcsc().SCardTransmit(static_cast<SCARDHANDLE>(m_card),
                                         pci,
                                         apdu.data(),
                                         static_cast<DWORD>(apdu.size()),
                                         nullptr,
                                         answer.data(),
                                         &length);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    reply.assign(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(length));
    return kPcscSuccess;
}

void PcscLiteTransport::Disconnect()
{
    if (!m_connected)
        return;
    // The card is left as it is, neither reset nor powered down.
    Pcsc().SCardDisconnect(static_cast<SCARDHANDLE>(m_card), SCARD_LEAVE_CARD);
    m_connected = false;
    m_card = 0;
}

void PcscLiteTransport::Release()
{
    // The card goes before the context, since its handle was obtained within that context.
    Disconnect();
    if (!m_hasContext)
        return;
    Pcsc().SCardReleaseContext(static_cast<SCARDCONTEXT>(m_context));
    m_hasContext = false;
    m_context = 0;
}

} // namespace devices::cards::pcsc
