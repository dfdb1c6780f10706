#include "sale/views/SaleFrameView.h"

#include "sale/SaleActions.h"
#include "sale/SaleScreenModel.h"
#include "sale/input/KeySequenceText.h"
#include "sale/views/TileGridView.h"
#include "sale/views/WeighPanelView.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "params/session/SessionState.h"
#include "core/prompt/InputGuard.h"
#include "ui/DialogContext.h"
#include "ui/GridColumns.h"
#include "ui/ItemPictures.h"
#include "ui/KeysAhead.h"
#include "ui/TouchKeyboard.h"
#include "ui/ime/ImeChooser.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sale {

namespace {

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

//! A one-line label of a text from the till's data (the header, the user, the hotline, the member
//! hint): it takes the width it is given and cuts its text there with "…", so that a long text
//! never widens the screen past its window.
class SaleElidingLabel final : public QLabel
{
public:
    explicit SaleElidingLabel(QWidget *parent) : QLabel(parent) { setMinimumWidth(1); }
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

QLabel *Labelled(QWidget *parent, const char *name, QGridLayout *grid, int column, const char *caption)
{
    auto *title = new QLabel(QString::fromUtf8(caption), parent);
    auto *value = new QLabel(QStringLiteral("0.00"), parent);
    value->setObjectName(QString::fromLatin1(name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = value->font();
    font.setPointSize(16);
    font.setBold(true);
    value->setFont(font);
    grid->addWidget(title, 0, column);
    grid->addWidget(value, 1, column);
    return value;
}

//! A cell's text keeps a margin on each side; one digit's width covers it in every style.
int SaleCellMargins(const QFontMetrics &metrics)
{
    return 2 * metrics.horizontalAdvance(QLatin1Char('0'));
}

//! The line grid's own columns, for a tenant without a grid setting: the row number and the
//! four figures as wide as a row number of 999 and figures of up to 99,999.00 (or their
//! headers, when wider), the item name the rest. The grid is never narrower than eight
//! characters of a name beside them, so a name is never cut to a character or two. The widths
//! are worked out here, once per layout: a header that measured its columns' contents would
//! measure every row again for each cell written.
void ApplyDesignColumns(QTableWidget &grid)
{
    QHeaderView &header = *grid.horizontalHeader();
    const QFontMetrics metrics(grid.font());
    const QFontMetrics headerMetrics(header.font());
    const int cellMargins = SaleCellMargins(metrics);
    const auto widthOf = [&](int column, const QString &sample) {
        const QTableWidgetItem *title = grid.horizontalHeaderItem(column);
        const int titleWidth = title ? headerMetrics.horizontalAdvance(title->text()) : 0;
        return std::max(metrics.horizontalAdvance(sample), titleWidth) + cellMargins;
    };
    const QString figure = QStringLiteral("99,999.00");
    const QString samples[] = {QStringLiteral("999"), QString(), QStringLiteral("9,999.000"), figure, figure, figure};
    int width = 0;
    for (int column = 0; column < grid.columnCount() && column < 6; ++column) {
        if (column == 1) {
            header.setSectionResizeMode(column, QHeaderView::Stretch);
            width += 8 * metrics.horizontalAdvance(QString::fromUtf8("商")) + cellMargins;
            continue;
        }
        header.setSectionResizeMode(column, QHeaderView::Interactive);
        const int columnWidth = widthOf(column, samples[column]);
        grid.setColumnWidth(column, columnWidth);
        width += columnWidth;
    }
    width += 2 * grid.frameWidth() + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    grid.setMinimumWidth(width);
}

//! The saved column settings on the line grid (see ui::ApplyGridCustomSetting). Without columns
//! the grid keeps its design.
void ApplyColumnSettings(QTableWidget &grid, const model::TGridCustomSetting &setting)
{
    ui::ApplyGridCustomSetting(grid, &setting, grid.currentRow());
}

} // namespace

//! The line grid's cells as the standard delegate paints them, each kept as the picture it
//! painted: every change of the order repaints the grid's whole viewport, and measuring, eliding
//! and shaping the text of every cell again was most of a repaint. A kept picture is used while
//! all that the cell is painted from (its text, size, font, alignment, colours and state) is
//! the same; it is painted over the same plain background into an image of the target's format,
//! so it holds the very pixels a direct painting gives. Selected or focused cells, cells over the
//! grid's background picture and painters that are not plain translations paint directly.
class SaleFrameView::CellPictures final : public QStyledItemDelegate
{
public:
    CellPictures(QTableWidget &grid, std::function<bool()> overPicture)
        : QStyledItemDelegate(&grid)
        , m_grid(grid)
        , m_overPicture(std::move(overPicture))
    {
        setObjectName(QStringLiteral("saleCellDelegate"));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QImage *target = TargetImage(*painter);
        const QWidget &viewport = *m_grid.viewport();
        const QPalette &palette = viewport.palette();
        const QBrush &background = palette.brush(palette.currentColorGroup(), viewport.backgroundRole());
        constexpr QStyle::State kDirect = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
        constexpr QStyleOptionViewItem::ViewItemFeatures kOwnPictures = QStyleOptionViewItem::HasCheckIndicator
                                                                        | QStyleOptionViewItem::HasDecoration
                                                                        | QStyleOptionViewItem::Alternate;
        if (!target || (opt.state & kDirect) || (opt.features & kOwnPictures) || opt.rect.isEmpty()
            || background.style() != Qt::SolidPattern || !WholeTranslation(*painter)
            || target->devicePixelRatio() != 1.0 || (m_overPicture && m_overPicture())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                 : QPalette::Active;
        // The text last: nothing it holds can be read as another part.
        const QString key = QString::number(opt.rect.width()) + u'x' + QString::number(opt.rect.height()) + u'|'
                            + opt.font.key() + u'|'
                            + QString::number(static_cast<int>(opt.displayAlignment) | static_cast<int>(opt.textElideMode) << 16)
                            + u'|' + QString::number(static_cast<int>(opt.state)) + u'|'
                            + QString::number(static_cast<int>(opt.features)) + u'|'
                            + QString::number(opt.palette.color(group, QPalette::Text).rgba()) + u'|'
                            + QString::number(background.color().rgba()) + u'|'
                            + QString::number(static_cast<int>(target->format()) | static_cast<int>(opt.direction) << 8)
                            + u'|' + opt.text;
        auto kept = m_kept.constFind(key);
        if (kept == m_kept.constEnd()) {
            QImage picture(opt.rect.size(), target->format());
            picture.fill(background.color());
            QPainter cell(&picture);
            cell.setRenderHints(painter->renderHints());
            cell.translate(-opt.rect.topLeft());
            QStyledItemDelegate::paint(&cell, option, index);
            cell.end();
            const qsizetype bytes = picture.sizeInBytes();
            if (m_keptBytes + bytes > kKeptBytes) {
                m_kept.clear();
                m_keptBytes = 0;
            }
            m_keptBytes += bytes;
            kept = m_kept.insert(key, std::move(picture));
        }
        painter->drawImage(opt.rect.topLeft(), *kept);
        ++m_keptPaints;
    }

    //! The cells painted from a kept picture so far.
    int KeptPaints() const { return m_keptPaints; }
    //! The pictures kept.
    int Kept() const { return static_cast<int>(m_kept.size()); }
    //! Drops the kept pictures: the order they were painted for has ended, and the next order's
    //! lines are others (a day of sales would otherwise keep the cells of many orders).
    void Forget()
    {
        m_kept.clear();
        m_keptBytes = 0;
    }

private:
    //! Enough for the cells of a few screens of lines.
    static constexpr qsizetype kKeptBytes = 16 * 1024 * 1024;

    //! The painter only moves by whole pixels and paints over what is there as it is.
    static bool WholeTranslation(const QPainter &painter)
    {
        const QTransform &transform = painter.transform();
        return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
               && transform.dy() == std::floor(transform.dy()) && painter.opacity() == 1.0
               && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    }

    static const QImage *TargetImage(QPainter &painter)
    {
        QPaintEngine *engine = painter.paintEngine();
        QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
        return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
    }

    QTableWidget &m_grid;
    std::function<bool()> m_overPicture;
    mutable QHash<QString, QImage> m_kept;
    mutable qsizetype m_keptBytes = 0;
    mutable int m_keptPaints = 0;
};

//! The line grid's background picture (stock-check, return or practice mode), painted behind
//! the cells at the place the model gives a 280 by 110 picture.
class SaleFrameView::GridPicture final : public QObject
{
public:
    explicit GridPicture(QTableWidget &grid) : QObject(&grid), m_grid(grid) { grid.viewport()->installEventFilter(this); }

    void Show(const std::string &name, const std::string &words)
    {
        if (name == m_name && words == m_words)
            return;
        if (name != m_name) {
            m_picture = QPixmap();
            if (!name.empty())
                if (const std::optional<QPixmap> picture = ui::ResourcePicture(name))
                    m_picture = ui::StretchBitmap(*picture, kWidth, kHeight);
        }
        m_name = name;
        m_words = words;
        m_grid.viewport()->update();
    }
    const std::string &Words() const { return m_words; }
    //! Something is painted behind the cells.
    bool Showing() const { return !m_picture.isNull() || !m_words.empty(); }
    //! Where the picture sits on the grid now.
    QRect Place() const
    {
        const TSaleScreenModel::TPicturePlace place = TSaleScreenModel::StockCheckPicturePlace(m_grid.width(), m_grid.height());
        return {place.Left, place.Top, kWidth, kHeight};
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Painted before the grid paints its cells, which leave the picture showing through.
        if (event->type() == QEvent::Paint && (!m_picture.isNull() || !m_words.empty())) {
            QPainter painter(m_grid.viewport());
            const QRect place = Place();
            if (!m_picture.isNull())
                painter.drawPixmap(place, m_picture);
            if (!m_words.empty()) {
                // The mode in words over the picture's place, in the colour of a warning.
                QFont font = m_grid.font();
                font.setBold(true);
                font.setPixelSize(kWordsPixels);
                const QString words = QString::fromStdString(m_words);
                while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(words) > kWidth - 8)
                    font.setPixelSize(font.pixelSize() - 2);
                painter.setFont(font);
                painter.setPen(QColor(0xC0, 0x20, 0x20));
                painter.drawText(place, Qt::AlignCenter, words);
            }
        }
        return false;
    }

private:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 110;
    static constexpr int kWordsPixels = 36;
    QTableWidget &m_grid;
    std::string m_name;
    std::string m_words;
    QPixmap m_picture;
};

SaleFrameView::SaleFrameView(TSaleScreenModel &model, TSaleActionRunner &actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("FmeRetailPos"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto *head = new QHBoxLayout;
    m_header = new SaleElidingLabel(this);
    m_header->setObjectName(QStringLiteral("pnlHead"));
    m_user = new SaleElidingLabel(this);
    m_user->setObjectName(QStringLiteral("lblUser"));
    m_user->installEventFilter(this);
    m_hotline = new SaleElidingLabel(this);
    m_hotline->setObjectName(QStringLiteral("lblCompanyAgnt"));
    head->addWidget(m_header, 1);
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
        m_counts[i] = new QLabel(QString::number(i + 1), this);
        m_counts[i]->setObjectName(QStringLiteral("imgCount%1").arg(i + 1));
        m_counts[i]->hide();
        m_counts[i]->installEventFilter(this);
        head->addWidget(m_counts[i]);
    }
    for (std::size_t i = 0; i < m_orderBadges.size(); ++i) {
        m_orderBadges[i] = new QLabel(i == 0 ? QStringLiteral("订单") : QString::number(i), this);
        m_orderBadges[i]->setObjectName(i == 0 ? QStringLiteral("imgOrder") : QStringLiteral("imgOrder%1").arg(i));
        m_orderBadges[i]->hide();
        m_orderBadges[i]->installEventFilter(this);
        head->addWidget(m_orderBadges[i]);
    }
    m_marquee = new QLabel(this);
    m_marquee->setObjectName(QStringLiteral("MqStatus"));
    m_marquee->setStyleSheet(QStringLiteral("QLabel { color: #ffffff; background: #d9001b; font-weight: bold; padding: 0 8px; }"));
    m_marquee->setCursor(Qt::PointingHandCursor);
    m_marquee->hide();
    m_marquee->installEventFilter(this);
    head->addWidget(m_marquee);
    head->addWidget(m_hotline);
    head->addWidget(m_user);
    root->addLayout(head);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_grid = new QTableWidget(2, 6, this);
    m_grid->setObjectName(QStringLiteral("asgOrderDetail"));
    // The headers are the names the saved column settings refer to.
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("商品项目"), QStringLiteral("数量"),
                                       QStringLiteral("单价"), QStringLiteral("优惠金额"), QStringLiteral("小计金额")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ApplyDesignColumns(*m_grid);
    left->addWidget(m_grid, 1);
    // A tap chooses a line for the keys under the grid; the keys stay with the input box, so the
    // scan after the tap is sold, wherever on the grid the tap landed.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->horizontalHeader()->setFocusPolicy(Qt::NoFocus);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        m_model.OrderGridClick(row + 1, col);
        m_model.FocusInput();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        m_model.OrderGridClick(0, col);
        m_model.FocusInput();
    });

