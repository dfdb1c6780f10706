// The touch dialogs of the client account, bearer coupon, client order and price history
// choices, and the POS machine registration: thin views over their models.
#include "sale/dialogs/BearerCouponModel.h"
#include "sale/dialogs/ClientOrderModel.h"
#include "sale/dialogs/HeldOrdersModel.h"
#include "core/prompt/IPrompt.h"
#include "sale/dialogs/PosClientChoiceModel.h"
#include "sale/dialogs/PosMachineRegistrationModel.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/SaleChoiceViews.h"
#include "sale/views/SelectionChooserViews.h"

#include "params/items/ItemLookup.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "services/retail/BizJsonRpcService.h"
#include "ui/LayoutHelpers.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace sale {

namespace {

// Model texts are UTF-8 in std::string. fromStdString reads them as such, and toStdString in the
// slots below takes the same way back.
QString SaleChoiceText(const std::string &text)
{
    return QString::fromStdString(text);
}

QTableWidget *SaleChoiceGrid(QWidget *parent, const char *name, const QStringList &headers, int rowHeight)
{
    // Starts with one blank row, the same minimum FillSaleChoiceGrid keeps. Single selection of
    // whole rows without edit triggers makes it a pick list; the coupon dialog sets its own edit
    // triggers at each refill.
    auto *grid = new QTableWidget(1, headers.size(), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void FillSaleChoiceGrid(QTableWidget &grid, const std::vector<std::vector<std::string>> &rows)
{
    // setRowCount keeps the cells of the rows that remain, so the old texts have to go first.
    // Going from 3 rows to none leaves max(1, 0) = 1 row, which would otherwise still show the
    // first old entry. That blank row holds no items: item(0, c) is null there, so callers that
    // format cells loop over their data rows, not over the grid's rows.
    grid.clearContents();
    grid.setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(SaleChoiceText(rows[r][c])));
}

QPushButton *SaleChoiceButton(QWidget *parent, const char *name, const char *caption)
{
    // The caption is read as UTF-8 because it can hold Chinese text, the object name as Latin-1
    // because the names are plain ASCII.
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

//! The search box ("输入完毕后请按回车") with its button, as the first row of `layout`.
QLineEdit *SaleChoiceSearchRow(QWidget *parent, QBoxLayout *layout, const char *buttonName, const char *caption,
                               QPushButton **button)
{
    // The line edit comes back as the result and the button through `button`, which is written
    // without a check and so needs a real address. Both come unconnected: the calling dialog
    // decides what typing and pressing do.
    auto *row = new QHBoxLayout;
    auto *search = new QLineEdit(parent);
    search->setObjectName(QStringLiteral("edtSearch"));
    search->setPlaceholderText(QStringLiteral("输入完毕后请按回车"));
    *button = SaleChoiceButton(parent, buttonName, caption);
    row->addWidget(search);
    row->addWidget(*button);
    layout->addLayout(row);
    return search;
}

//! The OK and cancel buttons as the last row of `layout`.
void SaleChoiceButtonRow(QWidget *parent, QBoxLayout *layout, const char *okCaption, const char *cancelCaption,
                         QPushButton **ok, QPushButton **cancel)
{
    // `ok` and `cancel` are both written without a check, so neither may be null. The buttons do
    // nothing until the caller connects them.
    auto *row = new QHBoxLayout;
    *ok = SaleChoiceButton(parent, "btnOk", okCaption);
    *cancel = SaleChoiceButton(parent, "btnCancel", cancelCaption);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    layout->addLayout(row);
}

//! Calls `tap` when the watched box is released under the finger.
class SaleChoiceTapFilter final : public QObject
{
public:
    // The filter is a child of `parent`, which deletes it. It watches nothing until the caller
    // passes it to installEventFilter.
    SaleChoiceTapFilter(QObject *parent, std::function<void()> tap) : QObject(parent), m_tap(std::move(tap)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true keeps the release from the box itself. The press before it is passed on,
        // so the box still takes focus and places its cursor.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_tap();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_tap;
};

// Coupon picker with a count per coupon. `shortcuts` decides how a count is entered: with it, the
// count cell is edited in the grid and cellChanged sends the number to the model; without it, a
// tap on the cell calls TapCount and the grid is refilled. The chosen array waits in m_chosen
// until the caller takes it after exec().
class BearerCouponDialog final : public QDialog
{
public:
    BearerCouponDialog(TBearerCouponModel &model, bool shortcuts, QWidget *parent)
        : QDialog(parent)
        , m_model(model)
        , m_shortcuts(shortcuts)
    {
        setObjectName(QStringLiteral("TFrmTouchSelectCoupon"));
        setWindowTitle(QString::fromUtf8(TBearerCouponModel::kCaption));
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        resize(560, 420);
        auto *layout = new QVBoxLayout(this);
        QPushButton *query = nullptr;
        m_search = SaleChoiceSearchRow(this, layout, "btnQuery", "...", &query);
        m_grid = SaleChoiceGrid(this, "asgCoupon",
                                {QString(), QStringLiteral("消费券名称"), QStringLiteral("消费券面值"), QStringLiteral("张数")},
                                40);
        layout->addWidget(m_grid);
        QPushButton *ok = nullptr;
        QPushButton *cancel = nullptr;
        SaleChoiceButtonRow(this, layout, "确定(F2)", "取消(F12)", &ok, &cancel);
        // Filters while the user types. It also runs after the query button's setText, provided
        // the new text differs from what the box held.
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_model.SetSearchText(text.toStdString());
            Refill();
        });
        connect(query, &QPushButton::clicked, this, [this] {
            m_model.Query();
            m_search->setText(SaleChoiceText(m_model.SearchText()));
        });
        connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
            if (column == 3 && !m_shortcuts) {
                m_model.TapCount(row);
                Refill();
            }
        });
        // setItem, setTextAlignment and setFlags can all fire cellChanged, so m_filling keeps a
        // refill from sending its own counts back to the model. toInt gives 0 for text that is no
        // number: "3" sends 3, "abc" sends 0.
        connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
            if (column == 3 && !m_filling)
                m_model.SetCount(row, m_grid->item(row, column)->text().toInt());
        });
        connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
        connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
        // Escape is bound here as well because QDialog's own handling calls reject() directly and
        // would pass by Cancel, which first clears the stay-on-top flag.
        new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { PressOk(); });
        new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { Cancel(); });
        new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { Cancel(); });
        Refill();
        m_search->setFocus();
    }

    // Hands over ownership, so a second call gives null. It is also null unless OK succeeded,
    // since PressOk alone fills it.
    std::unique_ptr<model::TTicketParamArray> TakeChosen() { return std::move(m_chosen); }

