/*
 * Lets the user pick one member from a list in a modal window and returns that record, or null.
 * Choose builds a model over the list, runs the dialog on it and reads the model's outcome once
 * exec has returned. The dialog passes the grid's key presses and double clicks to Press, then
 * selects the model's current row and closes if an outcome is set. The result points into the
 * caller's list, so it is valid only as long as the list keeps that member.
 */
#include "cards/dialogs/CustomerChoiceModel.h"

#include "params/members/CardLookups.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

std::string LevelNameOf(const model::TCustomerDTO &member)
{
    try {
        // The lookup takes the level as text; a level it does not find gives an empty name, so one
        // unknown level costs a cell and not the dialog.
        const auto level = params::FindCustomerLevel(std::to_string(member.Level));
        return level ? level->CustomerLevelName : std::string();
    } catch (const std::exception &) {
        // a level list that cannot be read leaves the column empty
        return {};
    }
}

class TFrmTouchSelectCustomer final : public QDialog
{
public:
    explicit TFrmTouchSelectCustomer(CustomerChoiceModel &model)
        : QDialog(nullptr)
        , m_model(model)
        , m_grid(new QTableWidget(this))
    {
        setObjectName("FrmTouchSelectCustomer");
        setWindowTitle(QString::fromStdString("会员卡客户选择"));
        resize(640, 420);
        m_grid->setColumnCount(5);
        QStringList titles;
        for (const std::string &t : CustomerChoiceModel::Titles())
            titles << QString::fromStdString(t);
        m_grid->setHorizontalHeaderLabels(titles);
        m_grid->setRowCount(static_cast<int>(model.Rows().size()));
        // The model builds its rows once in its constructor, so filling the grid once is enough.
        // The table takes ownership of the items.
        for (int r = 0; r < static_cast<int>(model.Rows().size()); ++r)
            for (int c = 0; c < 5; ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(model.Rows()[r].Cells[c])));
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->verticalHeader()->hide();
        m_grid->installEventFilter(this);
        // The row has to become current before Enter is sent, because Press takes whichever row is
        // current.
        connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
            m_model.SetCurrent(row);
            Forward(CustomerChoiceModel::Key::Enter);
        });
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_grid);
        m_grid->selectRow(m_model.Current());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true stops the table from acting on the same key, which would move its
        // selection a second time. Keys not listed go on to the table.
        if (watched == m_grid && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Up: Forward(CustomerChoiceModel::Key::Up); return true;
            case Qt::Key_Down: Forward(CustomerChoiceModel::Key::Down); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: Forward(CustomerChoiceModel::Key::Enter); return true;
            case Qt::Key_F2: Forward(CustomerChoiceModel::Key::F2); return true;
            case Qt::Key_F12: Forward(CustomerChoiceModel::Key::F12); return true;
            case Qt::Key_Escape: Forward(CustomerChoiceModel::Key::Esc); return true;
            default: break;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    void Forward(CustomerChoiceModel::Key key)
    {
        // The model decides first; the selection and the closing follow from its state.
        m_model.Press(key);
        m_grid->selectRow(m_model.Current());
        if (m_model.State() == CustomerChoiceModel::Outcome::Ok)
            accept();
        else if (m_model.State() == CustomerChoiceModel::Outcome::Cancelled)
            reject();
    }

    CustomerChoiceModel &m_model;
    QTableWidget *m_grid;
};

} // namespace

CustomerChoiceModel::CustomerChoiceModel(const std::vector<std::unique_ptr<model::TCustomerDTO>> &members)
{
    // The counter rises only for members that are present, so numbers stay consecutive: a list of
    // A, null, B gives rows 1 and 2.
    int number = 0;
    for (const auto &member : members) {
        if (!member)
            continue;
        Row row;
        row.Member = member.get();
        // The order of the cells must match Titles, since both are placed by column index.
        row.Cells = {std::to_string(++number), member->Name, member->Phone, member->Sex, LevelNameOf(*member)};
        m_rows.push_back(std::move(row));
    }
}

const std::array<std::string, 5> &CustomerChoiceModel::Titles()
{
    static const std::array<std::string, 5> titles = {"", "会员姓名", "联系电话", "性别", "会员等级"};
    return titles;
}

void CustomerChoiceModel::SetCurrent(int row)
{
    // An index out of range is ignored, so Up on the first row (-1) and Down on the last one leave
    // the current row alone.
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_current = row;
}

void CustomerChoiceModel::Press(Key key)
{
    // The first decision stands: once a member is taken or the choice cancelled, later keys change
    // nothing.
    if (m_outcome != Outcome::Open)
        return;
    switch (key) {
    case Key::Up:
        SetCurrent(m_current - 1);
        break;
    case Key::Down:
        SetCurrent(m_current + 1);
        break;
    case Key::Enter:
    case Key::F2:
        // With no rows, 0 < 0 fails and Enter leaves the choice open instead of reading past the
        // end.
        if (m_current < static_cast<int>(m_rows.size())) {
            m_result = m_rows[m_current].Member;
            m_outcome = Outcome::Ok;
        }
        break;
    case Key::F12:
    case Key::Esc:
        m_outcome = Outcome::Cancelled;
        break;
    }
}

const model::TCustomerDTO *TQtCustomerChooser::Choose(const std::vector<std::unique_ptr<model::TCustomerDTO>> &members)
{
    CustomerChoiceModel model(members);
    TFrmTouchSelectCustomer dialog(model);
    dialog.exec();
    // A window closed without a decision leaves the state Open and gives null, just as a cancel
    // does.
    return model.State() == CustomerChoiceModel::Outcome::Ok ? model.Result() : nullptr;
}

} // namespace cards
