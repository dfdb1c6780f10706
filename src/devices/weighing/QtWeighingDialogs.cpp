/*
 * Runs one modal weighing per call and gives back the accepted weight. Each read call copies the
 * scale settings, builds a model on the stack over the shared devices, sets the price and passes
 * the model to RunModal, which shows the matching view. The dispatcher and the prompt live as long
 * as the object, while view, model, scheduler and timers end with the call, in that order.
 */
#include "devices/weighing/QtWeighingDialogs.h"

#include "config/PosConfig.h"
#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/TFrmCalcWeight.h"
#include "devices/weighing/TFrmComCalcWeight.h"
#include "ui/QtDispatcher.h"
#include "ui/QtPrompt.h"
#include "ui/QtScheduler.h"

#include <QTimer>

namespace devices {

namespace {

//! Shows the view of `model` modally; what the dialog does once it is on the screen runs from
//! its own event loop. The accepted weight, nothing when cancelled or closed.
template <class TView, class TModel>
std::optional<double> RunModal(TModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TView view(model, context, parent);
    // The zero timer fires only once exec runs the event loop. With the view as its context, the
    // call is dropped if the view goes first.
    QTimer::singleShot(0, &view, [&model] { model.Show(); });
    // Both must agree: without Ok from the model there is no weight, whatever model.Weight holds.
    if (view.exec() != QDialog::Accepted || model.Result != DialogResult::Ok)
        return std::nullopt;
    return model.Weight;
}

} // namespace

TQtWeighingDialogs::TQtWeighingDialogs(TWeighingDialogDevices devices,
                                       ui::DialogContext context,
                                       core::IPrompt *prompt,
                                       std::optional<TWeighingRules> rules)
    : m_devices(devices)
    , m_context(std::move(context))
    , m_prompt(prompt)
    , m_rules(std::move(rules))
    , m_dispatcher(std::make_unique<ui::QtDispatcher>(&m_receiver))
{}

// Defined here because the header only forward-declares the types its unique_ptr members hold.
TQtWeighingDialogs::~TQtWeighingDialogs() = default;

core::IPrompt &TQtWeighingDialogs::Prompt()
{
    if (m_prompt != nullptr)
        return *m_prompt;
    // Made on first use with the parent set at that moment; later calls reuse it.
    if (!m_ownPrompt)
        m_ownPrompt = std::make_unique<ui::QtPrompt>(m_context, m_parent);
    return *m_ownPrompt;
}

TWeighingRules TQtWeighingDialogs::Rules() const
{
    return m_rules ? *m_rules : TWeighingRules::FromSession();
}

std::optional<double> TQtWeighingDialogs::ReadComScaleWeight(bool cancelNeedsDeleteRight,
                                                             double price)
{
    const config::TSCalc scale = config::GetRetailPosConfig()->SCalc;
    // Declared before the scheduler and the model so that it is destroyed after both.
    QObject timers;
    ui::QtScheduler scheduler(&timers);
    // Created first: the model opens the scale's connection as the dialog is made.
    TComCalcWeightModel model({m_devices.Connector.Comm1(),
                               *m_dispatcher,
                               scheduler,
                               Prompt(),
                               m_devices.Beeper,
                               m_devices.Sleeper,
                               &m_devices.Connector,
                               &m_devices.Libraries},
                              scale,
                              Rules());
    // SendPrice takes no argument, so the price has to be in the model first.
    model.Price = price;
    model.SendPrice();
    model.CancelNeedsDeleteRight = cancelNeedsDeleteRight;
    return RunModal<TFrmComCalcWeight>(model, m_context, m_parent);
}

std::optional<double> TQtWeighingDialogs::ReadLowScaleWeight(double price)
{
    const config::TSCalc scale = config::GetRetailPosConfig()->SCalc;
    QObject timers;
    ui::QtScheduler scheduler(&timers);
    TCalcWeightModel model({m_devices.Libraries.LowScalePlette(),
                            *m_dispatcher,
                            scheduler,
                            Prompt(),
                            m_devices.Sleeper},
                           scale.Port);
    model.Price = price;
    return RunModal<TFrmCalcWeight>(model, m_context, m_parent);
}

} // namespace devices