private:
    void Refill()
    {
        m_filling = true;
        std::vector<std::vector<std::string>> rows;
        // The first column is a running number over the rows listed now, so it starts at 1 again
        // whenever the search changes the list.
        int n = 0;
        for (const TBearerCouponRow &r : m_model.Rows())
            rows.push_back({std::to_string(++n), r.Name, r.Value, std::to_string(r.Count)});
        FillSaleChoiceGrid(*m_grid, rows);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c : {2, 3})
                m_grid->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (m_shortcuts)
            for (int r = 0; r < static_cast<int>(rows.size()); ++r)
                m_grid->item(r, 3)->setFlags(m_grid->item(r, 3)->flags() | Qt::ItemIsEditable);
        m_grid->setEditTriggers(m_shortcuts ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        m_filling = false;
    }
    void PressOk()
    {
        // An empty result from the model keeps the dialog open. The chosen array is stored before
        // accept(), because the caller reads it as soon as exec() returns.
        if (auto chosen = m_model.Ok()) {
            m_chosen = std::move(*chosen);
            accept();
        }
    }
    void Cancel()
    {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        reject();
    }

    TBearerCouponModel &m_model;
    bool m_shortcuts;
    bool m_filling = false;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_grid = nullptr;
    std::unique_ptr<model::TTicketParamArray> m_chosen;
};

//! The right-hand pane of an order list: the header fields and the line grid.
struct OrderDetailPane
{
    // Null until Build has run. Show uses the fields and the grid unchecked, so Build must come
    // first; the widgets belong to the `parent` given there.
    QLineEdit *Fields[6] = {};
    QTableWidget *Lines = nullptr;

