// The model's own server error: besides its message it carries AddonMessage,
// the text meant for the cashier. The server raises it and so do the local
// services that stand in for the server, with one text as both, so that the
// screens can show AddonMessage whichever of them failed.
#pragma once

#include "model/runtime/ROExceptions.h"
#include "model/runtime/TRORegistry.h"

#include <string>

namespace model {

class ERemoteException : public EROServerException
{
public:
    ERemoteException(std::string message, std::string addonMessage);

    const char *ClassName() const noexcept override { return "ERemoteException"; }

    const std::string &AddonMessage() const { return m_addonMessage; }
    void SetAddonMessage(std::string text) { m_addonMessage = std::move(text); }

    //! From nil nothing; the message from any exception; AddonMessage only from
    //! another ERemoteException.
    void Assign(const core::Exception *source) override;
    //! The body is the one String "AddonMessage".
    void ReadException(TROSerializer &serializer) override;
    void WriteException(TROSerializer &serializer) const override;
    [[noreturn]] void Raise() const override;

private:
    std::string m_addonMessage;
};

//! The registration of ERemoteException with the server exception registry; it
//! creates the exception with the message and an empty AddonMessage.
extern const TROExceptionClass kERemoteExceptionClass;

} // namespace model
