/*
 * Paints the latest scale reading into a two-row grid and three round lamps. The constructor
 * creates the cells and lamps once, and Render afterwards changes just their text, font, colours
 * and visibility. Column widths are worked out in one place, ApplyColumns, which runs after a
 * render, a change of the saved layout and a resize.
 */
#include "sale/views/WeighPanelView.h"

#include "sale/WeighPanelCells.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace sale {

namespace {

// Splits a 0xRRGGBB number into its parts: 0xFF8000 gives red 255, green 128, blue 0.
QColor WeighQColor(std::uint32_t rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

} // namespace

WeighPanelView::WeighPanelView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlCalc"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(2, 3, this);
    m_grid->setObjectName(QStringLiteral("asgCalc"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setRowHeight(1, 36);
    for (int c = 0; c < 3; ++c) {
        auto *header = new QTableWidgetItem(QString::fromUtf8(kWeighHeaders[c]));
        header->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(0, c, header);
        // Row 1 gets its items here because Render fetches them with item(1, c) and uses them
        // without a null check.
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(1, c, value);
    }
    root->addWidget(m_grid, 1);

    m_smart = new QWidget(this);
    m_smart->setObjectName(QStringLiteral("pnlSmart"));
    auto *lamps = new QVBoxLayout(m_smart);
    const char *names[] = {"sharpStable", "sharpZero", "sharpNet"};
    const char *captions[] = {"稳定", "零位", "净重"};
    // Names, captions and the lit flags in Render are matched by index, so a new lamp needs an
    // entry in each list as well as a larger m_shapes.
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        auto *row = new QHBoxLayout;
        auto *shape = new QFrame(m_smart);
        shape->setObjectName(QString::fromUtf8(names[i]));
        shape->setFixedSize(14, 14);
        m_shapes[i] = shape;
        row->addWidget(shape);
        row->addWidget(new QLabel(QString::fromUtf8(captions[i]), m_smart));
        lamps->addLayout(row);
    }
    root->addWidget(m_smart);
    // A default reading gives the cells and lamps their first look before the scale reports.
    Render({});
}

void WeighPanelView::Render(const platform::scale::TWeighPanel &panel)
{
    for (int c = 0; c < 3; ++c) {
        const TWeighCell cell = WeighValueCell(c, panel);
        QTableWidgetItem *item = m_grid->item(1, c);
        item->setText(QString::fromStdString(cell.Text));
        // Starts from the grid's own font, so a cell differs from it in size alone.
        QFont font = m_grid->font();
        font.setPointSize(cell.FontSize);
        item->setFont(font);
        item->setForeground(WeighQColor(cell.Colour));
    }
    const bool lit[] = {panel.Stable, panel.Zero, panel.Net};
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        // Outline and fill always end in the same colour. A lamp's style is set only when its
        // colour changes: setting it again polishes the lamp again, on every painting.
        const QString colour = WeighQColor(IndicatorColour(lit[i])).name();
        const QString sheet =
            QStringLiteral("QFrame{background:%1;border:1px solid %1;border-radius:7px;}").arg(colour);
        if (m_shapes[i]->styleSheet() != sheet)
            m_shapes[i]->setStyleSheet(sheet);
    }
    m_smart->setVisible(panel.SmartVisible);
    ApplyColumns();
}

void WeighPanelView::SetSavedColumns(std::shared_ptr<const model::TGridCustomSetting> saved)
{
    m_savedColumns = std::move(saved);
    ApplyColumns();
}

void WeighPanelView::ApplyColumns()
{
    // The inner call turns the viewport width into default widths; the outer one applies the saved
    // columns to them, with a null pointer when none are saved.
    const std::array<int, 3> widths =
        WeighGridColumns(WeighGridColumns(m_grid->viewport()->width()), m_savedColumns.get());
    for (int c = 0; c < 3; ++c) {
        const int width = widths[static_cast<std::size_t>(c)];
        // A width of 0 means a hidden column. The flag is set on each pass, so a column comes back
        // once its width is positive again.
        m_grid->setColumnHidden(c, width == 0);
        if (width > 0)
            m_grid->setColumnWidth(c, width);
    }
}

void WeighPanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ApplyColumns();
}

} // namespace sale
