/*
 * Builds two modal Qt windows that hold only widgets and pass the work to models they reference.
 * In the manager window a click or a chosen category calls the model, and Fill then redraws the
 * grid from the model's rows, because the model sends no change signals. Edits take a second path:
 * the model calls the runner given to it in ShowPOSReportManage, which opens the edit dialog and
 * reports whether it was accepted. That dialog copies its fields into its model only on saving and
 * closes with OK only when the model's save succeeds.
 */
#include "reports/formats/ReportFormatViews.h"

#include "core/Exception.h"
#include "reports/templates/ReportPrinting.h"
#include "ui/ScreenRender.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

// --- edit dialog ----------------------------------------------------------------------------

TFrmReportManage::TFrmReportManage(const ui::DialogContext &context, ReportFormatEditModel &model, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("TFrmReportManage");
    setWindowTitle(ui::Q("设计报表"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *kindEdit = new QLineEdit(ui::Q(model.KindDisplay()), this);
    kindEdit->setObjectName("edtReportType");
    // Save never reads this field back, so the kind stays the one the model was made with.
    kindEdit->setReadOnly(true);
    form->addRow(ui::Q("报表类别"), kindEdit);
    m_name = new QLineEdit(ui::Q(model.name), this);
    m_name->setObjectName("edtReportName");
    form->addRow(ui::Q("报表格式名称"), m_name);
    m_default = new QComboBox(this);
    m_default->setObjectName("cmbReportDefalut");
    m_default->addItems({ui::Q("是"), ui::Q("否")});
    // The order of the two items matters: index 0 means yes here and again when Save reads the box
    // back.
    m_default->setCurrentIndex(model.isDefault ? 0 : 1);
    form->addRow(ui::Q("是否默认报表"), m_default);
    m_memo = new QLineEdit(ui::Q(model.memo), this);
    m_memo->setObjectName("edtReportMemo");
    form->addRow(ui::Q("报表格式说明"), m_memo);
    m_printMode = new QComboBox(this);
    m_printMode->setObjectName("cbbPrintMode");
    for (const std::string &mode : ReportFormatEditModel::PrintModes())
        m_printMode->addItem(ui::Q(mode));
    // findText gives -1 for a mode that is not in the list, which leaves the box without a
    // selection; Save then hands the model an empty print mode unless the user picks one.
    m_printMode->setCurrentIndex(m_printMode->findText(ui::Q(model.printMode)));
    form->addRow(ui::Q("报表打印方式"), m_printMode);
    layout->addLayout(form);

    auto *tools = new QHBoxLayout;
    // The reference capture is used only while the constructor runs. Each click handler owns its
    // moved copy of `run`, so it stays valid after the constructor has returned.
    const auto addButton = [&](const char *name, const char *caption, std::function<void()> run) {
        auto *button = new QPushButton(ui::Q(caption), this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        tools->addWidget(button);
    };
    addButton("btnDesign", "设计报表", [this] {
        m_model.Design();
        ShowTips();
    });
    addButton("btnImport", "导入报表", [this] {
        m_model.Import();
        ShowTips();
    });
    addButton("btnDelete", "删除报表", [this] {
        m_model.DeleteTemplate();
        ShowTips();
    });
    layout->addLayout(tools);
    m_tips = new QLabel(ui::Q(kTemplateMissingText), this);
    m_tips->setObjectName("lblTips");
    m_tips->setStyleSheet("color: red;");
    layout->addWidget(m_tips);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *save = new QPushButton(ui::Q("确认(F2)"), this);
    save->setObjectName("btnSave");
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    auto *cancel = new QPushButton(ui::Q("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    ShowTips();
    setFixedSize(sizeHint());
    InstallKeyRouting();
}

// The model changes its hint flag silently, so the constructor and each of the three template
// buttons call this to bring the label in line.
void TFrmReportManage::ShowTips()
{
    m_tips->setVisible(m_model.TipsVisible());
}

void TFrmReportManage::Save()
{
    // All four fields go into the model before its checks run. After a refusal the model keeps
    // these values, which still match what the open dialog shows.
    m_model.name = ui::S(m_name->text());
    m_model.isDefault = m_default->currentIndex() == 0;
    m_model.memo = ui::S(m_memo->text());
    m_model.printMode = ui::S(m_printMode->currentText());
    if (m_model.Save()) {
        accept();
        return;
    }
    // The model names the control by its object name, so this text must stay equal to the one set
    // on the name field in the constructor. Any other answer leaves the focus where it is.
    if (m_model.Focus() == "edtReportName")
        m_name->setFocus();
}

bool TFrmReportManage::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    static_cast<void>(event);
    // F2 takes the same path as the confirm button, so a refused save keeps the dialog open; the
    // key still counts as handled.
    if (key == core::PromptKey::F2) {
        Save();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

// --- host window with the frame -------------------------------------------------------------

TFrmPOSReportManage::TFrmPOSReportManage(const ui::DialogContext &context,
                                         ReportFormatManagerModel &model,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("TFrmPOSReportManage");
    setWindowTitle(ui::Q("报表设计"));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    splitter->setObjectName("TFmeReportManage");

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    auto *leftTools = new QHBoxLayout;
    leftTools->addWidget(Button(left, "actIn", "导入", [this] {
        m_model.ImportList();
        Fill();
    }));
    // Exporting leaves the records as they are, so unlike the import above it needs no Fill.
    leftTools->addWidget(Button(left, "actOut", "导出", [this] { m_model.ExportList(); }));
    leftLayout->addLayout(leftTools);
    m_categories = new QListWidget(left);
    m_categories->setObjectName("lsbReportType");
    leftLayout->addWidget(m_categories);
    // The signal also fires with an empty text when the list loses its current item, and the model
    // then clears its kind. Fill follows in either case, so the grid never keeps the former
    // category's rows.
    connect(m_categories, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        m_model.ChooseCategory(ui::S(text));
        Fill();
    });

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    auto *tools = new QHBoxLayout;
    // Wraps an action so that the grid is redrawn after it, whatever the action returned. `run` is
    // captured by value because the returned handler outlives this constructor.
    const auto then = [this](auto run) {
        return [this, run] {
            run();
            Fill();
        };
    };
    tools->addWidget(Button(right, "actRefresh", "刷新", then([this] { m_model.Refresh(); })));
    tools->addWidget(Button(right, "actAdd", "新增", then([this] { m_model.Add(); })));
    tools->addWidget(Button(right, "actEdit", "编辑", then([this] { m_model.Edit(SelectedRow()); })));
    tools->addWidget(Button(right, "actDelete", "删除", then([this] { m_model.Delete(SelectedRow()); })));
    tools->addWidget(Button(right, "actReportOut", "导出", [this] { m_model.ExportRecord(SelectedRow()); }));
    m_setReport = Button(right, "actSetReport", kSetBranchFormatCaption,
                         then([this] { m_model.SetBranchFormat(SelectedRow()); }));
    tools->addWidget(m_setReport);
    tools->addStretch(1);
    rightLayout->addLayout(tools);
    m_grid = new QTableWidget(right);
    m_grid->setObjectName("asgReport");
    m_grid->setColumnCount(5);
    m_grid->setHorizontalHeaderLabels({QString(), ui::Q("格式名称"), ui::Q("默认"), ui::Q("报表打印方式"), ui::Q("说明")});
    m_grid->setColumnHidden(0, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The slot takes no arguments, so Qt drops the clicked cell's row and column; the row comes
    // from SelectedRow, which also turns the placeholder row into -1.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, then([this] { m_model.Edit(SelectedRow()); }));
    rightLayout->addWidget(m_grid);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button(this, "actCancel", "关闭(F12)", [this] { reject(); }));
    layout->addLayout(bottom);
    // Needs the grid and m_setReport to exist already. With no category chosen yet, a new model
    // gives one empty row and hides the branch-format button.
    Fill();
    InstallKeyRouting();
}

QPushButton *TFrmPOSReportManage::Button(QWidget *parent, const char *name, const char *caption, std::function<void()> run)
{
    auto *button = new QPushButton(ui::Q(caption), parent);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
    return button;
}

// Maps the grid's current row to a record index. With no records the grid still shows one empty
// row, so row 0 can be current while RecordCount is 0; 0 < 0 fails and the answer is -1.
int TFrmPOSReportManage::SelectedRow() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_model.RecordCount() ? row : -1;
}

void TFrmPOSReportManage::Fill()
{
    const std::vector<ReportFormatManagerModel::Row> rows = m_model.Rows();
    // Only the row count is adjusted and the table is not cleared, so the current row survives a
    // redraw as long as it still exists.
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ReportFormatManagerModel::Row &row = rows[static_cast<std::size_t>(r)];
        // The first cell is the row number and goes into the hidden column 0; the other four
        // follow the header's order.
        const QString cells[] = {QString::number(r), ui::Q(row.name), ui::Q(row.isDefault), ui::Q(row.printMode),
                                 ui::Q(row.memo)};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setForeground(row.red ? Qt::red : Qt::black);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not leak.
            m_grid->setItem(r, c, item);
        }
    }
    m_setReport->setVisible(m_model.SetReportVisible());
    m_setReport->setText(ui::Q(m_model.SetReportCaption()));
}

void TFrmPOSReportManage::OnShown()
{
    // Enter has to come before the loop below, which reads the categories it prepares.
    m_model.Enter();
    // Keeps the refill from reaching the category handler: clearing a list with a current item
    // would otherwise report an empty text and make the model drop its kind.
    const QSignalBlocker blocker(m_categories);
    m_categories->clear();
    for (const std::string &name : m_model.Categories())
        m_categories->addItem(ui::Q(name));
}

bool TFrmPOSReportManage::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    static_cast<void>(event);
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

void ShowPOSReportManage(const ui::DialogContext &context, const std::function<void(TFrmPOSReportManage &)> &runModal)
{
    ReportEnvironment &env = Environment();
    // Checked before the dereference below, since both models hold the prompt as a reference and
    // cannot do without one.
    if (env.prompt == nullptr)
        throw core::Exception("报表环境尚未设置");
    core::IPrompt &prompt = *env.prompt;
    // The runner copies `context` and is called each time the model wants a record edited.
    // Cancelling or closing the dialog gives false.
    ReportFormatManagerModel model(prompt, env.programDir, [context](ReportFormatEditModel &edit) {
        TFrmReportManage dialog(context, edit);
        return dialog.exec() == QDialog::Accepted;
    });
    // Declared after the model it refers to, so it is destroyed first and its reference stays
    // valid throughout.
    TFrmPOSReportManage window(context, model);
    if (runModal)
        runModal(window);
    else
        window.exec();
}

} // namespace reports
