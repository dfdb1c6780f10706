/*
 * Draws the recognition results kept by the sale screen's model and passes clicks back to its
 * recognition object; the widgets hold no results of their own. The grid and the status shape read
 * the model each time they paint, so a repaint is enough to refresh them. The three picture panels
 * use labels instead and change only when Render is called.
 */
#include "sale/views/AiRecognitionViews.h"

#include "calc/TenantSwitch.h"
#include "config/TenantLists.h"
#include "core/Logging.h"
#include "params/session/SessionState.h"
#include "sale/SaleScreenModel.h"
#include "sale/recognition/SaleRecognition.h"
#include "ui/ItemPictures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace sale {

namespace {

// The model's texts are UTF-8 bytes; passing the size avoids relying on a terminating zero.
QString AiText(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

AiGridView::AiGridView(TSaleScreenModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("asgAiPosItem"));
}

// Without a style, or with a width that isn't positive, 80 is used. The result is therefore always
// above zero, which the division in mousePressEvent needs. CellHeight keeps the same rule with 75.
int AiGridView::CellWidth() const
{
    const model::TTouchFormStyle *style = m_model.Style();
    return style && style->PosItemWidth > 0 ? style->PosItemWidth : 80;
}

int AiGridView::CellHeight() const
{
    const model::TTouchFormStyle *style = m_model.Style();
    return style && style->PosItemHeigh > 0 ? style->PosItemHeigh : 75;
}

void AiGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    const TRecognitionView &view = m_model.Recognition().View();
    const TTileGrid &grid = view.AiGrid;
    const int w = CellWidth();
    const int h = CellHeight();
    // Stands in when the model has no style, so the text layout below always has one, with the
    // same cell size as the drawing.
    model::TTouchFormStyle fallback;
    fallback.PosItemWidth = w;
    fallback.PosItemHeigh = h;
    fallback.PositemSize = 9;
    const model::TTouchFormStyle &style = m_model.Style() ? *m_model.Style() : fallback;
    // The tenant list is consulted only when a session exists.
    const bool anyCard = params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
    const int columns = grid.Columns > 0 ? grid.Columns : 1;
    for (std::size_t index = 0; index < grid.Cells.size(); ++index) {
        // Cells are stored row by row: with 3 columns, index 7 falls in column 1 of row 2. Columns
        // is at least 1, so the division is valid.
        const int col = static_cast<int>(index) % columns;
        const int row = static_cast<int>(index) / columns;
        const QRect cell(col * w, row * h, w, h);
        const bool selected = view.AiSelected && view.AiSelectedCol == col && view.AiSelectedRow == row;
        // A missing picture comes out as a null pixmap, and the tile is then filled with a plain
        // colour.
        QPixmap picture = selected ? ui::ResourcePicture("Selected_PNG").value_or(QPixmap())
                                   : ui::GetDefaultItemBitmap(row, w, h, view.AiGridRows);
        if (!picture.isNull())
            painter.drawPixmap(cell.adjusted(2, 2, -2, -2), picture);
        else
            painter.fillRect(cell.adjusted(2, 2, -2, -2), selected ? QColor(0xE8, 0x5D, 0x2A) : QColor(0xFF, 0xFF, 0xFF));
        const TTileCell &c = grid.Cells[index];
        // A cell without an item keeps its tile background and gets no text.
        if (!c.Item)
            continue;
        const TTileText text = BuildTileText(c, style, anyCard, nullptr);
        QFont font = painter.font();
        // Qt accepts only point sizes above zero, hence the fallback to 9.
        font.setPointSize(style.PositemSize > 0 ? style.PositemSize : 9);
        font.setBold(true);
        painter.setFont(font);
        // white on the selected tile and on categories, black otherwise
        painter.setPen(selected || c.Kind != ETileKind::Item ? Qt::white : Qt::black);
        // drawText takes the baseline as its y, so the ascent is added to place the top of the
        // text where it is wanted.
        const int ascent = painter.fontMetrics().ascent();
        // a code is drawn three pixels further right than a price
        const int codeLeft = style.ShowStandardPrice ? 6 : 9;
        painter.drawText(cell.x() + codeLeft, cell.y() + 6 + ascent, AiText(text.PriceLine));
        int y = cell.y() + 6 + text.FirstLineTop + ascent;
        for (const std::string &line : text.NameLines) {
            painter.drawText(cell.x() + 9, y, AiText(line));
            y += text.LineStep;
        }
    }
}

void AiGridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // At a width of 80, a click at x 170 is column 2. The widget may be larger than its tiles, so
    // the column and row passed on may have no tile behind them.
    m_model.Recognition().AiGridClick(at.x() / CellWidth(), at.y() / CellHeight());
}

AiPicturePanels::AiPicturePanels(TSaleScreenModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        m_panels[k] = new QWidget(this);
        m_panels[k]->setObjectName(QString("pnlAiImage%1").arg(k + 1));
        m_panels[k]->setStyleSheet("background:#ffffff;");
        auto *column = new QVBoxLayout(m_panels[k]);
        m_pictures[k] = new QLabel(m_panels[k]);
        m_pictures[k]->setObjectName(QString("imgAi%1").arg(k + 1));
        m_pictures[k]->setAlignment(Qt::AlignCenter);
        m_memos[k] = new QLabel(m_panels[k]);
        m_memos[k]->setObjectName(QString("mmo%1").arg(k + 1));
        m_memos[k]->setWordWrap(true);
        column->addWidget(m_pictures[k], 1);
        column->addWidget(m_memos[k]);
        // The filter sits on the panel and on both labels, so a press anywhere in the panel is
        // caught. The casts give the list a single element type.
        for (QWidget *w : {m_panels[k], static_cast<QWidget *>(m_pictures[k]), static_cast<QWidget *>(m_memos[k])})
            w->installEventFilter(this);
        row->addWidget(m_panels[k]);
    }
}

void AiPicturePanels::Render()
{
    const TRecognitionView &view = m_model.Recognition().View();
    for (int k = 0; k < 3; ++k) {
        const TAiPicturePanel &panel = view.Panels[k];
        QPixmap picture;
        // An empty path just clears the picture; a path that fails to load is logged as well.
        if (!panel.Picture.empty() && !picture.load(AiText(panel.Picture))) {
            core::LogError("imgAi" + std::to_string(k + 1) + " ERROR: " + panel.Picture);
            picture = QPixmap();
        }
        // A null pixmap is passed on unscaled, as Qt warns when asked to scale one. The others fit
        // within 120 by 90 without distortion: 640 by 480 fills it, 400 by 400 becomes 90 by 90.
        m_pictures[k]->setPixmap(picture.isNull() ? picture : picture.scaled(120, 90, Qt::KeepAspectRatio));
        m_memos[k]->setText(AiText(panel.Memo).replace("\r\n", "\n"));
        m_panels[k]->setToolTip(AiText(panel.Hint));
    }
}

bool AiPicturePanels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (int k = 0; k < 3; ++k)
            if (watched == m_panels[k] || watched == m_pictures[k] || watched == m_memos[k]) {
                // Panels are numbered from 1 here, as in their object names. Returning true ends
                // the press, so the widget below doesn't handle it again.
                m_model.Recognition().PanelClick(k + 1);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

AiStatusShape::AiStatusShape(TSaleScreenModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("shpAiInfo"));
    setFixedSize(24, 24);
}

void AiStatusShape::paintEvent(QPaintEvent *)
{
    const TAiStatusShape &shape = m_model.Recognition().View().Shape;
    if (shape.Color == TAiStatusShape::EColor::None)
        return;
    const unsigned rgb = shape.Color == TAiStatusShape::EColor::Red ? TAiStatusShape::kRed : TAiStatusShape::kGreen;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is packed with red in the high byte: 0xFF8000 would split into 255, 128 and 0.
    painter.setBrush(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
    setToolTip(AiText(shape.Hint));
}

// The click is passed on whatever the colour, even while nothing is painted.
void AiStatusShape::mousePressEvent(QMouseEvent *)
{
    m_model.Recognition().ShowAiStatus();
}

} // namespace sale