    m_weigh = new WeighPanelView(this);
    m_weigh->setFixedHeight(90);
    left->addWidget(m_weigh);

    auto *totals = new QGridLayout;
    m_total = Labelled(this, "lblTotalMoney", totals, 0, "合计");
    m_discount = Labelled(this, "lblOrderDiscount", totals, 1, "折扣");
    m_payable = Labelled(this, "lblPaymentMoney", totals, 2, "应收");
    left->addLayout(totals);
    m_card = new SaleElidingLabel(this);
    m_card->setObjectName(QStringLiteral("lblCard"));
    left->addWidget(m_card);
    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("lblPosTips"));
    m_tip->setTextFormat(Qt::RichText);
    // The tip line wraps: a settled sale's change is shown whole, in large type, and a long
    // tip grows the line's height, never the screen's width.
    m_tip->setWordWrap(true);
    m_tip->setAutoFillBackground(true);
    QPalette tipPalette = m_tip->palette();
    tipPalette.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    tipPalette.setColor(QPalette::WindowText, Qt::white);
    m_tip->setPalette(tipPalette);
    left->addWidget(m_tip);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("edtInput"));
    left->addWidget(m_input);
    BindInputBox(*m_input, m_model);
    // The model took the typed text: it is the text the box and the model agree on, and what
    // was selected is gone.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_modelInputText = text.toStdString();
        m_inputSelected = false;
    });
    // Standard EAN-13 codes (13 characters from "69") left out of the pinyin tile search.
    m_ean13 = new QCheckBox(QStringLiteral("过滤标准EAN13位条码"), this);
    m_ean13->setObjectName(QStringLiteral("chkBacrcode"));
    m_ean13->setChecked(m_model.Ean13Filter);
    m_ean13->setFocusPolicy(Qt::NoFocus);
    connect(m_ean13, &QCheckBox::toggled, this, [this](bool on) {
        m_model.Ean13Filter = on;
        m_model.FocusInput();
    });
    left->addWidget(m_ean13);
    BuildKeypads();
    left->addWidget(m_keypad);
    left->addWidget(m_numericPad);
    // The item query's keyboards, at the left edge below the input box.
    for (ETouchKeyboard keyboard : {ETouchKeyboard::Letter, ETouchKeyboard::Full, ETouchKeyboard::Other}) {
        QWidget *panel = BuildKeyboard(keyboard);
        m_keyboards.at(static_cast<std::size_t>(keyboard)) = panel;
        left->addWidget(panel, 0, Qt::AlignLeft);
    }
    body->addLayout(left, 3);

    auto *detailBar = new QVBoxLayout;
    for (int i = 0; i < 10; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(i < 9 ? QStringLiteral("btnDetail%1").arg(i + 1) : QStringLiteral("btnClientItemHistory"));
        BindButton(button, 1, i);
        m_detail.push_back(button);
        detailBar->addWidget(button);
    }
    detailBar->addStretch(1);
    body->addLayout(detailBar);

    // The item and category tiles fill these panels.
    auto *tiles = m_tiles = new TilePanel(m_model, this);
    tiles->setObjectName(QStringLiteral("pnlPosItem"));
    body->addWidget(tiles, 4);
    root->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    for (int i = 0; i < 13; ++i) {
        // Equal slots: a caption longer than its slot (at 1024 pixels "生成内部申请单") takes two
        // lines.
        auto *button = new ui::CaptionButton(this);
        button->setObjectName(QStringLiteral("btnSP%1").arg(i + 1));
        button->setMinimumHeight(60);
        TakeEqualSlot(*button);
        BindButton(button, 0, i);
        m_main.push_back(button);
        bottom->addWidget(button, 1);
    }
    root->addLayout(bottom);

    m_messageTimer = new QTimer(this);
    m_messageTimer->setInterval(500);
    connect(m_messageTimer, &QTimer::timeout, this, [this] { m_model.BlinkMessageIcon(); });

    m_model.FocusInputPort = [this] {
        if (!m_input->isVisible() || !m_input->isEnabled())
            return;
        m_input->setFocus();
        // A refused text the cashier has not typed over since comes back selected: a tap
        // elsewhere (a tile, a key, a window) took the selection along with the focus.
        if (m_inputSelected && !m_input->text().isEmpty() && m_input->text().toStdString() == m_modelInputText)
            m_input->selectAll();
    };
    m_model.ShortcutReader = IsReadableKeySequence;
    m_model.EnglishInputPort = [this] {
        const bool hadInputMethod = m_input->testAttribute(Qt::WA_InputMethodEnabled);
        ui::ApplyInputMethodChoice(*m_input, true);
        return hadInputMethod;
    };
    m_model.CurrentGridColumnsPort = [this](bool lineGrid) { return CurrentColumns(lineGrid); };
    m_gridPicture = new GridPicture(*m_grid);
    m_cells = new CellPictures(*m_grid, [picture = m_gridPicture] { return picture->Showing(); });
    m_grid->setItemDelegate(m_cells);
    // The keys that save the grids' layouts are the screen's own: they work whatever the
    // configured shortcuts are, and are not among those a showing binds and leaving removes.
    for (const char *name : {"actInitCalcGrid", "actInitDetailGrid"}) {
        const TSaleAction *design = FindSaleAction(name);
        if (!design || !*design->Shortcut)
            continue;
        auto *key = new QAction(this);
        key->setObjectName(QString::fromLatin1(name));
        key->setShortcut(QKeySequence::fromString(QString::fromLatin1(design->Shortcut), QKeySequence::PortableText));
        key->setShortcutContext(Qt::WindowShortcut);
        connect(key, &QAction::triggered, this, [this, action = std::string(name)] { RunAction(action); });
        addAction(key);
        m_layoutKeys.push_back(key);
    }
    ChooseInputMethod = [this](QLineEdit &box) {
        // The box's own setting is released; the chooser decides what it gets.
        box.setAttribute(Qt::WA_InputMethodEnabled, true);
        ui::ChooseInputMethod(ui::DialogContext{}, &box, this);
    };
    m_model.Changed = [this] { Render(); };
    Render();
}

