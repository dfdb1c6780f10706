// The weighing dialogs as the till shows them: each call builds the dialog's model over the
// till's shared scale port or the default scale library, shows the Qt view modally and gives back
// the weight the cashier accepted. The scale model, port and poll interval come from the device
// settings (SCalc) at each call. User-interface thread only.
#pragma once

#include "core/prompt/IPrompt.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "platform/Beeper.h"
#include "platform/Sleeper.h"
#include "ui/DialogContext.h"

#include <QObject>

#include <memory>
#include <optional>

class QWidget;

namespace ui {
class QtDispatcher;
class QtPrompt;
} // namespace ui

namespace devices {

struct TWeighingDialogDevices
{
    //! Comm1, the shared scale port.
    TClientDataModule &Connector;
    //! lowscaleplette.dll.
    VendorLibraryRegistry &Libraries;
    platform::IBeeper &Beeper;
    platform::ISleeper &Sleeper;
};

class TQtWeighingDialogs final : public IWeighingDialogs
{
public:
    //! `prompt` shows the dialogs' messages; null: the touch dialogs of `context`. `rules`
    //! unset: the session's rules at each call.
    TQtWeighingDialogs(TWeighingDialogDevices devices,
                       ui::DialogContext context,
                       core::IPrompt *prompt = nullptr,
                       std::optional<TWeighingRules> rules = std::nullopt);
    ~TQtWeighingDialogs() override;
    TQtWeighingDialogs(const TQtWeighingDialogs &) = delete;
    TQtWeighingDialogs &operator=(const TQtWeighingDialogs &) = delete;

    //! The window the dialogs are centred over (the main window); null for none.
    void SetParent(QWidget *parent) { m_parent = parent; }

    std::optional<double> ReadComScaleWeight(bool cancelNeedsDeleteRight, double price) override;
    std::optional<double> ReadLowScaleWeight(double price) override;

private:
    core::IPrompt &Prompt();
    TWeighingRules Rules() const;

    TWeighingDialogDevices m_devices;
    ui::DialogContext m_context;
    core::IPrompt *m_prompt;
    std::unique_ptr<ui::QtPrompt> m_ownPrompt;
    std::optional<TWeighingRules> m_rules;
    QWidget *m_parent = nullptr;
    // The scale port and the library hand their bytes and messages to the UI thread through
    // this for as long as the till runs: a reading that arrives while a dialog closes is then
    // dropped by the model's own guard, never posted to a dispatcher that is gone.
    QObject m_receiver;
    std::unique_ptr<ui::QtDispatcher> m_dispatcher;
};

} // namespace devices