    void Build(QWidget *parent, QVBoxLayout &right)
    {
        auto *form = new QFormLayout;
        // The names, the labels and the values in Show share one index order: index 3 is
        // edtOrderPaymentMoney, labelled 实际应收 and filled from PaymentMoney. A field moved in one
        // array has to move in all three, and a new one also changes the 6 in Fields and in both
        // loops.
        const char *names[] = {"edtOrderNo", "edtOrderTotalMoney", "edtOrderDiscountMoney", "edtOrderPaymentMoney",
                               "edtOrderOperator", "dedtOrderOperateTime"};
        const char *labels[] = {"单 据 号", "帐单合计", "订单折扣", "实际应收", "操 作 员", "操作时间"};
        for (int i = 0; i < 6; ++i) {
            Fields[i] = new QLineEdit(parent);
            Fields[i]->setObjectName(QString::fromLatin1(names[i]));
            Fields[i]->setReadOnly(true);
            form->addRow(QString::fromUtf8(labels[i]), Fields[i]);
        }
        right.addLayout(form);
        Lines = SaleChoiceGrid(parent, "asgOrderDetail",
                               {QString(), QStringLiteral("项目"), QStringLiteral("数量"), QStringLiteral("单价"),
                                QStringLiteral("金额"), QStringLiteral("折扣"), QStringLiteral("实际应收"),
                                QStringLiteral("备注")},
                               35);
        right.addWidget(Lines);
    }
    void Show(const TClientOrderHeader &h, const std::vector<std::vector<std::string>> &lines)
    {
        const std::string values[] = {h.OrderNo, h.TotalMoney, h.DiscountMoney, h.PaymentMoney, h.Operator, h.OperateTime};
        for (int i = 0; i < 6; ++i)
            Fields[i]->setText(SaleChoiceText(values[i]));
        FillSaleChoiceGrid(*Lines, lines);
        // Fitting comes after the fill so that the texts of the order now shown count, not those
        // of the one before.
        ui::FitGridToContents(*Lines, 1);
    }
};

// Client order picker. The list's current row is sent to the model's Select, and the pane on the
// right shows the header and lines the model then gives. The selection is held by the model, so OK
// and void pass no row number.
class ClientOrderDialog final : public QDialog
{
public:
    ClientOrderDialog(TClientOrderModel &model, QWidget *parent) : QDialog(parent), m_model(model)
    {
        setObjectName(QStringLiteral("TFrmTouchClientOrder"));
        setWindowTitle(QString::fromUtf8(TClientOrderModel::kCaption));
        resize(800, 500);
        auto *layout = new QHBoxLayout(this);
        auto *left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("客户订单列表"), this));
        m_list = SaleChoiceGrid(this, "asgUnpaidOrder", {QString(), QStringLiteral("单据号"), QStringLiteral("订单日期")}, 35);
        left->addWidget(m_list);
        layout->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        m_detail.Build(this, *right);
        auto *buttons = new QHBoxLayout;
        auto *voidButton = SaleChoiceButton(this, "btnVoidOrder", "取消订单");
        auto *ok = SaleChoiceButton(this, "btnOk", "确定");
        auto *cancel = SaleChoiceButton(this, "btnCancel", "取消");
        buttons->addWidget(voidButton);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        right->addLayout(buttons);
        layout->addLayout(right, 2);
        // Follows the current cell and not clicks, so moving with the arrow keys shows an order
        // just as a touch does.
        connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
            m_model.Select(row);
            ShowOrder();
        });
        connect(voidButton, &QPushButton::clicked, this, [this] {
            // The list is rebuilt from the model whatever came of the call, and no row is current
            // afterwards.
            m_model.Void();
            Refill();
        });
        connect(ok, &QPushButton::clicked, this, [this] {
            if (auto chosen = m_model.Ok()) {
                m_chosen = std::move(*chosen);
                accept();
            }
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        Refill();
        m_list->setFocus();
    }

    std::unique_ptr<model::TPosOrder> TakeChosen() { return std::move(m_chosen); }

private:
    void Refill()
    {
        std::vector<std::vector<std::string>> rows;
        for (const TClientOrderRow &r : m_model.Rows())
            rows.push_back({r.Number, r.OrderNo, r.OrderDate});
        // Without the blocker, new rows and a new current cell could fire currentCellChanged and
        // call Select in the middle of the refill. As the signal is held back, the pane has to be
        // redrawn by the direct ShowOrder call at the end.
        const QSignalBlocker block(m_list);
        FillSaleChoiceGrid(*m_list, rows);
        m_list->setCurrentCell(-1, -1);
        ShowOrder();
    }
    void ShowOrder()
    {
        const TClientOrderHeader &h = m_model.Header();
        m_detail.Show(h, m_model.Lines());
    }

    TClientOrderModel &m_model;
    QTableWidget *m_list = nullptr;
    OrderDetailPane m_detail;
    std::unique_ptr<model::TPosOrder> m_chosen;
};