//! The sale screen's keys take every tap: they open no dialog whose opening tap could type.
struct SaleFrameView::KeyGuard
{
    KeyGuard() { Guard.Start(); }
    core::SystemClock Clock;
    core::InputGuard Guard{Clock, 0};
};

void SaleFrameView::SetInputText(const QString &text)
{
    m_input->setText(text);
    m_input->setCursorPosition(static_cast<int>(text.size()));
    m_modelInputText = text.toStdString();
    m_model.InputChanged(m_modelInputText);
}

void SaleFrameView::BuildKeypads()
{
    using Kind = ui::KeypadKey::Kind;
    m_keyGuard = std::make_unique<KeyGuard>();
    const auto square = [](ui::TouchKeypad *pad) {
        pad->layout()->setSpacing(0);
        pad->layout()->setContentsMargins(0, 0, 0, 0);
    };
    // Beside the input box: the digits and Backspace type, "确定" is Enter, "清除" empties the
    // box and "00" adds two zeros at its end.
    m_keypad = new ui::TouchKeypad(m_input,
                                   ui::DigitKeys({{Kind::Back, QStringLiteral("退格"), {}},
                                                  {Kind::Clear, QStringLiteral("清除"), {}},
                                                  {Kind::Ok, QStringLiteral("确定"), {}},
                                                  {Kind::Double, QStringLiteral("00"), {}}}),
                                   3, m_keyGuard->Guard, this);
    m_keypad->setObjectName(QStringLiteral("pnlBarNum"));
    m_keypad->SetCaretToEnd(true);
    m_keypad->onCommand = [this](Kind kind) {
        if (kind == Kind::Clear)
            SetInputText({});
        else if (kind == Kind::Double)
            SetInputText(m_input->text() + QStringLiteral("00"));
        else if (kind == Kind::Ok)
            ui::PostKeyTo(m_input, Qt::Key_Return, QStringLiteral("\r"));
    };
    // The numeric pad searches item codes: its keys put "#" before a text that has none.
    m_numericPad = new ui::TouchKeypad(
        m_input, ui::DigitKeys({{Kind::Back, QStringLiteral("退格"), {}}, {Kind::Clear, QStringLiteral("清除"), {}}}), 3,
        m_keyGuard->Guard, this);
    m_numericPad->setObjectName(QStringLiteral("pnlKeyBoardNum"));
    m_numericPad->SetCaretToEnd(true);
    square(m_numericPad);
    m_numericPad->onCommand = [this](Kind kind) {
        if (kind == Kind::Clear)
            SetInputText({});
    };
    for (QPushButton *key : m_numericPad->findChildren<QPushButton *>())
        if (key->text() != QStringLiteral("清除"))
            connect(key, &QPushButton::pressed, this, [this] {
                if (!m_input->text().contains(QLatin1Char('#')))
                    SetInputText(QLatin1Char('#') + m_input->text());
            });
    m_numericPad->hide();
}

