// The crop rectangle on its parent: a transparent layer over the whole parent that draws the
// dotted red outline and the eight red grab handles of the geometry, and turns the left
// button's press, move and release into the geometry's. While a drag lasts the pointer stays
// within the parent.
#pragma once

#include "settings/crop/DragResizeGeometry.h"

#include <QWidget>

namespace settings::crop {

class TDragResize final : public QWidget
{
public:
    //! Covers `parent` and follows its size.
    explicit TDragResize(QWidget *parent);

    TDragResizeGeometry &Geometry() { return m_geometry; }
    const TDragResizeGeometry &Geometry() const { return m_geometry; }
    void SetBounds(const TCropRect &bounds);
    void SetSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! The pointer's point, kept within the parent's area.
    TCropPoint Confined(const QPoint &point) const;
    void UpdateCursor(const QPoint &point);

    TDragResizeGeometry m_geometry;
};

} // namespace settings::crop
