#include "sale/views/ChoiceDialogParts.h"

#include "core/Logging.h"
#include "ui/InputStamps.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace sale {

QTableWidgetItem *ChoiceCell(const std::string &text, bool right)
{
    auto *cell = new QTableWidgetItem(ui::Q(text));
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setTextAlignment(right ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    return cell;
}

QTableWidgetItem *ChoiceCheckCell(bool ticked)
{
    auto *check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled);
    check->setTextAlignment(Qt::AlignCenter);
    check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return check;
}

void SetUpChoiceGrid(QTableWidget &grid, const char *name, const QStringList &headers, int stretchColumn)
{
    grid.setObjectName(name);
    grid.setColumnCount(static_cast<int>(headers.size()));
    grid.setHorizontalHeaderLabels(headers);
    grid.verticalHeader()->hide();
    grid.setColumnWidth(0, 30);
    grid.horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    grid.verticalHeader()->setDefaultSectionSize(35);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
}

QPushButton *ChoiceButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QPushButton(ui::Q(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumSize(120, 44);
    return button;
}

TChoiceDialog::TChoiceDialog(const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_input(new QLineEdit(this))
    , m_force(new QTimer(this))
{
    m_input->setObjectName("edtInput");
    m_input->setMaxLength(kChoiceInputMaxLength);
    m_force->setObjectName("tmrForce");
    m_force->setInterval(kFocusKeeperMs);
    connect(m_force, &QTimer::timeout, this, [this] {
        if (!m_input->hasFocus())
            m_input->setFocus();
    });
}

void TChoiceDialog::Finish(QLayout *content, QPushButton *extra)
{
    auto *ok = ChoiceButton(this, "btnOk", "确认(F2)");
    auto *cancel = ChoiceButton(this, "btnCancel", "取消(F12)");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(content, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(ui::Q("条形码"), this));
    bottom->addWidget(m_input, 1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    if (extra)
        bottom->addWidget(extra);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    Refresh();
    InstallKeyRouting();
}

void TChoiceDialog::EnterInput()
{
    const std::string code = ui::S(m_input->text());
    if (code.empty()) {
        PressOk();
        return;
    }
    const bool closes = EnterCode(code);
    Refresh();
    if (closes) {
        accept();
        return;
    }
    m_input->selectAll();
    m_input->setFocus();
}

bool TChoiceDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    // Enter belongs to the input box (a scanner ends each code with it) and confirms only in the
    // empty box. The Enter that answered the window before this one (delivered here after all,
    // or held down and repeating) must not confirm a choice the cashier has not seen.
    if (key == core::PromptKey::Enter) {
        if (!m_keys.Takes(event.key(), event.timestamp(), event.isAutoRepeat())) {
            core::LogInfo("促销选择窗口刚打开，确认键未生效");
            return true;
        }
        EnterInput();
        return true;
    }
    return RouteOkCancel(key, [this] { PressOk(); });
}

void TChoiceDialog::OnShown()
{
    m_keys.Shown(ui::LastInputMark());
    m_input->setFocus();
    m_force->start();
}

void TChoiceDialog::hideEvent(QHideEvent *event)
{
    m_force->stop();
    ui::TouchDialog::hideEvent(event);
}

} // namespace sale
