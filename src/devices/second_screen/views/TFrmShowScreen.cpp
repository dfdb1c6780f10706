/*
 * Draws the customer-facing window from TSecondScreenModel. The constructor builds the widget tree
 * once, hooks Refresh to the model's Changed and fills the widgets a first time; later changes
 * reach them through Refresh, which copies the model's state over. ShowScreen works out the tip
 * line, has Place choose the rectangle and decide whether the window may show, then gives the
 * frame size to the model. Place's verdict stays in m_coversTill, which ShowAsNormalWindow obeys
 * later. Double clicks and the hide key leave through the OnRestore and OnHide callbacks.
 */
#include "devices/second_screen/views/TFrmShowScreen.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/second_screen/views/QtStillPictures.h"
#include "params/session/SessionState.h"
#include "ui/ScreenRender.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace devices::second_screen {

//! A picture stretched over its area: a still kept in memory or an animated file.
class TPictureBox final : public QWidget
{
public:
    //! A square box is the shorter side's square, centred along the longer side.
    TPictureBox(QWidget *parent, bool square)
        : QWidget(parent)
        , m_square(square)
    {}

    //! False: the picture at its own size, centred.
    void SetStretched(bool stretched)
    {
        m_stretched = stretched;
        update();
    }
    void Show(const TScreenPicture &picture)
    {
        if (!picture.AnimatedFile.empty()) {
            // Refresh hands the picture over on every model change; comparing paths lets a running
            // animation go on instead of restarting at its first frame.
            if (m_movieFile != picture.AnimatedFile) {
                m_movie = std::make_unique<QMovie>(QString::fromStdString(picture.AnimatedFile.string()));
                connect(m_movie.get(), &QMovie::frameChanged, this, [this] { update(); });
                m_movie->start();
                m_movieFile = picture.AnimatedFile;
            }
            m_still.reset();
        } else {
            // paintEvent looks at the movie first, so it has to go before a still can appear. The
            // path is cleared with it: otherwise the same file coming back would be taken as
            // already loaded, with no movie left to draw.
            m_movie.reset();
            m_movieFile.clear();
            m_still = picture.Still;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QRect area = rect();
        if (m_square) {
            // A box of 800 by 600 gives a side of 600 and a square starting at (100, 0).
            const int side = std::min(width(), height());
            area = QRect((width() - side) / 2, (height() - side) / 2, side, side);
        }
        // An unstretched picture is centred in the whole widget, square or not. One larger than
        // the widget gets a negative start and is clipped evenly: 300 pixels in a width of 256
        // start at -22.
        const auto place = [&](const QImage &image) {
            if (m_stretched)
                return area;
            return QRect((width() - image.width()) / 2, (height() - image.height()) / 2, image.width(),
                         image.height());
        };
        // With no movie, a missing still or one that the Qt decoder did not make gives a null
        // image, and nothing is drawn over the background.
        if (m_movie) {
            const QImage frame = m_movie->currentImage();
            painter.drawImage(place(frame), frame);
        } else if (const QImage *image = QtImageOf(m_still.get())) {
            painter.drawImage(place(*image), *image);
        }
    }

private:
    bool m_square;
    bool m_stretched = true;
    TStillPtr m_still;
    std::unique_ptr<QMovie> m_movie;
    std::filesystem::path m_movieFile;
};

//! The scrolling tip text (30 ms a step).
class TMarquee final : public QWidget
{
public:
    explicit TMarquee(QWidget *parent)
        : QWidget(parent)
        , m_timer(new QTimer(this))
    {
        m_timer->setInterval(30);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // Each tick moves the text 2 pixels left until it has left the widget entirely, then
            // puts it just beyond the right edge. A text 200 pixels wide runs down to -200 and the
            // next tick sets the offset to width().
            m_offset = m_offset > -fontMetrics().horizontalAdvance(m_text) ? m_offset - 2 : width();
            update();
        });
    }
    void SetText(const QString &text, bool scrolling)
    {
        // The offset is kept, so a new text carries on from where the old one had scrolled to.
        m_text = text;
        setVisible(scrolling);
        // The timer runs only for scrolling text, so a hidden marquee asks for no repaints.
        if (scrolling)
            m_timer->start();
        else
            m_timer->stop();
        update();
    }
    const QString &Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().translated(m_offset, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QTimer *m_timer;
    QString m_text;
    int m_offset = 0;
};

