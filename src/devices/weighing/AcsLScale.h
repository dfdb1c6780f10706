// The ACS_L scale behind its local weight service (127.0.0.1:1688): one framed request per
// reading, zero or tare, each on a connection of its own that is closed again whatever happens.
// The socket is the one the device connector prepared for the weight service.
#pragma once

#include "devices/weighing/ScaleDecoders.h"

#include <chrono>

namespace devices {

class TScaleSocket;

//! How long the service may take to connect and to answer.
inline constexpr std::chrono::milliseconds kAcsLTimeout{2000};

//! Asks the service for the weight; false (logged at ERROR) when it cannot be reached, does not
//! answer a line in time, answers nothing or an answer that cannot be read.
bool ReadAcsLWeight(TScaleSocket &socket, TScaleReading &reading);
//! Zero and tare; what goes wrong is ignored.
void AcsLZero(TScaleSocket &socket);
void AcsLTare(TScaleSocket &socket);

} // namespace devices
