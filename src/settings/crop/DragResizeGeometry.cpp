/*
 * Turns a press, a series of moves and a release into new rectangle bounds. Press decides whether
 * a handle or the body is held, Move applies the distance from the last point, and Release ends
 * the drag and restores the minimum size. Within a drag the size may cross zero; Normalise then
 * flips the rectangle and swaps the held handle, so the next Move works on the correct edge.
 */
#include "settings/crop/DragResizeGeometry.h"

namespace settings::crop {

namespace {

//! How each handle moves the edges: the share of dx in left and width, of dy in top and height.
struct THandleMove
{
    int Left, Top, Width, Height;
};
// An edge that moves changes position and size by opposite amounts, so the opposite edge stays
// put: top-left dragged by dx 10 gives Left + 10 and Width - 10. The rows follow the handle
// indices.
constexpr std::array<THandleMove, 8> kHandleMoves = {{
    {1, 1, -1, -1}, // top-left
    {0, 1, 0, -1},  // top
    {0, 1, 1, -1},  // top-right
    {0, 0, 1, 0},   // right
    {0, 0, 1, 1},   // bottom-right
    {0, 0, 0, 1},   // bottom
    {1, 0, -1, 1},  // bottom-left
    {1, 0, -1, 0},  // left
}};
// Indexed by the held handle: 0 (top-left) becomes 2 (top-right), while 1 and 5 sit in the middle
// and stay.
constexpr std::array<int, 8> kMirrorAcross = {2, 1, 0, 7, 6, 5, 4, 3};   // left and right swap
constexpr std::array<int, 8> kMirrorUpDown = {6, 5, 4, 3, 2, 1, 0, 7};   // top and bottom swap

} // namespace

void TDragResizeGeometry::SetBounds(const TCropRect &bounds)
{
    m_bounds = bounds;
    if (!m_dragging) {
        if (m_bounds.Width < 1)
            m_bounds.Width = 1;
        if (m_bounds.Height < 1)
            m_bounds.Height = 1;
    }
}

std::array<TCropPoint, 8> TDragResizeGeometry::HandlePositions() const
{
    const int l = m_bounds.Left;
    const int t = m_bounds.Top;
    const int r = l + m_bounds.Width;
    const int b = t + m_bounds.Height;
    const int h = kHalfHandle;
    // Centred on the edge: Left 100 and Width 200 give 100 + 100 - 14 = 186.
    const int midX = l + (r - l) / 2 - h;
    const int midY = t + (b - t) / 2 - h;
    return {{{l - h, t - h}, {midX, t - h}, {r - h, t - h}, {r - h, midY},
             {r - h, b - h}, {midX, b - h}, {l - h, b - h}, {l - h, midY}}};
}

int TDragResizeGeometry::HitHandle(TCropPoint point) const
{
    if (!m_selected)
        return -1;
    const auto handles = HandlePositions();
    for (int i = 0; i < 8; ++i) {
        const int x = handles[static_cast<std::size_t>(i)].X - 1;
        const int y = handles[static_cast<std::size_t>(i)].Y - 1;
        if (point.X >= x && point.X < x + kHitSide && point.Y >= y && point.Y < y + kHitSide)
            return i;
    }
    return -1;
}

bool TDragResizeGeometry::Press(TCropPoint point)
{
    // Set even when the press hits nothing; Move then changes nothing until Release clears it.
    m_dragging = true;
    m_active = HitHandle(point);
    m_movingBody = false;
    // Handles are tried first, so a point on both a handle and the body resizes.
    if (m_active < 0) {
        const TCropRect &b = m_bounds;
        m_movingBody = point.X >= b.Left && point.X < b.Left + b.Width && point.Y >= b.Top && point.Y < b.Top + b.Height;
    }
    m_last = point;
    m_selected = m_active >= 0 || m_movingBody;
    return m_selected;
}

void TDragResizeGeometry::Move(TCropPoint point)
{
    const int dx = point.X - m_last.X;
    const int dy = point.Y - m_last.Y;
    if (m_active >= 0) {
        const THandleMove &move = kHandleMoves[static_cast<std::size_t>(m_active)];
        TCropRect next = m_bounds;
        next.Left += move.Left * dx;
        next.Top += move.Top * dy;
        next.Width += move.Width * dx;
        next.Height += move.Height * dy;
        SetBounds(next);
        // Needs the negative size SetBounds lets through in a drag. Right handle, Left 50, Width
        // 10, dx -30: Width becomes -20, then Width 20, Left 30 and handle 7, with the old left
        // edge 50 now on the right.
        Normalise();
    } else if (m_movingBody) {
        TCropRect next = m_bounds;
        next.Left += dx;
        next.Top += dy;
        SetBounds(next);
    } else {
        return;
    }
    m_last = point;
}

void TDragResizeGeometry::Release()
{
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_active = -1;
    m_movingBody = false;
    // Runs after m_dragging is cleared, so a width or height left at 0 becomes 1.
    if (wasDragging)
        SetBounds(m_bounds);
}

void TDragResizeGeometry::Normalise()
{
    if (m_bounds.Width < 0) {
        m_bounds.Width = -m_bounds.Width;
        m_bounds.Left -= m_bounds.Width;
        if (m_selected && m_active >= 0)
            m_active = kMirrorAcross[static_cast<std::size_t>(m_active)];
    }
    if (m_bounds.Height < 0) {
        m_bounds.Height = -m_bounds.Height;
        m_bounds.Top -= m_bounds.Height;
        if (m_selected && m_active >= 0)
            m_active = kMirrorUpDown[static_cast<std::size_t>(m_active)];
    }
}

} // namespace settings::crop
