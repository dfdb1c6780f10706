// The crop rectangle's geometry without widgets: its bounds in the parent's coordinates, the
// eight grab handles around it, and what a left-button press, move and release do. Every point
// is in the parent's coordinates (the widget converts presses on the body before they arrive,
// so a press near a handle starts a resize only within that handle's square).
#pragma once

#include <array>

namespace settings::crop {

struct TCropRect
{
    int Left = 0;
    int Top = 0;
    int Width = 100;
    int Height = 100;
    bool operator==(const TCropRect &) const = default;
};

struct TCropPoint
{
    int X = 0;
    int Y = 0;
};

class TDragResizeGeometry
{
public:
    //! A handle is a square of this side; its position is its top-left corner.
    static constexpr int kHandleSize = 28;
    static constexpr int kHalfHandle = kHandleSize / 2;
    //! A press hits a handle within this square around it (one pixel more on each side).
    static constexpr int kHitSide = 2 * kHandleSize + 2;

    const TCropRect &Bounds() const { return m_bounds; }
    //! Outside a drag a width or height below 1 becomes 1; during one they may go negative
    //! until the next Normalise.
    void SetBounds(const TCropRect &bounds);

    bool Selected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    //! −1 or the handle being dragged: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
    //! 5 bottom, 6 bottom-left, 7 left.
    int ActiveHandle() const { return m_active; }
    bool Dragging() const { return m_dragging; }
    bool MovingBody() const { return m_movingBody; }

    //! The top-left corners of the eight handles.
    std::array<TCropPoint, 8> HandlePositions() const;
    //! The first handle (in index order) whose hit square holds the point; −1 when none or the
    //! rectangle is not selected (its handles are hidden then).
    int HitHandle(TCropPoint point) const;

    //! A left press: a handle drag or a body move starts, and the rectangle becomes selected;
    //! false when the press hit neither (the rectangle is then unselected).
    bool Press(TCropPoint point);
    void Move(TCropPoint point);
    void Release();
    //! A negative width or height turns around, and the active handle with it (so the drag goes
    //! on with the handle on the other side); done after every change, as the repaint does.
    void Normalise();

private:
    TCropRect m_bounds;
    bool m_selected = false;
    int m_active = -1;
    bool m_dragging = false;
    bool m_movingBody = false;
    TCropPoint m_last;
};

} // namespace settings::crop