QWidget *SaleFrameView::BuildKeyboard(ETouchKeyboard keyboard)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(TouchKeyboardPanelName(keyboard)));
    auto *grid = new QGridLayout(panel);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::vector<TTouchKey> &keys = TouchKeyboardKeys(keyboard);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto *button = new QPushButton(Q(keys[i].Caption), panel);
        button->setObjectName(QStringLiteral("key%1").arg(i));
        // The keys never take the focus from the input box they type into.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        const int index = static_cast<int>(i);
        grid->addWidget(button, index / 10, index % 10);
        connect(button, &QPushButton::clicked, this, [this, keyboard, index] { ClickKeyboardKey(keyboard, index); });
    }
    panel->hide();
    return panel;
}

void SaleFrameView::ClickKeyboardKey(ETouchKeyboard keyboard, int index)
{
    const std::vector<TTouchKey> &keys = TouchKeyboardKeys(keyboard);
    if (index < 0 || static_cast<std::size_t>(index) >= keys.size())
        return;
    const TTouchKey &key = keys[static_cast<std::size_t>(index)];
    bool &capitals = m_capitals.at(static_cast<std::size_t>(keyboard));
    const auto typed = [&key, capitals] {
        const QChar ch = QChar::fromLatin1(key.Ch);
        return capitals ? ch.toUpper() : ch.toLower();
    };
    const auto qtKey = [&key] {
        return key.Ch >= 'A' && key.Ch <= 'Z' ? Qt::Key_A + (key.Ch - 'A') : Qt::Key_0 + (key.Ch - '0');
    };
    switch (key.Click) {
    case ETouchKeyClick::Type:
    case ETouchKeyClick::PostLetter:
        // Key events, not text: an input method on the box composes the letters.
        ui::PostKeyTo(m_input, qtKey(), QString(typed()));
        break;
    case ETouchKeyClick::TypeBackspace:
    case ETouchKeyClick::PostBackspace:
        ui::PostKeyTo(m_input, Qt::Key_Backspace, QString(QChar(8)));
        break;
    case ETouchKeyClick::CapsLock:
        capitals = !capitals;
        break;
    case ETouchKeyClick::InputMethod:
        m_input->setFocus();
        m_input->end(false);
        if (ChooseInputMethod)
            ChooseInputMethod(*m_input);
        break;
    case ETouchKeyClick::ChangeEnglish:
        m_actions.Run("actChangeEnglish");
        break;
    case ETouchKeyClick::Clear:
        SetInputText({});
        m_input->setFocus();
        break;
    }
}

