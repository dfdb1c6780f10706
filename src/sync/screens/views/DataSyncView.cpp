#include "sync/screens/views/DataSyncView.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace synch::screens {

namespace {

const char *const kColumnTitles[] = {"", "营业日(编号)", "操作员", "接班时间", "交班时间", "已交班", "数据已上传"};
const int kColumnWidths[] = {35, 130, 120, 120, 120, 60, 80};

QColor FromRgb(unsigned rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

//! The key combination of a key event, as the action table writes it.
QKeyCombination CombinationOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    return QKeyCombination(mods, static_cast<Qt::Key>(event.key()));
}

} // namespace

TFrmTouchDataSync::TFrmTouchDataSync(const ui::DialogContext &context, DataSyncModel &model, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_from(new QLineEdit(this))
    , m_to(new QLineEdit(this))
    , m_grid(new QTableWidget(this))
    , m_headerBox(nullptr)
    , m_shiftBar(new QProgressBar(this))
    , m_progress(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_memo(new QPlainTextEdit(this))
    , m_query(new QPushButton(this))
    , m_queryNoUploaded(new QPushButton(this))
    , m_download(new QPushButton(this))
    , m_upload(new QPushButton(this))
    , m_close(new QPushButton(this))
    , m_more(new QPushButton(ui::Q("更多"), this))
    , m_applyPrice(new QPushButton(ui::Q("应用调价"), this))
    , m_menu(new QMenu(this))
{
    setObjectName("TFrmTouchDataSync");
    setWindowTitle(ui::Q(kDataSyncCaption));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *label1 = new QLabel(ui::Q("营业日"), this);
    label1->setObjectName("lbl1");
    auto *label2 = new QLabel(ui::Q("-->"), this);
    label2->setObjectName("lbl2");
    m_from->setObjectName("dtpBizdayFrom");
    m_to->setObjectName("dtpBizdayTo");
    for (QLineEdit *edit : {m_from, m_to}) {
        edit->setReadOnly(true);
        edit->installEventFilter(this);
    }
    m_query->setObjectName("btnQuery");
    m_queryNoUploaded->setObjectName("btnQueryNoUploaded");
    top->addWidget(label1);
    top->addWidget(m_from);
    top->addWidget(label2);
    top->addWidget(m_to);
    top->addWidget(m_query);
    top->addWidget(m_queryNoUploaded);
    top->addStretch(1);
    layout->addLayout(top);

    m_grid->setObjectName("asgShiftTable");
    m_grid->setColumnCount(7);
    QStringList titles;
    for (const char *title : kColumnTitles)
        titles << ui::Q(title);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < 7; ++c)
        m_grid->setColumnWidth(c, kColumnWidths[c]);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_headerBox = new QCheckBox(m_grid->horizontalHeader());
    m_headerBox->setObjectName("chkHeader");
    layout->addWidget(m_grid, 1);
    m_shiftBar->setObjectName("pbShiftTable");
    layout->addWidget(m_shiftBar);

    auto *keys = new QHBoxLayout;
    m_download->setObjectName("btnDownLoad");
    m_upload->setObjectName("btnUpload");
    m_close->setObjectName("btnClose");
    m_more->setObjectName("btn1");
    m_applyPrice->setObjectName("btnApplyPrice");
    m_menu->setObjectName("pm1");
    for (TDataSyncAction action : DataSyncMenu()) {
        const TDataSyncActionInfo &info = DataSyncActionInfo(action);
        QAction *entry = m_menu->addAction(ui::Q(info.Caption));
        entry->setObjectName(info.Name);
        connect(entry, &QAction::triggered, this, [this, action] { Run(action); });
    }
    m_more->setMenu(m_menu);
    keys->addWidget(m_more);
    keys->addWidget(m_applyPrice);
    keys->addStretch(1);
    keys->addWidget(m_download);
    keys->addWidget(m_upload);
    keys->addWidget(m_close);
    layout->addLayout(keys);

    m_memo->setObjectName("edtMemo");
    m_memo->setReadOnly(true);
    m_memo->setMaximumHeight(140);
    layout->addWidget(m_memo);
    auto *statusBar = new QHBoxLayout;
    m_progress->setObjectName("pgbProgress");
    m_progress->setRange(0, 100);
    m_status->setObjectName("pnlProgess");
    statusBar->addWidget(m_progress, 1);
    statusBar->addWidget(m_status, 2);
    layout->addLayout(statusBar);

    const auto bind = [this](QPushButton *button, TDataSyncAction action) {
        connect(button, &QPushButton::clicked, this, [this, action] { Run(action); });
    };
    bind(m_query, TDataSyncAction::Query);
    bind(m_queryNoUploaded, TDataSyncAction::QueryNoUploaded);
    bind(m_download, TDataSyncAction::Download);
    bind(m_upload, TDataSyncAction::UploadData);
    bind(m_close, TDataSyncAction::Cancel);
    bind(m_applyPrice, TDataSyncAction::ApplyPrice);
    connect(m_headerBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.SetHeaderChecked(on);
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (!m_filling)
            m_model.ClickRow(row);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_filling)
            m_model.SetCurrentRow(row);
    });
    m_model.SetOnChanged([this] { Reload(); });
    resize(860, 600);
    Reload();
    InstallKeyRouting();
}

