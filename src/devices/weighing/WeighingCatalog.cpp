/*
 * Offers ready-made weighing dialogs by name, each filled with fixed sample readings. An entry
 * holds a function, not a widget: calling it makes a set of stand-alone devices, a model on top of
 * them and the view over both, and returns all of it as one widget. The model gets its values
 * before the view is built, because the view copies them in its constructor. Lifetimes hang on
 * declaration order throughout: devices outlive the model, and the model outlives the view.
 */
#include "devices/weighing/WeighingCatalog.h"

#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/TFrmCalcWeight.h"
#include "devices/weighing/TFrmComCalcWeight.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "ui/QtDispatcher.h"
#include "ui/QtPrompt.h"
#include "ui/QtScheduler.h"

#include <QDir>

#include <memory>

namespace devices {

namespace {

// Returns at once, so a pause asked for by a model does not hold up the building of a sample.
class NoPause final : public platform::ISleeper
{
public:
    void Sleep(std::chrono::milliseconds) override {}
};

class NoTone final : public platform::IBeeper
{
public:
    void Beep(int, std::chrono::milliseconds) override {}
};

//! What a sample model runs on.
struct SampleDevices
{
    // The dispatcher and the scheduler are given this object's address, so it stands first:
    // members are destroyed in reverse order, and both are gone before it. For the same reason
    // backends stands ahead of libraries, which is built with it.
    QObject owner;
    ui::QtDispatcher dispatcher{&owner};
    ui::QtScheduler scheduler{&owner};
    //! Never asked: the samples open no port and take no click.
    ui::QtPrompt prompt{ui::DialogContext{}};
    NoPause sleeper;
    NoTone beeper;
    TComm1Port comm1{platform::PortMap()};
    DeviceBackendRegistry backends;
    VendorLibraryRegistry libraries{QDir::tempPath().toStdString(), backends, nullptr};
};

template <class TModel>
struct SampleParts
{
    // Declared ahead of the model, so the model is destroyed first, while the devices it was built
    // with still exist.
    std::unique_ptr<SampleDevices> devices;
    std::unique_ptr<TModel> model;
};

//! The view with its model and devices. The parts are the first base, so they go after the view
//! (which still reads its model as it goes).
template <class TView, class TModel>
class Sample final : private SampleParts<TModel>, public TView
{
public:
    // Bases are built in the order they are listed: the parts are moved in first, so the model is
    // already there when the view's constructor takes a reference to it. The view gets no parent,
    // and the caller owns the result.
    Sample(SampleParts<TModel> parts, const ui::DialogContext &context)
        : SampleParts<TModel>(std::move(parts))
        , TView(*this->model, context)
    {}
};

std::unique_ptr<QWidget> SerialSample(const ui::DialogContext &context,
                                      const char *calcType,
                                      const std::function<void(TComCalcWeightModel &)> &reading)
{
    auto devices = std::make_unique<SampleDevices>();
    config::TSCalc scale;
    // Without the device connector the model opens nothing, so the sample needs no scale.
    scale.CalcType = calcType;
    auto model = std::make_unique<TComCalcWeightModel>(TComCalcWeightDevices{devices->comm1,
                                                                             devices->dispatcher,
                                                                             devices->scheduler,
                                                                             devices->prompt,
                                                                             devices->beeper,
                                                                             devices->sleeper},
                                                       scale,
                                                       TWeighingRules{});
    // The reading is filled in after Show, so nothing Show sets can replace the sample values. The
    // view comes last and copies the finished state in its first Refresh.
    model->Price = 12.8;
    model->Show();
    reading(*model);
    return std::make_unique<Sample<TFrmComCalcWeight, TComCalcWeightModel>>(
        SampleParts<TComCalcWeightModel>{std::move(devices), std::move(model)}, context);
}

std::vector<ui::CatalogEntry> MakeCatalog()
{
    std::vector<ui::CatalogEntry> entries;
    entries.push_back({"weigh-serial", [](const ui::DialogContext &context) {
                           return SerialSample(context, "TCS", [](TComCalcWeightModel &m) {
                               // The texts are written by hand and have to agree with the price of
                               // 12.8 set in SerialSample: 1.234 × 12.8 = 15.7952, which is 15.80
                               // in money.
                               m.WeightText = "1.234";
                               m.MoneyText = "15.80";
                               m.StableLamp = Lamp::On;
                               m.ZeroLamp = Lamp::Off;
                               m.NetLamp = Lamp::On;
                           });
                       }});
    entries.push_back({"weigh-serial-overload", [](const ui::DialogContext &context) {
                           return SerialSample(context, "ACS_PC", [](TComCalcWeightModel &m) {
                               // A word stands where the weight would be, and no money text is
                               // given to go with it.
                               m.WeightText = "超重";
                               m.StableLamp = Lamp::On;
                               m.NetLamp = Lamp::Black;
                               m.ZeroLamp = Lamp::Black;
                           });
                       }});
    entries.push_back(
        {"weigh-scale-library", [](const ui::DialogContext &context) -> std::unique_ptr<QWidget> {
             auto devices = std::make_unique<SampleDevices>();
             auto model = std::make_unique<TCalcWeightModel>(
                 TCalcWeightDevices{devices->libraries.LowScalePlette(),
                                    devices->dispatcher,
                                    devices->scheduler,
                                    devices->prompt,
                                    devices->sleeper},
                 "COM1");
             // Price and display text are both in place before UpdateMoney is called; 1.500 at
             // 12.8 comes to 19.20.
             model->Price = 12.8;
             model->DisplayText = "  1.500";
             model->UpdateMoney();
             model->KgShown = true;
             model->ReadingShown = true;
             model->TareOn = true;
             model->StatusText = "稳定";
             return std::make_unique<Sample<TFrmCalcWeight, TCalcWeightModel>>(
                 SampleParts<TCalcWeightModel>{std::move(devices), std::move(model)}, context);
         }});
    return entries;
}

} // namespace

const std::vector<ui::CatalogEntry> &WeighingCatalog()
{
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid and later calls get the same list.
    static const std::vector<ui::CatalogEntry> catalog = MakeCatalog();
    return catalog;
}

} // namespace devices