void SaleFrameView::RenderKeyboards()
{
    using K = TSaleScreenModel::EQueryKeyboard;
    const TSaleViewState &view = m_model.View();
    const K shown = m_model.QueryKeyboard;
    // The item query's modes: the Chinese keyboard is the letter keyboard with its input-method
    // key, the letter mode the other keyboard, and the full keyboard for the tenants that use it.
    const std::pair<ETouchKeyboard, const TKeyboardGeometry *> panels[] = {
        {ETouchKeyboard::Letter, &view.Keyboards.Letter},
        {ETouchKeyboard::Full, &view.Keyboards.Full},
        {ETouchKeyboard::Other, &view.Keyboards.Other}};
    for (const auto &[keyboard, geometry] : panels) {
        QWidget *panel = m_keyboards.at(static_cast<std::size_t>(keyboard));
        if (panel->size() != QSize(geometry->PanelWidth, geometry->PanelHeight)) {
            panel->setFixedSize(geometry->PanelWidth, geometry->PanelHeight);
            for (QPushButton *key : panel->findChildren<QPushButton *>())
                key->setFixedSize(geometry->KeyWidth, geometry->KeyHeight);
        }
        if (m_renderedKeyboard != static_cast<int>(shown))
            panel->setVisible((keyboard == ETouchKeyboard::Letter && shown == K::Chinese)
                              || (keyboard == ETouchKeyboard::Full && shown == K::Full)
                              || (keyboard == ETouchKeyboard::Other && shown == K::Letter));
    }
    // Shown and hidden when the model's choice changes; between changes a panel stays as it is.
    if (m_renderedKeyboard != static_cast<int>(shown))
        m_numericPad->setVisible(shown == K::Numeric);
    m_renderedKeyboard = static_cast<int>(shown);
}

