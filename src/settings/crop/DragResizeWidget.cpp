/*
 * Draws the crop rectangle on a see-through layer and feeds mouse events to the geometry object,
 * which holds all the drag state. Each handler converts the pointer to a point inside the widget,
 * lets the geometry act on it and asks for a repaint. Moves without a drag only choose the cursor.
 */
#include "settings/crop/DragResizeWidget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace settings::crop {

namespace {

// Opposite corners share a diagonal cursor; -1, meaning no handle, falls to the default and gives
// the move cursor for the body.
Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

} // namespace

TDragResize::TDragResize(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DragResize"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is down and the cursor could not change
    // on hover.
    setMouseTracking(true);
    setGeometry(parent->rect());
    // The parent must not be null: its size is read here and its later resizes are watched through
    // the filter.
    parent->installEventFilter(this);
}

void TDragResize::SetBounds(const TCropRect &bounds)
{
    m_geometry.SetBounds(bounds);
    update();
}

void TDragResize::SetSelected(bool selected)
{
    m_geometry.SetSelected(selected);
    update();
}

bool TDragResize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TDragResize::paintEvent(QPaintEvent *)
{
    // Done before drawing, so the outline and handles are computed from a width and height that
    // are not negative.
    m_geometry.Normalise();
    if (!m_geometry.Selected())
        return;
    QPainter painter(this);
    const TCropRect &b = m_geometry.Bounds();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, 4, Qt::DotLine));
    painter.drawRect(b.Left, b.Top, b.Width, b.Height);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::red);
    constexpr int side = TDragResizeGeometry::kHandleSize;
    // A one-pixel pen makes drawRect cover one pixel more than the size given, so 27 draws a
    // square of 28.
    for (const TCropPoint &handle : m_geometry.HandlePositions())
        painter.drawRect(handle.X, handle.Y, side - 1, side - 1);
}

TCropPoint TDragResize::Confined(const QPoint &point) const
{
    // The inner max keeps the upper limit at 0 for an empty widget, as std::clamp needs limits in
    // order. A width of 652 allows 0 to 651.
    return {std::clamp(point.x(), 0, std::max(0, width() - 1)), std::clamp(point.y(), 0, std::max(0, height() - 1))};
}

void TDragResize::UpdateCursor(const QPoint &point)
{
    const int handle = m_geometry.HitHandle(Confined(point));
    const TCropRect &b = m_geometry.Bounds();
    const bool onBody = QRect(b.Left, b.Top, b.Width, b.Height).contains(point);
    if (handle >= 0 || onBody)
        setCursor(HandleCursor(handle));
    else
        unsetCursor();
}

void TDragResize::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The grab keeps moves and the release coming here when the pointer leaves the widget. A miss
    // takes no grab, but still needs the repaint because it unselects the rectangle.
    if (m_geometry.Press(Confined(event->position().toPoint())))
        grabMouse();
    update();
}

void TDragResize::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_geometry.Dragging()) {
        UpdateCursor(event->position().toPoint());
        return;
    }
    // The drag never leaves the picture: points outside it count as its edge.
    m_geometry.Move(Confined(event->position().toPoint()));
    update();
}

void TDragResize::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_geometry.Release();
    // A press that hit nothing took no grab, so there may be none to give back.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    update();
}

} // namespace settings::crop
