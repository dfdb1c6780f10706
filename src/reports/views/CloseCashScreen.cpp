#include "reports/views/CloseCashScreen.h"

#include "params/session/SessionState.h"
#include "reports/views/ClosedShiftListDialog.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

//! The figures top to bottom: the label and its one or two edits (with their hints).
struct FieldRow
{
    const char *Label;
    const char *First;
    const char *FirstHint;
    const char *Second;
    const char *SecondHint;
};

const FieldRow kRows[] = {
    {"收 款 员", "edtPayee", "", nullptr, nullptr},
    {"接班时间", "edtStartTime", "", nullptr, nullptr},
    {"收款终端", "edtTerminalId", "", nullptr, nullptr},
    {"营业日", "edtBizday", "", nullptr, nullptr},
    {"POS销售单数", "edtPosOrderCount", "", nullptr, nullptr},
    {"POS销售收入", "edtPosOrderSum", "", nullptr, nullptr},
    {"POS销售折扣", "edtDiscount", "", nullptr, nullptr},
    {"会员卡卡单数", "edtCardDepsoitCount", "IC卡存款单数", "edtRelatCardCount", "IC卡续卡单数"},
    {"会员卡卡收入", "edtCardDepsoitSum", "IC卡存款收入", "edtRelatCardMoney", "IC卡续卡收入"},
    {"消费券", "edtTicketCount", "消费券单数", "edtTicketMoney", "消费券金额"},
    {"其他收支", "edtOtherInout", "", nullptr, nullptr},
    {"收入合计", "edtTotalSum", "", nullptr, nullptr},
};

QTableWidget *PaymentGrid(QWidget *parent, const char *name, int nameWidth, int amountWidth)
{
    auto *grid = new QTableWidget(1, 3, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({"", ui::Q("收款名称"), ui::Q("金额")});
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnWidth(0, 20);
    grid->setColumnWidth(1, nameWidth);
    grid->setColumnWidth(2, amountWidth);
    return grid;
}

void FillGrid(QTableWidget *grid, const std::vector<CloseCashModel::GridRow> &rows, bool boldSubtotals)
{
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CloseCashModel::GridRow &row = rows[static_cast<std::size_t>(r)];
        auto *name = new QTableWidgetItem(ui::Q(row.Name));
        auto *amount = new QTableWidgetItem(ui::Q(row.Amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A row without its object is a subtotal row.
        if (boldSubtotals && row.Entry == nullptr && !row.Name.empty()) {
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            amount->setFont(bold);
        }
        grid->setItem(r, 0, new QTableWidgetItem());
        grid->setItem(r, 1, name);
        grid->setItem(r, 2, amount);
    }
}

QPushButton *Button(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QPushButton(ui::Q(caption), parent);
    button->setObjectName(name);
    button->setMinimumHeight(48);
    return button;
}

} // namespace

TFrmCloseCash::TFrmCloseCash(const ui::DialogContext &context,
                             CloseCashModel &model,
                             core::IPrompt &prompt,
                             QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_pages(new QTabWidget(this))
    , m_summary(PaymentGrid(m_pages, "asgPaymentSum", 105, 102))
    , m_detail(PaymentGrid(m_pages, "asgPaymentSumDetail", 115, 98))
    , m_close(Button(this, "btnCloseShiftTable", "交班"))
    , m_closeAndPrint(Button(this, "btnCloseAndPrintShiftTable1", "交班打印(F2)"))
    , m_print(Button(this, "btnPrintShiftTable", "打印对账单(F6)"))
    , m_reprint(Button(this, "btnPrintShiftTable1", "重打交班报表(F5)"))
    , m_refresh(Button(this, "btnRefreshShiftTable", "刷新"))
    , m_cancel(Button(this, "btnCancel", "取消(F12)"))
{
    setObjectName("TFrmCloseCash");
    setWindowTitle(ui::Q(kCloseCashCaption));
    auto *top = new QHBoxLayout;
    auto *figures = new QGridLayout;
    int line = 0;
    for (const FieldRow &row : kRows) {
        figures->addWidget(new QLabel(ui::Q(row.Label), this), line, 0);
        auto add = [&](const char *name, const char *hint, int column, int span) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(name);
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            if (hint != nullptr && *hint != '\0')
                edit->setToolTip(ui::Q(hint));
            figures->addWidget(edit, line, column, 1, span);
            m_edits[name] = edit;
        };
        if (row.Second == nullptr) {
            add(row.First, row.FirstHint, 1, 2);
        } else {
            add(row.First, row.FirstHint, 1, 1);
            add(row.Second, row.SecondHint, 2, 1);
        }
        ++line;
    }
    top->addLayout(figures, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(ui::Q("收款统计"), this));
    m_pages->setObjectName("pgcPayment");
    m_pages->addTab(m_summary, ui::Q("收款汇总"));
    m_pages->addTab(m_detail, ui::Q("收款明细"));
    right->addWidget(m_pages, 1);
    top->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_close, m_closeAndPrint, m_print, m_reprint, m_refresh, m_cancel})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    QObject::connect(m_close, &QPushButton::clicked, this, [this] { Run(&CloseCashModel::close); });
    QObject::connect(m_closeAndPrint, &QPushButton::clicked, this,
                     [this] { Run(&CloseCashModel::close); });
    QObject::connect(m_print, &QPushButton::clicked, this,
                     [this] { Run(&CloseCashModel::printStatement); });
    QObject::connect(m_reprint, &QPushButton::clicked, this, [this] { Run(&CloseCashModel::reprint); });
    QObject::connect(m_refresh, &QPushButton::clicked, this, [this] { Run(&CloseCashModel::refresh); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { Run(&CloseCashModel::cancel); });
    const ui::DialogContext listContext = context;
    m_model.OpenClosedShiftList = [listContext, &prompt, this] {
        ShowClosedShiftList(listContext, prompt, this);
    };
    InstallKeyRouting();
}