std::unique_ptr<model::TGridCustomSetting> SaleFrameView::CurrentColumns(bool lineGrid) const
{
    // The item's name stays on the line grid.
    if (lineGrid)
        return ui::BuildGridCustomSettingNamed(*m_grid, objectName().toStdString(), {1});
    // The weighing grid shows its titles in its first row, not in its header.
    QTableWidget &grid = *m_weigh->Grid();
    auto setting = std::make_unique<model::TGridCustomSetting>();
    setting->GridName = (objectName() + grid.objectName()).toStdString();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem *header = grid.item(0, c);
        const QString title = header ? header->text().trimmed() : QString();
        if (title.isEmpty())
            continue;
        model::TColumnCustomSetting *column = setting->GetColSettings()->Add();
        column->ColIndex = c;
        column->ColName = title.toStdString();
        column->ColVisable = !grid.isColumnHidden(c);
        column->ColWidth = column->ColVisable ? grid.columnWidth(c) : 64;
    }
    return setting;
}

SaleFrameView::~SaleFrameView()
{
    m_model.Changed = nullptr;
    m_model.FocusInputPort = nullptr;
    m_model.ShortcutReader = nullptr;
    m_model.EnglishInputPort = nullptr;
    m_model.CurrentGridColumnsPort = nullptr;
}

void SaleFrameView::BindShortcuts()
{
    const std::vector<TShortcutBinding> &wanted = m_model.View().Shortcuts;
    const bool same = std::equal(wanted.begin(), wanted.end(), m_boundShortcuts.begin(), m_boundShortcuts.end(),
                                 [](const TShortcutBinding &a, const TShortcutBinding &b) {
                                     return a.Key == b.Key && a.Action == b.Action;
                                 });
    if (same)
        return;
    for (QShortcut *shortcut : m_shortcuts)
        delete shortcut;
    m_shortcuts.clear();
    m_boundShortcuts = wanted;
    // Two actions on one key would make the toolkit run neither: the first keeps the key (F1,
    // F12 and the tile picks come first), a later entry is logged and left out, and a layout
    // key the configuration takes over is switched off meanwhile.
    std::vector<QKeySequence> taken;
    for (const TShortcutBinding &binding : m_boundShortcuts) {
        const QKeySequence key = QKeySequence::fromString(Q(binding.Key), QKeySequence::PortableText);
        if (std::find(taken.begin(), taken.end(), key) != taken.end()) {
            m_model.Env().Session->Log().LogError(core::Format("快捷键[%s]设置出错.", binding.Key));
            continue;
        }
        taken.push_back(key);
        auto *shortcut = new QShortcut(key, this);
        shortcut->setObjectName(Q(binding.Action));
        connect(shortcut, &QShortcut::activated, this, [this, action = binding.Action] { RunAction(action); });
        m_shortcuts.push_back(shortcut);
    }
    for (QAction *layoutKey : m_layoutKeys)
        layoutKey->setEnabled(std::find(taken.begin(), taken.end(), layoutKey->shortcut()) == taken.end());
}

void SaleFrameView::RenderWeighPanel()
{
    IScale *scale = m_model.Env().Scale;
    if (scale != m_listenedScale) {
        // The scale and the view each may go first: the listener checks that the view is there.
        m_listenedScale = scale;
        if (scale)
            scale->SetPanelListener([view = QPointer<SaleFrameView>(this)] {
                if (view)
                    view->RenderWeighPanel();
            });
    }
    const TSaleViewState &view = m_model.View();
    m_weigh->setVisible(view.WeighPanelVisible);
    m_weigh->SetSavedColumns(view.CalcGridSetting);
    if (scale)
        m_weigh->Render(scale->Panel());
}