//! The held orders "暂存单选择": the list on the left, the shown order on the right.
class HeldOrdersDialog final : public QDialog
{
public:
    // The model and the prompt are kept by reference and must outlive the dialog. The dialog
    // itself uses the prompt only for errors caught in Guarded.
    HeldOrdersDialog(THeldOrdersModel &model, core::IPrompt &prompt, QWidget *parent)
        : QDialog(parent)
        , m_model(model)
        , m_prompt(prompt)
    {
        setObjectName(QStringLiteral("TFrmTouchUnpaidOrder"));
        setWindowTitle(QString::fromUtf8(THeldOrdersModel::kCaption));
        resize(758, 483);
        auto *layout = new QHBoxLayout(this);
        auto *left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("暂存单列表"), this));
        m_list = SaleChoiceGrid(this, "asgUnpaidOrder",
                                {QString(), QStringLiteral("单据号"), QStringLiteral("金额"), QStringLiteral("订单日期")},
                                45);
        left->addWidget(m_list);
        layout->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        m_detail.Build(this, *right);
        auto *buttons = new QHBoxLayout;
        auto *voidButton = SaleChoiceButton(this, "btnVoidOrder", "删除(Del)");
        auto *ok = SaleChoiceButton(this, "btnOk", "确定(F2)");
        auto *cancel = SaleChoiceButton(this, "btnCancel", "取消(F12)");
        buttons->addWidget(voidButton);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        right->addLayout(buttons);
        layout->addLayout(right, 2);
        connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { Show(row); });
        connect(voidButton, &QPushButton::clicked, this, [this] { Delete(); });
        connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        for (int key : {int(Qt::Key_Delete)})
            new QShortcut(QKeySequence(key), this, [this] { Delete(); });
        // Return is the main key and Enter the one on the keypad. Qt treats them as two keys, so
        // both are bound.
        for (int key : {int(Qt::Key_F2), int(Qt::Key_Return), int(Qt::Key_Enter)})
            new QShortcut(QKeySequence(key), this, [this] { Ok(); });
        for (int key : {int(Qt::Key_F12), int(Qt::Key_Escape)})
            new QShortcut(QKeySequence(key), this, [this] { reject(); });
        // With orders present, the first is selected and shown at once. With none, row 0 is only
        // the blank filler row, so -1 is passed and nothing is selected.
        Refill(m_model.Rows().empty() ? -1 : 0);
        m_list->setFocus();
    }

    std::unique_ptr<model::TPosOrder> TakeChosen() { return std::move(m_chosen); }
    QTableWidget *List() const { return m_list; }