void TFrmCloseCash::Reload()
{
    for (const auto &[name, edit] : m_edits)
        edit->setText(ui::Q(m_model.Field(name)));
    FillGrid(m_summary, m_model.SummaryRows(), false);
    FillGrid(m_detail, m_model.DetailRows(), true);
    m_close->setEnabled(m_model.CloseEnabled());
    m_closeAndPrint->setEnabled(m_model.CloseEnabled());
    m_reprint->setVisible(m_model.ReprintVisible());
    if (m_model.Closed())
        accept();
    else if (m_model.Cancelled())
        reject();
}

void TFrmCloseCash::Run(void (CloseCashModel::*action)())
{
    (m_model.*action)();
    Reload();
}

void TFrmCloseCash::OnShown()
{
    setCursor(Qt::WaitCursor);
    m_model.show();
    unsetCursor();
    Reload();
    m_cancel->setFocus();
}

bool TFrmCloseCash::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        Run(&CloseCashModel::cancel);
        return true;
    }
    if (key == core::PromptKey::F2) {
        if (m_model.CloseEnabled())
            Run(&CloseCashModel::close);
        return true;
    }
    (void)event;
    return false;
}

bool TFrmCloseCash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &press = static_cast<const QKeyEvent &>(*event);
        const Qt::KeyboardModifiers mods = press.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (press.key() == Qt::Key_F6 && mods == Qt::NoModifier) {
            Run(&CloseCashModel::printStatement);
            return true;
        }
        if (press.key() == Qt::Key_F5 && mods == Qt::NoModifier) {
            if (m_model.ReprintVisible())
                Run(&CloseCashModel::reprint);
            return true;
        }
        if (press.key() == Qt::Key_R && mods == (Qt::ControlModifier | Qt::AltModifier)) {
            Run(&CloseCashModel::deleteOldSalesNow);
            return true;
        }
    }
    return ui::TouchDialog::eventFilter(watched, event);
}

bool ShowCloseCash(const ui::DialogContext &context, core::IPrompt &prompt, QWidget *parent)
{
    const auto shift = params::Session().ActiveShift();
    if (!shift) {
        prompt.message("当前没有班次");
        return false;
    }
    CloseCashModel model(prompt, *shift, true);
    TFrmCloseCash screen(context, model, prompt, parent);
    return screen.exec() == QDialog::Accepted;
}

} // namespace reports