TFrmTouchDataSync::~TFrmTouchDataSync()
{
    m_model.SetOnChanged(nullptr);
}

void TFrmTouchDataSync::PlaceHeaderBox()
{
    QHeaderView *header = m_grid->horizontalHeader();
    const QSize size = m_headerBox->sizeHint();
    m_headerBox->setGeometry(header->sectionViewportPosition(0) + (header->sectionSize(0) - size.width()) / 2,
                             (header->height() - size.height()) / 2, size.width(), size.height());
}

void TFrmTouchDataSync::FillGrid()
{
    const auto &rows = m_model.GetState().Rows;
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const DataSyncModel::Row &row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < 7; ++c) {
            auto *item = new QTableWidgetItem(ui::Q(row.Texts[c]));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == 0) {
                item->setTextAlignment(Qt::AlignCenter);
                if (row.HasCheckBox)
                    item->setCheckState(row.Checked ? Qt::Checked : Qt::Unchecked);
            }
            if (row.Grey)
                item->setForeground(FromRgb(kSynchronisedFontRgb));
            if (row.OpenShiftColour)
                item->setBackground(FromRgb(kOpenShiftRgb));
            m_grid->setItem(r, c, item);
        }
    }
    const int current = m_model.GetState().CurrentRow;
    if (current >= 0 && current < m_grid->rowCount())
        m_grid->setCurrentCell(current, 1);
}

void TFrmTouchDataSync::Reload()
{
    if (m_filling)
        return;
    m_filling = true;
    const DataSyncModel::State &s = m_model.GetState();
    m_from->setText(ui::Q(core::FormatDateTime("yyyy-mm-dd", s.BizdayFrom)));
    m_to->setText(ui::Q(core::FormatDateTime("yyyy-mm-dd", s.BizdayTo)));
    m_query->setText(ui::Q(s.QueryCaption));
    m_queryNoUploaded->setText(ui::Q(s.QueryNoUploadedCaption));
    m_download->setText(ui::Q(s.DownloadCaption));
    m_upload->setText(ui::Q(s.UploadCaption));
    m_close->setText(ui::Q(s.CloseCaption));
    m_headerBox->setChecked(s.HeaderChecked);
    FillGrid();
    PlaceHeaderBox();
    m_shiftBar->setVisible(s.ShiftBarVisible);
    m_shiftBar->setRange(0, std::max(1, s.ShiftBarMax));
    m_shiftBar->setValue(std::min(s.ShiftBarPosition, std::max(1, s.ShiftBarMax)));
    // the engines may report beyond 100 while the item pages run: the bar shows it full
    m_progress->setValue(std::clamp(s.Percent, 0, 100));
    m_status->setText(ui::Q(s.StatusText));
    QStringList lines;
    for (const std::string &line : s.Memo)
        lines << ui::Q(line);
    m_memo->setPlainText(lines.join('\n'));
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
    m_filling = false;
}

void TFrmTouchDataSync::Run(TDataSyncAction action)
{
    m_model.Run(action);
    if (m_model.GetState().Closed && isVisible())
        reject();
}

void TFrmTouchDataSync::OnShown()
{
    m_model.Show();
    Reload();
    m_grid->setFocus();
}

bool TFrmTouchDataSync::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::F2:
        Run(TDataSyncAction::Query);
        return true;
    case core::PromptKey::F12:
    case core::PromptKey::Escape:
        Run(TDataSyncAction::Cancel);
        return true;
    default:
        return false;
    }
}

bool TFrmTouchDataSync::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_from || watched == m_to)) {
        if (watched == m_from)
            m_model.PickBizdayFrom();
        else
            m_model.PickBizdayTo();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const QKeyCombination pressed = CombinationOf(static_cast<const QKeyEvent &>(*event));
        for (const TDataSyncActionInfo &info : DataSyncActions()) {
            if (!*info.Key)
                continue;
            const QKeySequence sequence = QKeySequence::fromString(QString::fromLatin1(info.Key));
            if (sequence.count() == 1 && sequence[0] == pressed && info.Action != TDataSyncAction::Query
                && info.Action != TDataSyncAction::Cancel) {
                Run(info.Action);
                return true;
            }
        }
    }
    return ui::TouchDialog::eventFilter(watched, event);
}

void ShowDataSyncForm(const ui::DialogContext &context, IDataSyncHost &host, core::IPrompt &prompt, QWidget *parent)
{
    DataSyncModel model(host, prompt);
    TFrmTouchDataSync dialog(context, model, parent);
    dialog.exec();
}

} // namespace synch::screens
