#include "model/ERemoteException.h"

#include "model/runtime/TROSerializer.h"

#include <memory>

namespace model {

ERemoteException::ERemoteException(std::string message, std::string addonMessage)
    : EROServerException(std::move(message))
    , m_addonMessage(std::move(addonMessage))
{}

void ERemoteException::Assign(const core::Exception *source)
{
    if (!source)
        return;
    CopyMessage(*source);
    if (const auto *remote = dynamic_cast<const ERemoteException *>(source))
        m_addonMessage = remote->m_addonMessage;
}

void ERemoteException::ReadException(TROSerializer &serializer)
{
    // The same single read in either field order: there is only one field.
    m_addonMessage = serializer.ReadStringValue("AddonMessage", m_addonMessage, -1, -1);
}

void ERemoteException::WriteException(TROSerializer &serializer) const
{
    // A serializer in declaration order would be told the class first, but the
    // runtime's class descriptors describe records only and an exception has
    // none; the binary wire wants no announcement anyway.
    serializer.WriteStringValue("AddonMessage", m_addonMessage, -1);
}

void ERemoteException::Raise() const
{
    throw *this;
}

namespace {

std::unique_ptr<EROServerException> CreateRemoteException(const std::string &message)
{
    return std::make_unique<ERemoteException>(message, std::string());
}

} // namespace

constinit const TROExceptionClass kERemoteExceptionClass{"ERemoteException", &CreateRemoteException};

} // namespace model
