#include "sale/views/StockCheckViews.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale {

TChangeStorehouseDialog::TChangeStorehouseDialog(TChangeStorehouseModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchChangeStorehouse"));
    setWindowTitle(QString::fromUtf8(TChangeStorehouseModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *current = new QLineEdit(QString::fromStdString(model.CurrentName()), this);
    current->setObjectName(QStringLiteral("edtStorehouse"));
    current->setReadOnly(true);
    m_storehouses = new QComboBox(this);
    m_storehouses->setObjectName(QStringLiteral("cbbStorehouse"));
    m_storehouses->setPlaceholderText(QStringLiteral("请选择仓库"));
    for (const std::string &name : model.Names())
        m_storehouses->addItem(QString::fromStdString(name));
    m_storehouses->setCurrentIndex(-1);
    form->addRow(QStringLiteral("当前仓库"), current);
    form->addRow(QStringLiteral("选择仓库"), m_storehouses);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_storehouses->setFocus();
}

void TChangeStorehouseDialog::PressOk()
{
    m_model.Selected = m_storehouses->currentIndex();
    if (m_model.Ok())
        accept();
    else
        m_storehouses->setFocus();
}

void TChangeStorehouseDialog::keyPressEvent(QKeyEvent *event)
{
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

bool ShowChangeStorehouseForm(TChangeStorehouseEnv env, int &storehouse, QWidget *parent)
{
    TChangeStorehouseModel model(std::move(env), storehouse);
    TChangeStorehouseDialog dialog(model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    storehouse = model.Chosen();
    return true;
}

namespace {

constexpr int kStockQueryColumns = 8;
constexpr int kItemNumColumn = 6;
constexpr int kStorehouseNumColumn = 7;

} // namespace

TStockQueryDialog::TStockQueryDialog(TStockQueryModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchInventory"));
    setWindowTitle(QString::fromUtf8(TStockQueryModel::kCaption));
    auto *layout = new QVBoxLayout(this);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *conditionRow = new QHBoxLayout(conditions);
    conditionRow->addWidget(new QLabel(QString::fromUtf8(TStockQueryModel::kSearchPrompt), conditions));
    m_search = new QLineEdit(conditions);
    m_search->setObjectName(QStringLiteral("bedtItem"));
    m_search->installEventFilter(this);
    conditionRow->addWidget(m_search);
    auto *searchButton = new QPushButton(QStringLiteral("..."), conditions);
    conditionRow->addWidget(searchButton);
    layout->addWidget(conditions);

    m_grid = new QTableWidget(1, kStockQueryColumns, this);
    m_grid->setObjectName(QStringLiteral("asgItem"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("项目条码"), QStringLiteral("项目名称"),
                                       QStringLiteral("项目属性"), QStringLiteral("仓库"), QStringLiteral("分店"),
                                       QString(), QString()});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->setColumnWidth(0, 20);
    m_grid->setColumnHidden(kItemNumColumn, true);
    m_grid->setColumnHidden(kStorehouseNumColumn, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid);

    auto *results = new QGroupBox(QStringLiteral("查询结果"), this);
    auto *form = new QFormLayout(results);
    m_barcode = new QLineEdit(results);
    m_barcode->setObjectName(QStringLiteral("edtBarCode"));
    m_name = new QLineEdit(results);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_stock = new QLineEdit(results);
    m_stock->setObjectName(QStringLiteral("edtInventory"));
    m_stock->setAlignment(Qt::AlignRight);
    for (QLineEdit *box : {m_barcode, m_name, m_stock})
        box->setReadOnly(true);
    form->addRow(QStringLiteral("项目条码"), m_barcode);
    form->addRow(QStringLiteral("项目名称"), m_name);
    form->addRow(QStringLiteral("当前库存"), m_stock);
    layout->addWidget(results);

    auto *buttons = new QHBoxLayout;
    auto *query = new QPushButton(QStringLiteral("查询(F2)"), this);
    auto *cancel = new QPushButton(QStringLiteral("退出(F12)"), this);
    buttons->addStretch();
    buttons->addWidget(query);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(searchButton, &QPushButton::clicked, this, [this] {
        m_model.SearchText = m_search->text().toStdString();
        m_model.TapSearchBox();
        m_search->setText(QString::fromStdString(m_model.SearchText));
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Query(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { ClickLine(row); });
    m_search->setFocus();
}

void TStockQueryDialog::Query()
{
    m_model.SearchText = m_search->text().toStdString();
    if (m_model.Query())
        Refill();
    m_search->setFocus();
    m_search->selectAll();
}

void TStockQueryDialog::Refill()
{
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(m_model.GridRowCount());
    const auto &lines = m_model.Lines();
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const TStockQueryLine &line = lines[r];
        const QString cells[] = {QString(),
                                 QString::fromStdString(line.Barcode),
                                 QString::fromStdString(line.Name),
                                 QString::fromStdString(line.Matrix),
                                 QString::fromStdString(line.Storehouse),
                                 QString::fromStdString(line.Branch),
                                 QString::number(line.ItemNum),
                                 QString::number(line.StorehouseNum)};
        for (int c = 0; c < kStockQueryColumns; ++c)
            m_grid->setItem(static_cast<int>(r), c, new QTableWidgetItem(cells[c]));
    }
    m_grid->setUpdatesEnabled(true);
}

void TStockQueryDialog::ClickLine(int line)
{
    m_model.Click(line);
    ShowStock();
}

void TStockQueryDialog::ShowStock()
{
    m_barcode->setText(QString::fromStdString(m_model.ShownBarcode));
    m_name->setText(QString::fromStdString(m_model.ShownName));
    m_stock->setText(QString::fromStdString(m_model.ShownStock));
    QPalette palette = m_stock->palette();
    const QColor colour = m_model.StockColour == TStockQueryModel::TStockColour::Red     ? QColor(Qt::red)
                          : m_model.StockColour == TStockQueryModel::TStockColour::Green ? QColor(Qt::darkGreen)
                                                                                         : QColor(Qt::black);
    palette.setColor(QPalette::Text, colour);
    m_stock->setPalette(palette);
}

bool TStockQueryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int row = m_model.Step(m_grid->currentRow(), key == Qt::Key_Down ? 1 : -1);
            if (row >= 0)
                m_grid->selectRow(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStockQueryDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        Query();
        return;
    }
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowInventoryQueryForm(TStockQueryEnv env, int storehouseNum, QWidget *parent)
{
    (void)storehouseNum;
    TStockQueryModel model(std::move(env));
    TStockQueryDialog dialog(model, parent);
    dialog.exec();
}

} // namespace sale
