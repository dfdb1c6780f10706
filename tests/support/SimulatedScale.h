// A scale for the sale screen's tests: fixed settings, a reading set by hand, and counts of
// what the screen asked of it.
#pragma once

#include "platform/scale/IScale.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class SimulatedScale final : public platform::scale::IScale
{
public:
    bool IsEnabled = false;
    bool IsDirectShow = false;
    bool Continuation = false;
    double Weight = 0;
    double UnitPrice = 0;
    bool Changed = true;
    int Reads = 0;
    double Continuous = 0;
    //! The panel's stable indicator.
    bool Stable = false;
    int Enters = 0;
    int Leaves = 0;
    int Zeros = 0;
    int Tares = 0;
    std::vector<std::string> Shown;
    platform::scale::IScaleHost *Host = nullptr;

    bool Enabled() const override { return IsEnabled; }
    bool DirectShow() const override { return IsDirectShow; }
    bool ContinuationWay() const override { return Continuation; }
    void SetContinuationWay(bool on) override { Continuation = on; }
    //! The weight; a reading of the same weight again leaves the changed flag clear.
    double ReadWeightNow() override
    {
        ++Reads;
        if (Reads > 1 && Weight == m_last)
            Changed = false;
        else if (Reads > 1)
            Changed = true;
        m_last = Weight;
        return Weight;
    }
    void SetUnitPrice(double price) override { UnitPrice = price; }
    bool WeightChanged() const override { return Changed; }
    void SetWeightChanged(bool changed) override { Changed = changed; }
    void SetHost(platform::scale::IScaleHost *host) override { Host = host; }
    void Enter() override { ++Enters; }
    void Leave() override { ++Leaves; }
    void ShowWeight(const std::string &text) override { Shown.push_back(text); }
    double ContinuousWeight() const override { return Continuous; }
    void SetContinuousWeight(double weight) override { Continuous = weight; }
    void Zero() override { ++Zeros; }
    void Tare() override { ++Tares; }
    platform::scale::TWeighPanel Panel() const override
    {
        platform::scale::TWeighPanel panel;
        panel.Weight = Weight;
        panel.UnitPrice = UnitPrice;
        panel.Stable = Stable;
        panel.CalcVisible = IsEnabled && IsDirectShow;
        return panel;
    }
    void SetPanelListener(std::function<void()> listener) override { m_listener = std::move(listener); }
    //! Tells the panel's listener that Panel() changed.
    void NotifyPanel()
    {
        if (m_listener)
            m_listener();
    }

private:
    double m_last = -10;
    std::function<void()> m_listener;
};

} // namespace testsupport