private:
    //! A failing read of the store is said; the dialog stays.
    template <typename Call>
    void Guarded(Call call)
    {
        // Only std::exception is caught; other types pass through. After a caught error the caller
        // carries on behind Guarded, so Show and Delete still redraw from whatever the model then
        // holds. In Ok an error from the model skips accept(), which leaves the dialog open.
        try {
            call();
        } catch (const std::exception &e) {
            m_prompt.message(e.what());
        }
    }
    void Show(int row)
    {
        Guarded([&] { m_model.Select(row); });
        ShowOrder();
    }
    void Delete()
    {
        // The refill runs after a failed delete too and leaves no row current, so the next order
        // has to be picked by hand.
        Guarded([&] { m_model.Delete(); });
        Refill(-1);
    }
    void Ok()
    {
        Guarded([&] {
            if (auto chosen = m_model.Ok()) {
                m_chosen = std::move(*chosen);
                accept();
            }
        });
    }
    void Refill(int select)
    {
        std::vector<std::vector<std::string>> rows;
        for (const THeldOrderRow &r : m_model.Rows())
            rows.push_back({r.Number, r.OrderNo, r.TotalMoney, r.OrderDate});
        {
            // The blocker ends with this inner scope. Because setCurrentCell is silent under it,
            // the row is handed to Show directly below: opening with select 0 gives one Select(0),
            // not a second one from the signal.
            const QSignalBlocker block(m_list);
            FillSaleChoiceGrid(*m_list, rows);
            for (int r = 0; r < static_cast<int>(rows.size()); ++r)
                m_list->item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Number, amount and date show whole: the list is as wide as they are.
            ui::FitGridToContents(*m_list);
            // Row and column are both -1 to clear the current cell; otherwise the order number in
            // column 1 becomes current.
            m_list->setCurrentCell(select, select < 0 ? -1 : 1);
        }
        if (select >= 0)
            Show(select);
        else
            ShowOrder();
    }
    void ShowOrder()
    {
        const THeldOrderHeader &h = m_model.Header();
        // Held orders share the pane of the client orders, so their header must be usable as a
        // TClientOrderHeader.
        m_detail.Show(h, m_model.Lines());
    }

    THeldOrdersModel &m_model;
    core::IPrompt &m_prompt;
    QTableWidget *m_list = nullptr;
    OrderDetailPane m_detail;
    std::unique_ptr<model::TPosOrder> m_chosen;
};

} // namespace

namespace {

//! The client list's last column, 地址.
constexpr int kAddressColumn = 5;

} // namespace