void SaleFrameView::BindButton(QPushButton *button, int group, int index)
{
    connect(button, &QPushButton::clicked, this, [this, group, index] {
        const TScreenButtons &buttons = m_model.View().Buttons;
        const auto &list = group == 0 ? buttons.Main : buttons.Detail;
        if (static_cast<std::size_t>(index) < list.size())
            RunAction(std::string(list[static_cast<std::size_t>(index)].Action));
        else if (group == 0 && index == 12)
            RunAction("actExit");
        else
            m_model.FocusInput();
    });
}

void SaleFrameView::RunAction(const std::string &action)
{
    // The screen is painted once, when the action is over, however many changes it made.
    {
        const TSaleScreenModel::TViewBatch batch(m_model);
        // the keys typed after the tap, while the action opens its window, go to that window
        const ui::TOpeningWindow opening;
        m_actions.Run(action);
    }
    m_model.FocusInput();
}

void SaleFrameView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // The screen opens with the input box taking the keys, whether it was entered before or
    // after it was shown: the first scan types into it, and does not first move the focus
    // from the line grid and paint the grid again.
    if (!event->spontaneous())
        m_model.FocusInput();
}

bool SaleFrameView::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog opened in the middle of an action covers the screen: what the action changed so
    // far is painted first, so that the dialog's question stands over the screen it is about.
    if (event->type() == QEvent::WindowBlocked && watched == m_watchedWindow) {
        m_model.FlushView();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease
        && std::find(m_counts.begin(), m_counts.end(), watched) != m_counts.end()) {
        m_model.MessageIconClick();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease
        && std::find(m_orderBadges.begin(), m_orderBadges.end(), watched) != m_orderBadges.end()) {
        m_model.OrderBadgeClick();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_marquee) {
        m_model.MarqueeClick();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_user) {
        m_model.UserLabelClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int SaleFrameView::KeptCellPaints() const
{
    return m_cells->KeptPaints();
}

int SaleFrameView::KeptCellPictures() const
{
    return m_cells->Kept();
}

void SaleFrameView::RenderCell(int row, int column, const TDetailRowView &line)
{
    const QString text = Q(line.Cells[static_cast<std::size_t>(column)]);
    QTableWidgetItem *cell = m_grid->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem(text);
        cell->setTextAlignment((TDetailRowView::RightAligned(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        m_grid->setItem(row, column, cell);
    } else if (cell->text() != text) {
        cell->setText(text);
    }
    if (column == 2) {
        if (line.QuantityColour == EQuantityColour::Red)
            cell->setForeground(QBrush(QColor(0xFF, 0, 0)));
        else if (line.QuantityColour == EQuantityColour::Blue)
            cell->setForeground(QBrush(QColor(0, 0, 0xFF)));
        else if (cell->data(Qt::ForegroundRole).isValid())
            cell->setData(Qt::ForegroundRole, QVariant());
    }
    if (line.StruckThrough) {
        QFont font = m_grid->font();
        font.setStrikeOut(true);
        cell->setFont(font);
    } else if (cell->data(Qt::FontRole).isValid()) {
        cell->setData(Qt::FontRole, QVariant());
    }
    // The design's widths hold the usual figures; a larger one widens its column, measured
    // here on the one cell written and never over the whole column.
    if (!m_appliedColumns && column != 1) {
        const QFontMetrics metrics(m_grid->font());
        const int wanted = metrics.horizontalAdvance(text) + SaleCellMargins(metrics);
        if (wanted > m_grid->columnWidth(column))
            m_grid->setColumnWidth(column, wanted);
    }
}

void SaleFrameView::RenderLines(const std::vector<TDetailRowView> &rows)
{
    const int lines = static_cast<int>(rows.size());
    if (lines == 0 && !m_shownRows.empty())
        m_cells->Forget();
    // The grid keeps at least two rows; those without a line stay empty.
    const int shown = std::max(lines, 2);
    if (m_grid->rowCount() != shown)
        m_grid->setRowCount(shown);
    for (int r = lines; r < shown; ++r)
        for (int c = 0; c < m_grid->columnCount(); ++c)
            delete m_grid->takeItem(r, c);
    if (m_shownRows.size() > rows.size())
        m_shownRows.resize(rows.size());
    const auto same = [](const TDetailRowView &a, const TDetailRowView &b) {
        return a.Cells == b.Cells && a.QuantityColour == b.QuantityColour && a.StruckThrough == b.StruckThrough;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool known = r < m_shownRows.size();
        if (known && same(m_shownRows[r], rows[r]))
            continue;
        for (int c = 0; c < 6; ++c)
            RenderCell(static_cast<int>(r), c, rows[r]);
        if (known)
            m_shownRows[r] = rows[r];
        else
            m_shownRows.push_back(rows[r]);
    }
}

void SaleFrameView::Render()
{
    const TSaleViewState &view = m_model.View();
    RenderWeighPanel();
    BindShortcuts();
    if (!view.WeighTotalText.empty())
        m_weigh->Grid()->item(1, 2)->setText(Q(view.WeighTotalText));
    m_total->setText(Q(view.Summary.Total));
    m_discount->setText(Q(view.Summary.Discount));
    m_payable->setText(Q(view.Summary.Payable));
    // The member on the order, else the saving a member would have.
    m_card->setText(Q(view.CardLabel.empty() ? view.Summary.CardHint : view.CardLabel));
    m_tip->setVisible(view.TipVisible);
    m_tip->setText(QStringLiteral("<font color=\"white\">%1</font>").arg(Q(view.TipHtml)));
    m_user->setText(Q(view.UserLabel));
    m_hotline->setText(Q(view.HotlineText));
    m_hotline->setVisible(!view.ShowLogo);
    m_keypad->setVisible(m_model.KeypadVisible);
    // The numeric pad takes the size the keyboards have on this screen.
    const TKeyboardGeometry &pad = view.Keyboards.Numeric;
    if (m_numericPad->size() != QSize(pad.PanelWidth, pad.PanelHeight)) {
        m_numericPad->setFixedSize(pad.PanelWidth, pad.PanelHeight);
        for (QPushButton *key : m_numericPad->findChildren<QPushButton *>())
            key->setFixedSize(pad.KeyWidth, pad.KeyHeight);
    }
    m_header->setText(Q(view.HeaderText));
    RenderKeyboards();

    if (view.LineGridSetting != m_appliedColumns) {
        m_appliedColumns = view.LineGridSetting;
        if (m_appliedColumns)
            ApplyColumnSettings(*m_grid, *m_appliedColumns);
        else
            ApplyDesignColumns(*m_grid);
    }
    RenderLines(view.Rows);
    if (view.SelectedRow >= 0 && view.SelectedRow < m_grid->rowCount()) {
        m_grid->selectRow(view.SelectedRow);
        m_grid->scrollToItem(m_grid->item(view.SelectedRow, 0));
    }
    m_gridPicture->Show(view.GridBackground, m_model.GridPictureWords());
    m_grid->setEnabled(view.LineGridEnabled);

    const TScreenButtons &buttons = view.Buttons;
    for (std::size_t i = 0; i < m_main.size(); ++i) {
        if (i < buttons.Main.size()) {
            m_main[i]->SetCaption(Q(buttons.Main[i].Caption));
            m_main[i]->setProperty("action", Q(buttons.Main[i].Action));
            m_main[i]->setVisible(buttons.Main[i].Visible);
        } else {
            // The thirteenth button keeps its design action: leaving the screen.
            m_main[i]->SetCaption(QStringLiteral("退出"));
            m_main[i]->setProperty("action", QStringLiteral("actExit"));
        }
    }
    for (std::size_t i = 0; i < m_detail.size() && i < buttons.Detail.size(); ++i) {
        m_detail[i]->setText(Q(buttons.Detail[i].Caption));
        m_detail[i]->setProperty("action", Q(buttons.Detail[i].Action));
        m_detail[i]->setVisible(buttons.Detail[i].Visible);
    }
    // Buttons of actions switched off on this screen are greyed.
    const auto enable = [&view](QPushButton *button) {
        button->setEnabled(view.DisabledActions.count(button->property("action").toString().toStdString()) == 0);
    };
    std::for_each(m_main.begin(), m_main.end(), enable);
    std::for_each(m_detail.begin(), m_detail.end(), enable);
    for (std::size_t i = 0; i < m_counts.size(); ++i)
        m_counts[i]->setVisible(static_cast<int>(i) == view.MessageIcon && view.MessageIconVisible);
    // the count of new online orders: the picture, one badge, and the online-order key's caption
    m_orderBadges[0]->setVisible(view.OrderPictureVisible && !view.OnlineOrderCaption.empty()
                                 && view.OnlineOrderCaption != "  ");
    for (std::size_t i = 0; i < view.OrderBadges.size(); ++i)
        m_orderBadges[i + 1]->setVisible(view.OrderBadges[i]);
    m_marquee->setText(Q(view.MarqueeCaption));
    m_marquee->setVisible(view.MarqueeVisible);
    for (std::size_t i = 0; i < m_main.size() && i < buttons.Main.size(); ++i)
        if (buttons.Main[i].Action == "actOnlineOrder" && !view.OnlineOrderCaption.empty())
            m_main[i]->SetCaption(Q(buttons.Main[i].Caption
                                    + (view.OnlineOrderCaption == "  " ? std::string() : view.OnlineOrderCaption)));
    if (view.MessageTimerRunning && !m_messageTimer->isActive())
        m_messageTimer->start();
    else if (!view.MessageTimerRunning)
        m_messageTimer->stop();
    // The box is the cashier's: a painting writes it only where the model changed its text since
    // the last one (an entry done, a code put there), and selects it only when the model comes
    // to ask for it. A painting a timer causes (the heartbeat, the online-order count, the
    // message icon) leaves alone what is being typed.
    const bool newText = view.InputText != m_modelInputText;
    if (newText && m_input->text() != Q(view.InputText))
        m_input->setText(Q(view.InputText));
    m_modelInputText = view.InputText;
    if (view.InputSelected && (!m_inputSelected || newText || view.InputSelectRequests != m_inputSelectRequests))
        m_input->selectAll();
    m_inputSelected = view.InputSelected;
    m_inputSelectRequests = view.InputSelectRequests;
    m_tiles->Render();
}

} // namespace sale
