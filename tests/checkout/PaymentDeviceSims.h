// The simulated payment box and palm-pay device of the checkout tests: both call back from
// threads of their own, and the links over them post to the test's queue, which stands for the
// user-interface thread. The box is ready and the palm's SDK loaded unless a test says not.
#pragma once

#include "checkout/box/PalmLink.h"
#include "checkout/box/PaymentBoxLink.h"
#include "params/session/SessionState.h"
#include "platform/paybox/PalmDevice.h"
#include "platform/paybox/PaymentBox.h"
#include "support/DeviceFakes.h"

namespace checkouttest {

struct PaymentDeviceSims
{
    PaymentDeviceSims()
    {
        flags.PayBoxConnected = true;
        palmState.PalmSdkReady = true;
    }

    checkout::box::TPaymentBoxEnv BoxEnv(int mode)
    {
        checkout::box::TPaymentBoxEnv env;
        env.Box = &box;
        env.State = &boxState;
        env.Flags = &flags;
        env.Dispatcher = &dispatcher;
        env.Mode = mode;
        env.Context.Settings.AppIdC = "2021000000000003";
        return env;
    }
    checkout::box::TPalmEnv PalmEnv()
    {
        checkout::box::TPalmEnv env;
        env.Device = &palm;
        env.State = &palmState;
        env.Dispatcher = &dispatcher;
        env.WeixinType = 1;
        return env;
    }
    //! What the devices' threads handed over, run on this (the user-interface) thread.
    void RunDelivered()
    {
        palm.Drain();
        box.Drain();
        dispatcher.RunPending();
    }

    // The dispatcher outlives the devices, whose threads may still post while they stop.
    testsupport::QueueDispatcher dispatcher;
    params::TSaleSharedFlags flags;
    platform::paybox::TPaymentBoxState boxState;
    platform::paybox::TPalmState palmState;
    platform::paybox::TSimulatedPaymentBox box;
    platform::paybox::TSimulatedPalmDevice palm;
};

} // namespace checkouttest
