#include "cards/deposit/TFrmSelectDepositGift.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

using ui::Q;

QTableWidgetItem *CheckCell(bool ticked)
{
    auto *cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return cell;
}

QTableWidgetItem *TextCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

} // namespace

TFrmSelectDepositGift::TFrmSelectDepositGift(DepositGiftModel &model, const ui::DialogContext &context,
                                             QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_gifts(new QTableWidget(this))
    , m_coupons(new QTableWidget(this))
{
    setObjectName("FrmSelectDepositGift");
    setWindowTitle(Q("储值有礼选择"));
    m_gifts->setObjectName("asgDeposit");
    m_gifts->setColumnCount(2);
    m_gifts->setHorizontalHeaderLabels({QString(), Q("赠送内容")});
    m_coupons->setObjectName("asgCoupon");
    m_coupons->setColumnCount(3);
    m_coupons->setHorizontalHeaderLabels({QString(), Q("消费券名称"), Q("数量")});
    for (QTableWidget *grid : {m_gifts, m_coupons}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    connect(m_gifts, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_refreshing || item->column() != 0)
            return;
        m_model.TickGift(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
        Refresh();
    });
    connect(m_coupons, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_refreshing || item->column() != 0)
            return;
        m_model.TickCoupon(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
        Refresh();
    });
    auto *ok = new QPushButton(Q("确认(F2)"), this);
    auto *cancel = new QPushButton(Q("关闭(F12)"), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_model.Confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q("赠送内容"), this));
    layout->addWidget(m_gifts, 1);
    layout->addWidget(new QLabel(Q(model.ChoiceCaption()), this));
    layout->addWidget(m_coupons, 1);
    layout->addLayout(buttons);
    InstallKeyRouting();
    Refresh();
}

void TFrmSelectDepositGift::Refresh()
{
    m_refreshing = true;
    const auto &gifts = m_model.Gifts();
    m_gifts->setRowCount(static_cast<int>(gifts.size()));
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        m_gifts->setItem(static_cast<int>(i), 0, CheckCell(gifts[i].Ticked));
        m_gifts->setItem(static_cast<int>(i), 1, TextCell(Q(gifts[i].Text)));
    }
    const auto &coupons = m_model.Coupons();
    m_coupons->setRowCount(static_cast<int>(coupons.size()));
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        m_coupons->setItem(static_cast<int>(i), 0, CheckCell(coupons[i].Ticked));
        m_coupons->setItem(static_cast<int>(i), 1, TextCell(Q(coupons[i].Name)));
        m_coupons->setItem(static_cast<int>(i), 2, TextCell(QString::number(coupons[i].Amount)));
    }
    m_refreshing = false;
}

bool TFrmSelectDepositGift::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] {
        if (m_model.Confirm())
            accept();
    });
}

bool RunDepositGiftChoice(DepositGiftModel &model, const ui::DialogContext &context)
{
    TFrmSelectDepositGift dialog(model, context);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace cards
