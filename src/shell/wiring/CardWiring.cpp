#include "shell/wiring/CardWiring.h"

#include "cards/dialogs/TFrmCardNoInput.h"
#include "params/members/CardRemote.h"
#include "params/members/CardUserChoice.h"

#include <QCoreApplication>

namespace shell {

namespace {

//! The Qt messages that are waiting, once; nothing without an application.
void ProcessWaitingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

TCardWiring::TCardWiring(core::IPrompt &prompt)
    : m_chooser(prompt)
{
    m_numberDialog.Prompt = &prompt;
    m_numberDialog.MagneticReader = &m_magneticReader;
    m_numberDialog.IcReader = &m_icReader;
    m_numberDialog.Run = cards::RunCardNoInputDialog;
    params::RegisterCardUserChooser(&m_chooser);
    cards::RegisterCardNoInputPorts(&m_numberDialog);
    params::RegisterCardRemoteMessagePump(ProcessWaitingMessages);
}

TCardWiring::~TCardWiring()
{
    params::RegisterCardRemoteMessagePump(nullptr);
    cards::RegisterCardNoInputPorts(nullptr);
    params::RegisterCardUserChooser(nullptr);
}

} // namespace shell
