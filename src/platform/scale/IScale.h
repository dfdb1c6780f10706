// The electronic scale as the screens see it, and what a scale asks back of the screen that shows
// its weight. The devices implement the scale; the sale screen implements the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::scale {

//! What the weighing panel shows: one row of weight, unit price and total, and three indicators.
struct TWeighPanel
{
    //! The weight cell's number (kilograms) when WeightWord is empty.
    double Weight = 0;
    //! A word in the weight cell in place of a number ("超重", "负载", "超低").
    std::string WeightWord;
    double UnitPrice = 0;
    double Total = 0;
    bool Stable = false;
    bool Zero = false;
    bool Net = false;
    //! The weighing panel (pnlCalc) and the indicator panel (pnlSmart) are shown.
    bool CalcVisible = false;
    bool SmartVisible = false;

    bool operator==(const TWeighPanel &) const = default;
};

//! One weight for product recognition: grams, 1 when stable, epoch milliseconds.
struct TRecognitionWeight
{
    float Grams = 0;
    std::int32_t Stable = 0;
    std::int64_t UnixMillis = 0;

    bool operator==(const TRecognitionWeight &) const = default;
};

//! What a scale asks of the screen that shows its weight.
class IScaleHost
{
public:
    virtual ~IScaleHost() = default;
    //! The tip line (HTML allowed); an empty text clears it.
    virtual void ShowTip(const std::string &text) = 0;
    virtual void FocusInput() = 0;
    //! The item text of the selected order line; empty when none is selected.
    virtual std::string SelectedLineItemText() = 0;
    //! The current order's number; empty without an order.
    virtual std::string CurrentOrderNo() = 0;
    virtual bool CheckoutRunning() = 0;
    //! A changed weight for the customer's second screen.
    virtual void ShowWeightOnCustomerScreen(double weight) = 0;
    //! Every shown weight, for the weight-triggered recognition.
    virtual void RecognizeOnWeight(double weight) = 0;
    //! The platter is empty: the recognition result offered for the last weighing goes.
    virtual void ClearRecognitionOnEmptyPlatter() = 0;
    //! The recognition engine takes a weight feed now.
    virtual bool IsRecognitionWeightFeedActive() = 0;
    virtual void FeedRecognitionWeight(const TRecognitionWeight &weight) = 0;
};

//! The electronic scale of the sale screen.
class IScale
{
public:
    virtual ~IScale() = default;
    virtual bool Enabled() const = 0;
    //! The weight is shown on the screen and read at entry (no weighing dialog).
    virtual bool DirectShow() const = 0;
    //! Continuous weighing: each reading adds to the running weight.
    virtual bool ContinuationWay() const = 0;
    virtual void SetContinuationWay(bool on) = 0;
    //! The weight for a weighed entry, kilograms: waits a short while for a stable reading and
    //! answers 0 when none comes.
    virtual double ReadWeightNow() = 0;
    //! The unit price of the weighing panel (and of the scale's display, where it has one).
    virtual void SetUnitPrice(double price) = 0;
    //! Set by a reading whose weight differs from the last one.
    virtual bool WeightChanged() const = 0;
    virtual void SetWeightChanged(bool changed) = 0;

    //! The screen that shows the weight; null detaches it.
    virtual void SetHost(IScaleHost *host) = 0;
    //! The sale screen is entered: the scale is set up and starts reading.
    virtual void Enter() = 0;
    //! The sale screen is left: polls stop, the port stays open.
    virtual void Leave() = 0;
    //! A reading's weight text for the panel.
    virtual void ShowWeight(const std::string &text) = 0;
    //! The weight already taken into lines in continuous weighing.
    virtual double ContinuousWeight() const = 0;
    virtual void SetContinuousWeight(double weight) = 0;
    //! "归零" and "去皮".
    virtual void Zero() = 0;
    virtual void Tare() = 0;
    virtual TWeighPanel Panel() const = 0;
    //! Called after every change of Panel().
    virtual void SetPanelListener(std::function<void()> listener) = 0;
    //! The last Enter found the scale refusing its connection in a way that ends the sale
    //! screen's enter step (the rest of it is skipped for this visit).
    virtual bool EnterStepEnded() const { return false; }
};

} // namespace platform::scale