// The list starts with its blank row, as the constructor runs no search and no refill. Matches
// appear after Return, the find button or a tap on the search box.
TPosClientChoiceDialog::TPosClientChoiceDialog(TPosClientChoiceModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchSelectPOSClient"));
    setWindowTitle(QString::fromUtf8(TPosClientChoiceModel::kCaption));
    resize(598, 405);
    auto *layout = new QVBoxLayout(this);
    QPushButton *find = nullptr;
    m_search = SaleChoiceSearchRow(this, layout, "btnSearch", "查找", &find);
    m_grid = SaleChoiceGrid(this, "asgPOSClient",
                            {QStringLiteral("客户代码"), QStringLiteral("客户姓名"), QStringLiteral("生日"),
                             QStringLiteral("工作单位"), QStringLiteral("联系电话"), QStringLiteral("地址")},
                            45);
    layout->addWidget(m_grid);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    SaleChoiceButtonRow(this, layout, "确定(F2)", "取消(F12)", &ok, &cancel);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(find, &QPushButton::clicked, this, [this] { Search(); });
    // The typed text goes into the model before TapSearchBox, so the tap works on what the box
    // shows. Afterwards box and list are both redrawn from the model.
    m_search->installEventFilter(new SaleChoiceTapFilter(this, [this] {
        m_model.SearchText = m_search->text().toStdString();
        m_model.TapSearchBox();
        m_search->setText(SaleChoiceText(m_model.SearchText));
        Refill();
    }));
    // One click on a row is already the choice; OK and F2 do the same for the current row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { Choose(row); });
    connect(ok, &QPushButton::clicked, this, [this] { Choose(m_grid->currentRow()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // the address takes the room the other columns leave: none hides behind a scroll bar
    ui::KeepGridFittedToRoom(*m_grid, kAddressColumn, false);
    m_search->setFocus();
}

void TPosClientChoiceDialog::Search()
{
    // The box is read only at the moment of the search. Typing alone changes neither the model nor
    // the list, unlike in the coupon dialog.
    m_model.SearchText = m_search->text().toStdString();
    m_model.Search();
    Refill();
}

void TPosClientChoiceDialog::Refill()
{
    std::vector<std::vector<std::string>> rows;
    for (const TPosClientRow &r : m_model.Rows())
        rows.push_back({r.Code, r.Name, r.Birth, r.Company, r.Phone, r.Address});
    FillSaleChoiceGrid(*m_grid, rows);
    ui::FitGridToRoom(*m_grid, kAddressColumn, false);
    // Selecting the first match also makes it the current row, so F2 right after a search picks
    // it. With no match nothing is selected here.
    if (!rows.empty())
        m_grid->selectRow(0);
}

void TPosClientChoiceDialog::Choose(int row)
{
    // The row is passed on unchecked, including -1 when the grid has no current row, so the model
    // decides what is valid. The choice stays in the model, where SelectPosClient takes it.
    if (m_model.Choose(row))
        accept();
}

void TPosClientChoiceDialog::keyPressEvent(QKeyEvent *event)
{
    // F2 and F12 are handled as plain key events here, which arrive when the focused child leaves
    // them unused. Other keys go to QDialog, where Escape rejects.
    if (event->key() == Qt::Key_F2) {
        Choose(m_grid->currentRow());
        return;
    }
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The name, terminal id, storehouses and selection are read from the model once, here. Only name
// and storehouse go back to it, in PressOk; the terminal box is read-only, so no member keeps it.
TPosMachineRegistrationDialog::TPosMachineRegistrationDialog(TPosMachineRegistrationModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmZorirUvaMachine"));
    setWindowTitle(QStringLiteral("POS机注册"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(337, 274);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = new QLineEdit(SaleChoiceText(model.Name), this);
    m_name->setObjectName(QStringLiteral("edtPosMachineName"));
    auto *terminal = new QLineEdit(SaleChoiceText(model.TerminalId), this);
    terminal->setObjectName(QStringLiteral("edtPosMachineTerminalId"));
    terminal->setReadOnly(true);
    m_storehouse = new QComboBox(this);
    m_storehouse->setObjectName(QStringLiteral("cbbStorehouse"));
    m_storehouse->setPlaceholderText(QStringLiteral("请选择仓库"));
    for (const std::string &name : model.StorehouseNames())
        m_storehouse->addItem(SaleChoiceText(name));
    // Set after the items are in, because an index outside the list selects nothing. With -1 no
    // storehouse is chosen and the placeholder shows.
    m_storehouse->setCurrentIndex(model.Selected);
    form->addRow(QStringLiteral("POS机名称"), m_name);
    form->addRow(QStringLiteral("终端标识"), terminal);
    form->addRow(QStringLiteral("默认仓库"), m_storehouse);
    layout->addLayout(form);
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    SaleChoiceButtonRow(this, layout, "确定(F2)", "取消(F12)", &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

void TPosMachineRegistrationDialog::PressOk()
{
    // Both inputs are copied into the model before Ok runs, so it judges what is on the screen;
    // currentIndex() is -1 when no storehouse is chosen. After a refusal the dialog stays open and
    // the model's Focus decides which field gets the cursor.
    m_model.Name = m_name->text().toStdString();
    m_model.Selected = m_storehouse->currentIndex();
    if (m_model.Ok()) {
        accept();
        return;
    }
    if (m_model.Focus == TPosMachineRegistrationModel::TFocus::Storehouse)
        m_storehouse->setFocus();
    else
        m_name->setFocus();
}

void TPosMachineRegistrationDialog::keyPressEvent(QKeyEvent *event)
{
    // F2 takes the same path as the OK button, so a refused input moves the focus in the same way.
    if (event->key() == Qt::Key_F2) {
        PressOk();
        return;
    }
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns null on cancel. The order of the locals matters: they are destroyed in reverse, so the
// dialog goes before the model it refers to, and the model before `biz`, of which the environment
// holds only a bare pointer.
std::unique_ptr<model::TPosClient> TTouchSaleDialogs::SelectPosClient()
{
    params::ISessionState &session = params::Session();
    auto biz = services::CoBizJsonRpcService::Create();
    TPosClientChoiceEnv env;
    env.BookCode = session.BookCode();
    env.BranchNum = session.BranchNum();
    env.Prompt = &m_prompt;
    env.Biz = biz.get();
    TPosClientChoiceModel model(std::move(env));
    TPosClientChoiceDialog dialog(model, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return model.TakeChosen();
}

std::unique_ptr<model::TTicketParamArray> TTouchSaleDialogs::SelectBearerCoupons(double couponsInOrder)
{
    TBearerCouponModel model(m_prompt, couponsInOrder);
    // Comes before the dialog is built, because its constructor already lists the model's rows.
    model.Show();
    // Host() is asked only when HasHost() is true. Without a host the flag is false, and counts
    // are entered by tapping.
    const bool shortcuts = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    BearerCouponDialog dialog(model, shortcuts, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.TakeChosen();
}

const model::TPosItem *TTouchSaleDialogs::SelectPosItem(const std::vector<const model::TPosItem *> &items)
{
    // The sale:: prefix is needed: inside the class the bare name finds this member first, which
    // hides the free function with its three parameters.
    return sale::SelectPosItem(m_prompt, items, m_parent);
}

// Returns null on cancel. Otherwise the order is moved out of the dialog before both dialog and
// model go out of scope.
std::unique_ptr<model::TPosOrder> TTouchSaleDialogs::SelectClientOrder(const model::TPosOrderArray &orders)
{
    TClientOrderModel model(m_prompt, orders);
    ClientOrderDialog dialog(model, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.TakeChosen();
}

std::unique_ptr<model::TPosOrder> TTouchSaleDialogs::SelectHeldOrder(const model::TPosOrderArray &orders)
{
    THeldOrdersEnv env;
    // The prompt is handed over twice: here for the model's own messages, and below to the dialog,
    // which reports errors the model throws.
    env.Prompt = &m_prompt;
    THeldOrdersModel model(std::move(env), orders);
    HeldOrdersDialog dialog(model, m_prompt, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.TakeChosen();
}

void TTouchSaleDialogs::ShowClientItemHistory(const std::string &clientFid, int itemNum)
{
    params::ISessionState &session = params::Session();
    TClientItemHistoryEnv env;
    env.BookCode = session.BookCode();
    env.BranchNum = session.BranchNum();
    env.Prompt = &m_prompt;
    // The string argument is ignored and the item is found by its number alone. An unknown number
    // gives nullopt, not an empty name.
    env.ItemNameOf = [](const std::string &, int num) -> std::optional<std::string> {
        if (const auto item = params::FindPosItemByNum(num))
            return item->ItemName;
        return std::nullopt;
    };
    const auto view = ReadClientItemHistory(env, clientFid, itemNum);
    // Without a view no dialog opens at all.
    if (!view)
        return;
    // The dialog lives on the stack and owns the grid and the button as children, so they go with
    // it. There is nothing to choose: closing only ends exec(), and its result is not used.
    QDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchClientItemHistory"));
    dialog.setWindowTitle(SaleChoiceText(view->Caption));
    auto *layout = new QVBoxLayout(&dialog);
    auto *grid = SaleChoiceGrid(&dialog, "asgHistory", {QStringLiteral("购买日期"), QStringLiteral("历史价格")}, 35);
    std::vector<std::vector<std::string>> rows;
    for (const auto &[time, price] : view->Rows)
        rows.push_back({time, price});
    FillSaleChoiceGrid(*grid, rows);
    // Counts over `rows` and not over the grid's rows: with an empty history the grid still has
    // one row, whose item(0, 1) is null.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        grid->item(r, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(grid);
    auto *close = SaleChoiceButton(&dialog, "btnClose", "关闭");
    layout->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

// Returns true only after an accepted registration. `created` may be null when the caller does not
// want the new machine; after a cancel it is left untouched.
bool RegisterPosMachine(TPosMachineRegistrationEnv env,
                               model::TPosMachine *given,
                               std::unique_ptr<model::TPosMachine> *created,
                               QWidget *parent)
{
    TPosMachineRegistrationModel model(std::move(env), given);
    // Must run before the dialog is built, whose constructor copies the model's values into its
    // fields and does not read them again.
    model.Show();
    TPosMachineRegistrationDialog dialog(model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (created)
        *created = model.TakeCreated();
    return true;
}

} // namespace sale
