/*
 * Shows a card user search: a printed number or a phone is entered, the model searches, and its
 * rows fill a grid. Typed text reaches the model only when a handler pushes it, and ShowModel then
 * writes the model's texts back into the edits, so the push has to come first. Grid rows match the
 * model's rows one to one, which lets a click pass on its row number. Unlike a query that the
 * model ends, this window is closed directly by its close button, Esc or F12.
 */
#include "cards/query/TFrmPOSCardQuery.h"

#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

// Unpacks a colour stored as 0xRRGGBB, red in the high byte: 0xFF8000 gives 255, 128, 0. Bits
// above the lowest 24 are ignored.
QColor SearchColour(std::uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

TFrmPOSCardQuery::TFrmPOSCardQuery(CardUserSearchModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_byPrinted(new QRadioButton(ui::Q(cardsearchtexts::kByCard), this))
    , m_byPhone(new QRadioButton(ui::Q(cardsearchtexts::kByPhone), this))
    , m_printed(new QLineEdit(this))
    , m_phone(new QLineEdit(this))
    , m_grid(new QTableWidget(this))
{
    setObjectName("FrmPOSCardQuery");
    setWindowTitle(ui::Q(cardsearchtexts::kCaption));
    m_byPrinted->setObjectName("rbCardNum");
    m_byPhone->setObjectName("rbPhone");
    m_printed->setObjectName("edtCardNum");
    m_phone->setObjectName("edtPhone");
    auto *printedMore = new QPushButton("...", this);
    printedMore->setObjectName("btnCardNum");
    auto *phoneMore = new QPushButton("...", this);
    phoneMore->setObjectName("btnPhone");
    auto *search = new QPushButton(ui::Q(cardsearchtexts::kSearch), this);
    search->setObjectName("btnQuery");
    auto *close = new QPushButton(ui::Q(cardsearchtexts::kClose), this);
    close->setObjectName("btnClose");
    auto *hint = new QLabel(ui::Q(cardsearchtexts::kHint), this);
    hint->setObjectName("lblHint");

    m_grid->setObjectName("asgCardUser");
    // The column count has to be set before the header labels, which are placed on existing
    // columns only. Count and titles both come from the model, so the grid follows a change there.
    m_grid->setColumnCount(CardUserSearchModel::kColumns);
    QStringList titles;
    for (const char *title : CardUserSearchModel::kTitles)
        titles << ui::Q(title);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Column 0 is filled like the others but kept out of sight, so visible cells start at index 1
    // of a row's Cells.
    m_grid->setColumnHidden(0, true);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *fields = new QGridLayout;
    fields->addWidget(m_byPrinted, 0, 0);
    fields->addWidget(m_printed, 0, 1);
    fields->addWidget(printedMore, 0, 2);
    fields->addWidget(m_byPhone, 1, 0);
    fields->addWidget(m_phone, 1, 1);
    fields->addWidget(phoneMore, 1, 2);
    fields->addWidget(search, 0, 3, 2, 1);
    fields->addWidget(close, 0, 4, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(hint);
    layout->addWidget(m_grid, 1);
    // Enter starts the search through OnDialogKey; with auto-default left on, the dialog could
    // press one of these buttons for it instead.
    for (QPushButton *button : {printedMore, phoneMore, search, close})
        button->setAutoDefault(false);

    // The typed text goes to the model before the entry step, and the redraw afterwards shows
    // whatever number the model then holds.
    connect(printedMore, &QPushButton::clicked, this, [this] {
        m_model.SetText(CardUserSearchModel::By::PrintedNum, ui::S(m_printed->text()));
        m_model.EnterPrintedNum();
        ShowModel();
    });
    connect(phoneMore, &QPushButton::clicked, this, [this] {
        m_model.SetText(CardUserSearchModel::By::Phone, ui::S(m_phone->text()));
        m_model.EnterPhone();
        ShowModel();
    });
    // A change of choice emits toggled twice, once for the button switched off and once for the
    // one switched on; only the latter is passed on. setChecked in ShowModel can also trigger
    // this, and then hands the model the choice just read from it.
    connect(m_byPrinted, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model.SetSearchBy(CardUserSearchModel::By::PrintedNum);
    });
    connect(m_byPhone, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model.SetSearchBy(CardUserSearchModel::By::Phone);
    });
    connect(search, &QPushButton::clicked, this, [this] { RunSearch(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The grid row is also the index into the model's rows, because ShowModel fills them in order
    // and the titles sit in the header, not in row 0. Sorting the grid itself would break this.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { m_model.Click(row); });
    resize(900, 560);
    ShowModel();
    InstallKeyRouting();
}

void TFrmPOSCardQuery::RunSearch()
{
    // Both texts are handed over whichever radio button is set, so the redraw after the search
    // cannot put an older text back into either edit.
    m_model.SetText(CardUserSearchModel::By::PrintedNum, ui::S(m_printed->text()));
    m_model.SetText(CardUserSearchModel::By::Phone, ui::S(m_phone->text()));
    m_model.Search();
    ShowModel();
}

void TFrmPOSCardQuery::ShowModel()
{
    using By = CardUserSearchModel::By;
    (m_model.SearchBy() == By::PrintedNum ? m_byPrinted : m_byPhone)->setChecked(true);
    m_printed->setText(ui::Q(m_model.Text(By::PrintedNum)));
    m_phone->setText(ui::Q(m_model.Text(By::Phone)));
    const auto &rows = m_model.Rows();
    // Removes the cells of the last search but keeps the header titles, which clear() would delete
    // too.
    m_grid->clearContents();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CardUserSearchModel::Row &row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < CardUserSearchModel::kColumns; ++c) {
            auto *item = new QTableWidgetItem(ui::Q(row.Cells[static_cast<std::size_t>(c)]));
            if (c == CardUserSearchModel::kBalanceColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Rows without a card keep the grid's default look; the colours and the bold flag are
            // applied only where a card stands behind the row.
            if (row.Card) {
                // Look.Font is a text colour, not a typeface. The background is optional, and
                // without one the cell keeps the grid's own.
                item->setForeground(SearchColour(row.Look.Font));
                if (row.Look.Background)
                    item->setBackground(SearchColour(*row.Look.Background));
                // font() returns a copy, so the changed font must be set back on the item to take
                // effect.
                QFont font = item->font();
                font.setBold(row.Look.Bold);
                item->setFont(font);
            }
            m_grid->setItem(r, c, item);
        }
    }
}

bool TFrmPOSCardQuery::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // These keys close the window without telling the model anything, the same as the close
    // button.
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        reject();
        return true;
    }
    // Here F2 searches and leaves the window open, while in the two query windows it confirms and
    // closes.
    if (key == core::PromptKey::Enter || key == core::PromptKey::F2) {
        RunSearch();
        return true;
    }
    return false;
}

void RunPosCardQueryWindow(CardUserSearchModel &model, const ui::DialogContext &context)
{
    // Runs modally and returns nothing; what was found or clicked stays in the model, which must
    // outlive the call.
    TFrmPOSCardQuery window(model, context);
    window.exec();
}

} // namespace cards