namespace {

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

QFont ScreenFont(int pixelSize, bool bold = true)
{
    QFont font(ScreenFontFamily("微软雅黑"));
    // Pixel rather than point sizes keep the text in proportion to the strips, whose heights are
    // fixed in pixels too.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFrame *ColouredPanel(QWidget *parent, const QColor &colour)
{
    auto *frame = new QFrame(parent);
    // A plain child frame does not paint its Window colour unless it fills its background. The
    // white WindowText set below passes on to the labels created inside the frame.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(palette);
    return frame;
}

// Builds a caption above a large right-aligned value that takes the remaining height. The returned
// pointers are for later updates through PutPanel; the widgets themselves belong to the parent.
TValuePanelWidgets ValuePanel(QWidget *parent, const QColor &colour, const char *caption)
{
    TValuePanelWidgets panel;
    panel.Frame = ColouredPanel(parent, colour);
    auto *layout = new QVBoxLayout(panel.Frame);
    layout->setContentsMargins(6, 2, 6, 2);
    panel.Caption = new QLabel(QString::fromUtf8(caption), panel.Frame);
    panel.Caption->setFont(ScreenFont(19));
    panel.Value = new QLabel(QStringLiteral("0.00"), panel.Frame);
    panel.Value->setFont(ScreenFont(48));
    panel.Value->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(panel.Caption, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(panel.Value, 1);
    return panel;
}

void PutPanel(TValuePanelWidgets &widgets, const TScreenPanel &panel)
{
    widgets.Caption->setText(Text(panel.Caption));
    widgets.Value->setText(Text(panel.Text));
    widgets.Frame->setVisible(panel.Visible);
    // A width of 0 or less means none was given, and the frame keeps the width it had.
    if (panel.Width > 0)
        widgets.Frame->setFixedWidth(panel.Width);
}

Qt::Alignment CellAlignment(TCellAlign align)
{
    switch (align) {
    case TCellAlign::Center:
        return Qt::AlignCenter;
    case TCellAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TCellAlign::Left:
        // Left shares the return below the switch, which also serves a value outside the
        // enumeration.
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Makes an empty read-only grid whose column count is fixed by the headers. Rows, fonts and column
// widths come later from PaintGrid, which leaves the header texts alone.
QTableWidget *ScreenGrid(QWidget *parent, const std::vector<std::string> &headers)
{
    auto *table = new QTableWidget(parent);
    table->setColumnCount(static_cast<int>(headers.size()));
    QStringList labels;
    for (const std::string &header : headers)
        labels << Text(header);
    table->setHorizontalHeaderLabels(labels);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grids never take the keyboard focus, so key presses stay with the window and its
    // keyPressEvent.
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setStyleSheet(
        "QHeaderView::section { background-color: rgb(235, 97, 0); color: white; }");
    return table;
}

} // namespace

QString ScreenFontFamily(const std::string &designFamily)
{
    // The design font may not be installed on the machine; the shared CJK family then replaces it
    // so that Chinese text still has a suitable font.
    const QString family = Text(designFamily);
    if (QFontDatabase::families().contains(family))
        return family;
    return QString::fromUtf8(ui::kCjkFontFamily);
}

// The window keeps a reference to the model, which must outlive it. Widgets get their parents here
// and are deleted with them, so the member pointers own nothing.
TFrmShowScreen::TFrmShowScreen(TSecondScreenModel &model, TVendor vendor, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_model(model)
    , m_vendor(std::move(vendor))
{
    setWindowTitle(QString::fromUtf8("展示"));
    resize(kDesignWidth, kDesignHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_main = new QWidget(this);
    m_main->setAutoFillBackground(true);
    QPalette white = m_main->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_main->setPalette(white);
    outer->addWidget(m_main, 1);
    auto *mainLayout = new QVBoxLayout(m_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // the top strip: item name, payment grid and weight above the four value panels
    m_top = new QWidget(m_main);
    m_top->setFixedHeight(160);
    auto *topLayout = new QVBoxLayout(m_top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    auto *upper = new QHBoxLayout();
    upper->setSpacing(0);
    m_productAll = ColouredPanel(m_top, QColor(235, 97, 0));
    auto *productLayout = new QHBoxLayout(m_productAll);
    auto *productCaption = new QLabel(QString::fromUtf8("品名"), m_productAll);
    productCaption->setFont(ScreenFont(14));
    m_product = new QLabel(m_productAll);
    m_product->setFont(ScreenFont(48));
    productLayout->addWidget(productCaption, 0, Qt::AlignTop);
    productLayout->addWidget(m_product, 1);
    // The model's headers are read at this point, so they have to be filled before the window is
    // made; the order grid below depends on this too.
    m_paymentGrid = ScreenGrid(m_top, m_model.PaymentGrid.Headers);
    m_calc = ColouredPanel(m_top, QColor(0, 101, 84));
    auto *calcLayout = new QHBoxLayout(m_calc);
    m_weight = new QLabel(QStringLiteral("0.000"), m_calc);
    m_weight->setFont(ScreenFont(56));
    m_weightUnit = new QLabel(QString::fromUtf8("公斤"), m_calc);
    m_weightUnit->setFont(ScreenFont(19));
    calcLayout->addWidget(m_weight, 1, Qt::AlignRight);
    calcLayout->addWidget(m_weightUnit, 0, Qt::AlignBottom);
    upper->addWidget(m_productAll, 1);
    upper->addWidget(m_paymentGrid, 1);
    upper->addWidget(m_calc);
    auto *lower = new QHBoxLayout();
    lower->setSpacing(0);
    const QColor lightOrange(250, 190, 140), greyGreen(150, 175, 165);
    m_price = ValuePanel(m_top, lightOrange, "单价(元/千克)");
    m_amount = ValuePanel(m_top, greyGreen, "数量(千克)");
    m_money = ValuePanel(m_top, lightOrange, "金额(元)");
    m_total = ValuePanel(m_top, greyGreen, "应收(元)");
    // The first three panels take the widths PutPanel gives them, while the total panel alone has
    // a stretch and fills what is left of the row.
    for (TValuePanelWidgets *panel : {&m_price, &m_amount, &m_money})
        lower->addWidget(panel->Frame);
    lower->addWidget(m_total.Frame, 1);
    topLayout->addLayout(upper, 1);
    topLayout->addLayout(lower, 1);
    mainLayout->addWidget(m_top);

    // below: the left area with its pages, the order column at the right
    auto *body = new QHBoxLayout();
    body->setSpacing(0);
    auto *left = new QWidget(m_main);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_discount = new QLabel(left);
    m_discount->setFixedHeight(52);
    m_discount->setFont(ScreenFont(27));
    m_discount->setAutoFillBackground(true);
    QPalette orange = m_discount->palette();
    orange.setColor(QPalette::Window, QColor(235, 97, 0));
    orange.setColor(QPalette::WindowText, Qt::white);
    m_discount->setPalette(orange);
    leftLayout->addWidget(m_discount);
    // Refresh selects a page by casting the model's Page to an index, so the order of the
    // addWidget calls is part of the contract: pictures 0, video 1, payment code 2, coupons 3,
    // item picture 4, member check 5. A page inserted in between would shift those after it.
    m_pages = new QStackedWidget(left);
    leftLayout->addWidget(m_pages, 1);

    auto *imagePage = new QWidget(m_pages);
    auto *imageLayout = new QVBoxLayout(imagePage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(0);
    m_carousel = new TPictureBox(imagePage, false);
    imageLayout->addWidget(m_carousel, 1);
    // This box holds both the strip text and the member card. Refresh reaches it as the parent of
    // m_strip to show, hide and size the two together, so the label must stay its direct child.
    auto *stripBox = new QWidget(imagePage);
    auto *stripLayout = new QVBoxLayout(stripBox);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_strip = new QLabel(stripBox);
    m_strip->setFont(ScreenFont(40));
    QPalette red = m_strip->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_strip->setPalette(red);
    m_strip->setAlignment(Qt::AlignCenter);
    m_card = new QFrame(stripBox);
    auto *cardLayout = new QVBoxLayout(m_card);
    // The loop goes over the addresses of the members, so each new label is stored in its own
    // field for Refresh to fill.
    for (QLabel **label : {&m_cardNo, &m_cardBalance, &m_cardPoint}) {
        *label = new QLabel(m_card);
        (*label)->setFont(ScreenFont(20));
        cardLayout->addWidget(*label);
    }
    stripLayout->addWidget(m_strip);
    stripLayout->addWidget(m_card);
    imageLayout->addWidget(stripBox);
    m_strip->setObjectName("strip");
    stripBox->setObjectName("pnl2");
    m_pages->addWidget(imagePage);

    // An empty black page: a video player gets it through VideoSurface and renders into it.
    m_video = new QWidget(m_pages);
    m_video->setAutoFillBackground(true);
    QPalette black = m_video->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_video->setPalette(black);
    m_pages->addWidget(m_video);

    auto *qcode = new QWidget(m_pages);
    auto *qcodeLayout = new QVBoxLayout(qcode);
    m_qcodeMoney = new QLabel(qcode);
    m_qcodeMoney->setFont(ScreenFont(32));
    m_qcodeMoney->setAlignment(Qt::AlignCenter);
    m_qcode = new TPictureBox(qcode, false);
    // The fixed size keeps the box in place whatever picture it holds; an unstretched one is
    // centred in it or clipped.
    m_qcode->setFixedSize(256, 256);
    m_qcodeTips = new QLabel(qcode);
    m_qcodeTips->setFont(ScreenFont(24));
    m_qcodeTips->setAlignment(Qt::AlignCenter);
    qcodeLayout->addStretch(1);
    qcodeLayout->addWidget(m_qcodeMoney);
    qcodeLayout->addWidget(m_qcode, 0, Qt::AlignHCenter);
    qcodeLayout->addWidget(m_qcodeTips);
    qcodeLayout->addStretch(1);
    m_pages->addWidget(qcode);
    auto *coupon = new QWidget(m_pages);
    auto *couponLayout = new QVBoxLayout(coupon);
    auto *ticketCaption = new QLabel(QString::fromUtf8("您的消费券："), coupon);
    ticketCaption->setFont(ScreenFont(24));
    couponLayout->addWidget(ticketCaption);
    m_couponGrid = ScreenGrid(coupon, {"消费券名称", "券号", "面值", "有效日期"});
    // The columns share the full width of the page instead of keeping individual widths.
    m_couponGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    couponLayout->addWidget(m_couponGrid, 1);
    m_pages->addWidget(coupon);
    // The square option keeps the item picture from being stretched to the proportions of the
    // page.
    m_itemPicture = new TPictureBox(m_pages, true);
    m_pages->addWidget(m_itemPicture);
    auto *deliver = new QWidget(m_pages);
    auto *deliverLayout = new QVBoxLayout(deliver);
    auto *checkTitle = new QLabel(QString::fromUtf8("会员卡信息核对"), deliver);
    checkTitle->setFont(ScreenFont(32));
    checkTitle->setAlignment(Qt::AlignCenter);
    deliverLayout->addWidget(checkTitle);
    for (QLabel **label : {&m_checkName, &m_checkPhone, &m_checkBirth, &m_checkSex}) {
        *label = new QLabel(deliver);
        (*label)->setFont(ScreenFont(28));
        deliverLayout->addWidget(*label);
    }
    deliverLayout->addStretch(1);
    m_pages->addWidget(deliver);
    body->addWidget(left, 1);

    m_right = new QWidget(m_main);
    auto *rightLayout = new QVBoxLayout(m_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_orderGrid = ScreenGrid(m_right, m_model.OrderGrid.Headers);
    rightLayout->addWidget(m_orderGrid, 1);
    m_pay = new QFrame(m_right);
    m_pay->setFixedHeight(118);
    auto *payLayout = new QVBoxLayout(m_pay);
    auto *changeRow = new QHBoxLayout();
    auto *changeCaption = new QLabel(QString::fromUtf8("找零："), m_pay);
    changeCaption->setFont(ScreenFont(19));
    m_change = new QLabel(m_pay);
    m_change->setFont(ScreenFont(40));
    changeRow->addWidget(changeCaption);
    changeRow->addWidget(m_change, 1);
    payLayout->addLayout(changeRow);
    auto *sums = new QHBoxLayout();
    // Each pair couples a caption with the address of a member pointer. The pair is copied, but
    // writing through the address still sets the member.
    for (auto [caption, value] : {std::pair{"应收：", &m_payTotal}, std::pair{"优惠：", &m_payDiscount},
                                  std::pair{"实收：", &m_payReceive}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), m_pay);
        label->setFont(ScreenFont(17));
        *value = new QLabel(m_pay);
        (*value)->setFont(ScreenFont(19));
        sums->addWidget(label);
        sums->addWidget(*value, 1);
    }
    payLayout->addLayout(sums);
    rightLayout->addWidget(m_pay);
    body->addWidget(m_right);
    mainLayout->addLayout(body, 1);

    // the tip line
    auto *tip = new QWidget(this);
    tip->setFixedHeight(kTipHeight);
    auto *tipLayout = new QHBoxLayout(tip);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    m_tipStill = new QLabel(tip);
    m_tipStill->setFont(ScreenFont(19));
    m_tipStill->setAlignment(Qt::AlignCenter);
    m_marquee = new TMarquee(tip);
    m_marquee->setObjectName("msTips");
    m_marquee->setFont(ScreenFont(19));
    // The marquee has no mouse handler of its own, so the window watches its events in
    // eventFilter.
    m_marquee->installEventFilter(this);
    tipLayout->addWidget(m_tipStill, 1);
    tipLayout->addWidget(m_marquee, 1);
    outer->addWidget(tip);

    // the prompt overlay lies over the whole frame
    m_prompt = new TPictureBox(this, false);
    // The overlay is in no layout, which lets it lie over the other widgets; PlacePrompt therefore
    // has to set its geometry.
    m_prompt->setObjectName("pnlAllpay");
    m_prompt->setAutoFillBackground(true);
    m_prompt->hide();

    // Refresh touches nearly every widget made above, so it is hooked up and run only when all of
    // them exist.
    m_model.Changed = [this] { Refresh(); };
    Refresh();
}

TFrmShowScreen::~TFrmShowScreen()
{
    // The model can outlive the window, and its callback holds this window's pointer; a later
    // change would otherwise call into a destroyed object.
    m_model.Changed = nullptr;
}

QWidget *TFrmShowScreen::VideoSurface() const
{
    // The page stays owned by this window, so the pointer is valid only as long as the window is.
    return m_video;
}

// Computes and applies the window's rectangle without showing it; true means the caller may show
// it. The configured position, the primary screen's width and the screen to its right, if there is
// one, go into PlaceSecondScreen.
bool TFrmShowScreen::Place()
{
    const auto settings = params::Session().PosConfig();
    const config::TPoleDisplay &display = settings->PoleDisplay;
    QScreen *primary = QGuiApplication::primaryScreen();
    // Without a primary screen a size of 1024 by 768 stands in, so the calculation still has
    // something to work with.
    const QRect primaryRect = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    TScreenRect right;
    bool hasRight = false;
    QScreen *rightScreen = nullptr;
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: a primary screen at 0
    // that is 1920 wide ends at 1919, and its neighbour starts at 1920. A screen placed to the
    // left, above or with a gap does not match. If several match, the last one wins.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->geometry().left() == primaryRect.right() + 1) {
            const QRect g = screen->geometry();
            right = TScreenRect{g.left(), g.top(), g.width(), g.height(), true};
            hasRight = true;
            rightScreen = screen;
        }
    const TScreenRect rect = PlaceSecondScreen(display.SecondScreenFixed, display.SecondScreenTop,
                                               display.SecondScreenLeft, display.SecondScreenWidth,
                                               display.SecondScreenHeight, primaryRect.width(),
                                               hasRight ? &right : nullptr);
    // Maximising fills the screen the window is on, so the window is moved to the neighbour first.
    if (rightScreen && rect.Maximised)
        setScreen(rightScreen);
    setGeometry(rect.Left, rect.Top, rect.Width, rect.Height);
    if (rect.Maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    const bool mayShow = SecondScreenMayShow(rect, primaryRect.width(), primaryRect.height(),
                                             QGuiApplication::screens().size() > 1);
    // The warning is logged only when the verdict turns to covering, so repeated calls in the same
    // situation do not fill the log.
    if (!mayShow && !m_coversTill)
        core::LogWarn(core::Format("只有一个显示器，副屏窗口[%d,%d %dx%d]会遮住收银窗口，副屏不显示", rect.Left,
                                   rect.Top, rect.Width, rect.Height));
    m_coversTill = !mayShow;
    return mayShow;
}

// Prepares and shows the screen from the current settings. The order matters: the window flag
// changes before the window is shown, and the frame is measured after Place has set the geometry.
void TFrmShowScreen::ShowScreen()
{
    const auto settings = params::Session().PosConfig();
    const config::TPoleDisplay &display = settings->PoleDisplay;
    m_tip = MakeTipLine(m_vendor.Name, m_vendor.DefaultHotline, settings->Context().ServiceHotline,
                        display.ScrollingIdleMessage, display.MessageColor, display.MessageFixed);
    m_tipStill->setText(Text(m_tip.Text));
    m_marquee->SetText(Text(m_tip.MarqueeText), m_tip.Scrolling);
    m_tipStill->setVisible(!m_tip.Scrolling); // the still text shows where the marquee stopped
    // An empty colour leaves the palettes as they are. The text "ff0000" gives red, and any other
    // value gives the window's own text colour.
    if (!m_tip.Colour.empty()) {
        const QColor colour = m_tip.Colour == "ff0000" ? QColor(Qt::red) : palette().color(QPalette::WindowText);
        for (QWidget *w : {static_cast<QWidget *>(m_tipStill), static_cast<QWidget *>(m_marquee)}) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, colour);
            w->setPalette(p);
        }
    }
    // shown as a normal window from now on, not kept on top of the till's own
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // When the window may not show, the model is still set up below, so its state is ready all the
    // same.
    if (Place())
        show();
    // The tip line takes its height from the bottom of the window, and the model is given only
    // what lies above it. The limit at 0 covers a window lower than the tip line.
    const int frameHeight = std::max(0, height() - kTipHeight);
    m_model.InitFrame(width(), frameHeight);
    m_model.EnterFrame();
    Refresh();
}

// Fills a table from the model's grid, replacing the cells it holds. The table takes ownership of
// each new item and deletes the one that was in its place.
void TFrmShowScreen::PaintGrid(QTableWidget &table, const TScreenGrid &grid, bool centredHeader)
{
    // Spans belong to positions, not to items, so a merged row from the last fill would otherwise
    // still cover the cells of an ordinary row now in its place.
    table.clearSpans();
    table.setRowCount(static_cast<int>(grid.Rows.size()));
    QFont font(ScreenFontFamily(grid.FontName));
    font.setPixelSize(grid.FontSize);
    for (int r = 0; r < static_cast<int>(grid.Rows.size()); ++r) {
        const auto &row = grid.Rows[static_cast<std::size_t>(r)];
        table.setRowHeight(r, grid.RowHeight);
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            const TScreenCell &cell = row[static_cast<std::size_t>(c)];
            auto *item = new QTableWidgetItem(Text(cell.Text));
            item->setTextAlignment(CellAlignment(cell.Align));
            // The number is read as 0xRRGGBB and its alpha is ignored: 0xEB6100 gives (235, 97,
            // 0), fully opaque.
            item->setForeground(QColor(static_cast<QRgb>(cell.Color)));
            QFont cellFont = font;
            cellFont.setBold(cell.Bold);
            item->setFont(cellFont);
            table.setItem(r, c, item);
            // A merged first cell stretches across the row. A table with one column is left out,
            // since a span of a single cell changes nothing and makes Qt print a warning.
            if (cell.Merged && c == 0 && table.columnCount() > 1)
                table.setSpan(r, 0, 1, table.columnCount());
        }
    }
    for (int c = 0; c < static_cast<int>(grid.ColumnWidths.size()); ++c)
        table.setColumnWidth(c, grid.ColumnWidths[static_cast<std::size_t>(c)]);
    table.horizontalHeader()->setDefaultAlignment(centredHeader ? Qt::AlignCenter : Qt::AlignLeft);
    // A selected row outside the table, such as -1, means no selection. A valid one is also
    // scrolled into view, so a long list follows its current line.
    if (grid.SelectedRow >= 0 && grid.SelectedRow < table.rowCount()) {
        table.selectRow(grid.SelectedRow);
        table.scrollToItem(table.item(grid.SelectedRow, 0));
    } else {
        table.clearSelection();
    }
}

// Copies the whole model state into the widgets and keeps no record of what changed, so it can be
// called at any time and as often as needed. It runs on every Changed call, including while the
// window is hidden.
void TFrmShowScreen::Refresh()
{
    const TSecondScreenModel &m = m_model;
    m_top->setVisible(m.TopVisible);
    m_right->setVisible(m.RightVisible);
    m_right->setFixedWidth(m.RightWidth);
    m_product->setText(Text(m.Product.Text));
    m_productAll->setVisible(m.Product.Visible);
    m_calc->setVisible(m.Calc.Visible);
    // As with the value panels, a width of 0 leaves the current one in place.
    if (m.Calc.Width > 0)
        m_calc->setFixedWidth(m.Calc.Width);
    m_weight->setText(Text(m.Calc.Text));
    m_weightUnit->setText(Text(m.WeightUnit.Text));
    m_weightUnit->setVisible(m.WeightUnit.Visible);
    m_paymentGrid->setVisible(m.PaymentGrid.Visible);
    PutPanel(m_price, m.Price);
    // The panel captioned as the quantity takes its text and width from the model's Weight.
    PutPanel(m_amount, m.Weight);
    PutPanel(m_money, m.Money);
    PutPanel(m_total, m.Total);
    m_discount->setText(Text(m.Discount.Text));
    m_discount->setVisible(m.Discount.Visible);
    m_strip->setText(Text(m.Strip.Text));
    // This hides or shows the whole box, so a visible card still does not appear while the strip
    // is hidden.
    m_strip->parentWidget()->setVisible(m.Strip.Visible);
    if (m.StripHeight > 0)
        m_strip->parentWidget()->setFixedHeight(m.StripHeight);
    m_card->setVisible(m.CardVisible);
    m_cardNo->setText(QString::fromUtf8("  会员信息：") + Text(m.CardNoText));
    m_cardBalance->setText(QString::fromUtf8("  卡内余额：") + Text(m.CardBalanceText));
    m_cardPoint->setText(QString::fromUtf8("  卡内积分：") + Text(m.CardPointText));
    m_cardBalance->setVisible(m.CardBalanceVisible);
    m_pay->setVisible(m.PayVisible);
    m_change->setText(Text(m.ChangeText));
    m_payTotal->setText(Text(m.PayTotalText));
    m_payDiscount->setText(Text(m.PayDiscountText));
    m_payReceive->setText(Text(m.PayReceiveText));
    PaintGrid(*m_orderGrid, m.OrderGrid, false);
    // The payment rows are rebuilt only while their grid is visible; the order and coupon grids
    // are filled on every pass.
    if (m.PaymentGrid.Visible)
        PaintGrid(*m_paymentGrid, m.PaymentGrid, true);
    // The number must match the order in which the constructor added the pages.
    m_pages->setCurrentIndex(static_cast<int>(m.Page));
    m_carousel->Show(m.Carousel);
    m_itemPicture->Show(m.ItemPicture);
    m_qcodeMoney->setText(Text(m.QCodeMoneyText));
    m_qcodeTips->setText(Text(m.QCodeTipsText));
    m_qcode->SetStretched(m.QCodeStretched);
    m_qcode->Show(m.QCodePicture);
    PaintGrid(*m_couponGrid, m.CouponGrid, true);
    m_checkName->setText(QString::fromUtf8("  会员姓名：") + Text(m.CheckName));
    m_checkPhone->setText(QString::fromUtf8("  手机号码：") + Text(m.CheckPhone));
    m_checkBirth->setText(QString::fromUtf8("  生日：") + Text(m.CheckBirth));
    m_checkSex->setText(QString::fromUtf8("  性别：") + Text(m.CheckSex));
    PlacePrompt();
    m_prompt->SetStretched(m.PromptStretched);
    // The prompt is always a still: the empty second member means no animated file, so Show takes
    // its still branch.
    m_prompt->Show(TScreenPicture{m.PromptPicture, {}});
    m_prompt->setVisible(m.PromptVisible);
    // Raising puts the prompt above its sibling widgets, whatever their stacking order was.
    if (m.PromptVisible)
        m_prompt->raise();
}

// Centres the prompt over the main area, leaving the tip line out of the calculation. For example,
// a prompt 400 wide in a frame 1024 wide would start at 312; one larger than the frame sticks out
// evenly on both sides.
void TFrmShowScreen::PlacePrompt()
{
    const QRect frame = m_main->geometry();
    m_prompt->setGeometry(frame.left() + (frame.width() - kPromptWidth) / 2,
                          frame.top() + (frame.height() - kPromptHeight) / 2, kPromptWidth, kPromptHeight);
}

void TFrmShowScreen::resizeEvent(QResizeEvent *event)
{
    // No layout moves the prompt when the window changes size, so it is centred again here.
    QWidget::resizeEvent(event);
    PlacePrompt();
}

bool TFrmShowScreen::Showing() const
{
    return isVisible();
}

// Applies the configured rectangle as it stands, without the choice of screen made in Place and
// without touching m_coversTill. The maximised state is cleared first so that the window can take
// on a normal size.
void TFrmShowScreen::PlaceConfigured()
{
    const auto settings = params::Session().PosConfig();
    const config::TPoleDisplay &display = settings->PoleDisplay;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(display.SecondScreenLeft, display.SecondScreenTop, display.SecondScreenWidth,
                display.SecondScreenHeight);
}

// The widgets are refreshed even when ShowAsNormalWindow declines to show the window, so they are
// current whenever it does appear.
void TFrmShowScreen::ShowAgain()
{
    ShowAsNormalWindow();
    Refresh();
    update();
}

void TFrmShowScreen::ShowAsNormalWindow()
{
    // Place found that the window would cover the till, so it stays as it is. The check comes
    // before the flag change, which would itself hide a visible window.
    if (m_coversTill)
        return;
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false); // hides the window: shown again below
    show();
}

void TFrmShowScreen::HideScreen()
{
    hide();
}

int TFrmShowScreen::FrameWidth() const
{
    return width();
}

int TFrmShowScreen::FrameHeight() const
{
    // The same calculation gives the model its frame height in ShowScreen; the two have to stay in
    // step.
    return std::max(0, height() - kTipHeight);
}

// The callback runs before the base handler, so it may hide and show the window but must not
// destroy it.
void TFrmShowScreen::mouseDoubleClickEvent(QMouseEvent *event)
{
    core::LogInfo("双击主窗体恢复辅屏显示");
    if (OnRestore)
        OnRestore();
    QWidget::mouseDoubleClickEvent(event);
}

bool TFrmShowScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_marquee && event->type() == QEvent::MouseButtonDblClick) {
        core::LogInfo("双击恢复辅屏显示");
        if (OnRestore)
            OnRestore();
        // The event ends here. Passed on, it would travel up from the marquee to the window, whose
        // own double-click handler would run OnRestore a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmShowScreen::keyPressEvent(QKeyEvent *event)
{
    params::ISessionState &session = params::Session();
    // The key is compared as text, so a 7 from the number pad counts like one from the top row. It
    // hides the screen only for a book code on the tenant list; for others it is an ordinary key.
    if (event->text() == QStringLiteral("7")
        && session.TenantLists().Contains(config::tenantlist::HideSecondScreenKeyTenants, session.BookCode())) {
        if (OnHide)
            OnHide();
        // On a listed tenant the key is consumed even when no OnHide is set.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace devices::second_screen
