// The one way the sale screen, the checkout and the sale-side dialogs get a weight for a weighed
// line: the dialog of the configured scale model, shown modally, and the weight the cashier
// accepted with OK.
#pragma once

#include <optional>
#include <string>

namespace devices {

//! True for the models the serial weighing dialog drives (exact names, letter case included).
bool OpensSerialDialog(const std::string &calcType);

//! Shows the weighing dialogs modally (the Qt layer; tests script them).
class IWeighingDialogs
{
public:
    virtual ~IWeighingDialogs() = default;
    //! The serial weighing dialog; the accepted weight, nothing when cancelled or closed.
    virtual std::optional<double> ReadComScaleWeight(bool cancelNeedsDeleteRight, double price) = 0;
    //! The dialog of the default scale family.
    virtual std::optional<double> ReadLowScaleWeight(double price) = 0;
};

//! The dialog chosen by `calcType`; true with `weight` set when the cashier confirmed a weight,
//! false (and `weight` unchanged) otherwise.
bool ReadScaleWeight(IWeighingDialogs &dialogs,
                     const std::string &calcType,
                     double &weight,
                     bool cancelNeedsDeleteRight,
                     double price);

//! Makes `dialogs` the till's weighing dialogs (the shell, at start-up); null withdraws them.
//! Not owned.
void SetWeighingDialogs(IWeighingDialogs *dialogs);
//! The dialogs set; null when none are.
IWeighingDialogs *WeighingDialogs();
//! The till's weighing entry: the dialog of the scale model in the device settings (CalcType of
//! SCalc), shown by the dialogs set with SetWeighingDialogs. False (logged, `weight` unchanged)
//! while none are set.
bool ReadScaleWeight(double &weight, bool cancelNeedsDeleteRight, double price);

} // namespace devices
