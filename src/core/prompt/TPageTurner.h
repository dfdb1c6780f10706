// Pages a touch grid by a fixed number of rows: touch screens turn pages with large buttons
// instead of scrolling. The grid is reached through IPagedGrid, so the arithmetic is the same
// for every view (ui::TableWidgetPages adapts a QTableWidget).
#pragma once

namespace core {

//! The grid a page turner moves.
class IPagedGrid
{
public:
    virtual ~IPagedGrid() = default;
    virtual int RowCount() const = 0;
    virtual void SetGridVisible(bool visible) = 0;
    virtual void SetTopRow(int row) = 0;
    virtual void SetCurrentRow(int row) = 0;
};

class TPageTurner
{
public:
    //! `grid` is not owned and must outlive the turner; rowsPerPage is at least 1. Shows the
    //! first page.
    TPageTurner(IPagedGrid &grid, int rowsPerPage)
        : m_grid(grid)
        , m_rowsPerPage(rowsPerPage > 0 ? rowsPerPage : 1)
    {
        FirstPage();
    }

    void FirstPage()
    {
        m_grid.SetGridVisible(true);
        m_page = 0;
        Position();
    }
    void NextPage()
    {
        m_grid.SetGridVisible(true);
        if (IsLastPage())
            return;
        ++m_page;
        Position();
    }
    void PriorPage()
    {
        m_grid.SetGridVisible(true);
        if (m_page == 0)
            return;
        --m_page;
        Position();
    }
    //! A page beyond the last hides the grid and changes nothing else.
    void GoToPage(int page)
    {
        if (page > LastPageIndex()) {
            m_grid.SetGridVisible(false);
            return;
        }
        m_grid.SetGridVisible(true);
        m_page = page < 0 ? 0 : page;
        Position();
    }
    bool IsLastPage() const { return LastPageIndex() == m_page; }
    int PageCount() const
    {
        const int rows = m_grid.RowCount();
        return rows / m_rowsPerPage + (rows % m_rowsPerPage > 0 ? 1 : 0);
    }
    int CurrentPage() const noexcept { return m_page; }
    int RowsPerPage() const noexcept { return m_rowsPerPage; }

private:
    //! Truncates towards zero, so an empty grid's last page is 0.
    int LastPageIndex() const { return (m_grid.RowCount() - 1) / m_rowsPerPage; }
    void Position()
    {
        const int top = m_page * m_rowsPerPage;
        m_grid.SetTopRow(top);
        m_grid.SetCurrentRow(top);
    }

    IPagedGrid &m_grid;
    int m_rowsPerPage;
    int m_page = 0;
};

} // namespace core
