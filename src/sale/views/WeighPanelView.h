// The weighing panel of the sale screen (pnlCalc): the grid asgCalc with the headers and one row
// of weight, unit price and total, and the indicator panel (pnlSmart) with the three shapes
// "稳定", "零位" and "净重". It paints what the scale's Panel() says.
#pragma once

#include "platform/scale/IScale.h"

#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QTableWidget;

namespace model {
class TGridCustomSetting;
}

namespace sale {

class WeighPanelView : public QWidget
{
public:
    explicit WeighPanelView(QWidget *parent = nullptr);

    void Render(const platform::scale::TWeighPanel &panel);
    //! The layout's saved columns (null: none saved, the default widths apply).
    void SetSavedColumns(std::shared_ptr<const model::TGridCustomSetting> saved);

    QTableWidget *Grid() const { return m_grid; }
    QWidget *SmartPanel() const { return m_smart; }
    //! The stable, zero and net shapes.
    QFrame *Shape(int index) const { return m_shapes.at(static_cast<std::size_t>(index)); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyColumns();

    QTableWidget *m_grid = nullptr;
    QWidget *m_smart = nullptr;
    std::array<QFrame *, 3> m_shapes{};
    std::shared_ptr<const model::TGridCustomSetting> m_savedColumns;
};

} // namespace sale
