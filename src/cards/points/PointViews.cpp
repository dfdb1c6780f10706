#include "cards/points/PointViews.h"

#include "core/FormatFloat.h"
#include "core/prompt/PromptKeys.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

QString U(const char *text)
{
    return QString::fromUtf8(text);
}

QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QString PointsText(double points)
{
    return ui::Q(core::FormatFloat("0.##", points));
}

//! A grid of tiles, 6 a row, 5 rows a page; the tiles of the page shown are buttons.
class TPointTileDialog : public ui::TouchDialog
{
public:
    TPointTileDialog(const ui::DialogContext &context, const char *caption, const char *filterLabel,
                     QWidget *parent = nullptr)
        : TouchDialog(context, parent, false)
        , m_grid(new QGridLayout)
        , m_filter(new QLineEdit(this))
    {
        setWindowTitle(U(caption));
        m_filter->setObjectName("edtValue");
        m_filter->setMaxLength(50);
        auto *previous = new QPushButton(U("上翻(F3)"), this);
        previous->setObjectName("btnPrevious");
        auto *next = new QPushButton(U("下翻(F4)"), this);
        next->setObjectName("btnNext");
        auto *close = new QPushButton(U("关闭(F12)"), this);
        close->setObjectName("btnClose");
        auto *filterRow = new QHBoxLayout;
        filterRow->addWidget(new QLabel(U(filterLabel), this));
        filterRow->addWidget(m_filter, 1);
        for (QPushButton *b : {previous, next, close}) {
            b->setAutoDefault(false);
            filterRow->addWidget(b);
        }
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(m_grid);
        layout->addLayout(filterRow);
        connect(previous, &QPushButton::clicked, this, [this] { Turn(-1); });
        connect(next, &QPushButton::clicked, this, [this] { Turn(1); });
        connect(close, &QPushButton::clicked, this, [this] { reject(); });
        connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
            Filter(ui::S(text));
            m_page = 0;
            Fill();
        });
        InstallKeyRouting();
    }

protected:
    struct Tile
    {
        std::string Name;
        std::string Points;
        bool SoldOut = false;
    };
    virtual std::vector<Tile> Tiles() const = 0;
    virtual void Filter(const std::string &text) = 0;
    virtual bool Pick(int index) = 0;

    void Fill()
    {
        while (QLayoutItem *item = m_grid->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const std::vector<Tile> tiles = Tiles();
        const int perPage = 6 * 5;
        for (int i = m_page * perPage; i < static_cast<int>(tiles.size()) && i < (m_page + 1) * perPage; ++i) {
            const Tile &tile = tiles[static_cast<std::size_t>(i)];
            QString text = ui::Q(tile.Name) + "\n" + ui::Q(tile.Points);
            if (tile.SoldOut)
                text = U("【已兑完】") + "\n" + text;
            auto *button = new QPushButton(text, this);
            button->setObjectName(QString("tile%1").arg(i));
            button->setFixedSize(80, 75);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, i] {
                if (Pick(i))
                    accept();
            });
            const int onPage = i - m_page * perPage;
            m_grid->addWidget(button, onPage / 6, onPage % 6);
        }
    }
    void Turn(int step)
    {
        const int pages = std::max(1, (static_cast<int>(Tiles().size()) + 29) / 30);
        m_page = std::clamp(m_page + step, 0, pages - 1);
        Fill();
    }
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override
    {
        if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
            reject();
            return true;
        }
        if (event.key() == Qt::Key_F3 || event.key() == Qt::Key_F4) {
            Turn(event.key() == Qt::Key_F3 ? -1 : 1);
            return true;
        }
        return false;
    }

    QGridLayout *m_grid;
    QLineEdit *m_filter;
    int m_page = 0;
};

class TFrmSelectPointExchange final : public TPointTileDialog
{
public:
    TFrmSelectPointExchange(PointGoodsPickerModel &model, const ui::DialogContext &context)
        : TPointTileDialog(context, "积分兑换物品选择", "关键字过滤：")
        , m_model(model)
    {
        setObjectName("FrmSelectPointExchange");
        Fill();
    }

private:
    std::vector<Tile> Tiles() const override
    {
        std::vector<Tile> tiles;
        for (const PointPickerCell &cell : m_model.Cells())
            tiles.push_back({cell.Name, cell.Points, cell.SoldOut});
        return tiles;
    }
    void Filter(const std::string &text) override { m_model.SetFilter(text); }
    bool Pick(int index) override { return m_model.Pick(index); }

    PointGoodsPickerModel &m_model;
};

class TFrmSelectTicketParam final : public TPointTileDialog
{
public:
    TFrmSelectTicketParam(PointCouponTypePickerModel &model, const ui::DialogContext &context)
        : TPointTileDialog(context, "积分兑换消费券选择", "根据速记码过滤：")
        , m_model(model)
    {
        setObjectName("FrmSelectTicketParam");
        Fill();
    }

private:
    std::vector<Tile> Tiles() const override
    {
        std::vector<Tile> tiles;
        for (const PointCouponChoice &choice : m_model.Choices())
            tiles.push_back({choice.Name, PointCouponTypePickerModel::PointsText(choice), false});
        return tiles;
    }
    void Filter(const std::string &text) override { m_model.SetFilter(text); }
    bool Pick(int index) override { return m_model.Pick(index); }

    PointCouponTypePickerModel &m_model;
};

} // namespace

TFrmTouchConsumePoint::TFrmTouchConsumePoint(ConsumePointScreenModel &model, const ui::DialogContext &context,
                                             QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("FrmTouchConsumePoint");
    setWindowTitle(U("积分兑换"));
    const bool keys = context.shortcutsShown;
    const PointExchangeCard &card = m_model.Card();

    auto *member = new QGridLayout;
    const auto fact = [&](int row, int column, const char *label, const char *name, const QString &value) {
        member->addWidget(new QLabel(U(label), this), row, column * 2);
        QLineEdit *edit = ReadOnlyEdit(this, name);
        edit->setText(value);
        edit->setEnabled(false);
        member->addWidget(edit, row, column * 2 + 1);
        return edit;
    };
    fact(0, 0, "表面卡号：", "edtPrintNum", ui::Q(card.PrintedNum));
    fact(0, 1, "客户姓名：", "edtCustName", ui::Q(card.Member.Name));
    fact(1, 0, "证件类型：", "edtCustIdType", ui::Q(card.Member.CertificateType));
    fact(1, 1, "证件编号：", "edtCustIdCode", ui::Q(card.Member.CertificateId));
    fact(2, 0, "可用积分：", "edtPoint", ui::Q(core::FormatFloat("0", card.Member.Point)));
    member->addWidget(new QLabel(U("本次兑换积分："), this), 2, 2);
    m_total = ReadOnlyEdit(this, "edtTotalPoint");
    member->addWidget(m_total, 2, 3);

    auto *pages = new QHBoxLayout;
    const char *pageNames[] = {"pnlPre", "pnlAuditPre", "pnlPointBuy"};
    const char *pageCaptions[] = {"积分兑换物", "积分兑换券", "积分换购"};
    const char *pageKeys[] = {"\r\n(Ctrl+F1)", "\r\n(Ctrl+F2)", "\r\n(Ctrl+F3)"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(U(pageCaptions[i]) + (keys ? U(pageKeys[i]) : QString()), this);
        button->setObjectName(pageNames[i]);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { ShowPage(static_cast<PointPage>(i)); });
        pages->addWidget(button);
        m_pages[static_cast<std::size_t>(i)] = button;
    }

    m_stack = new QStackedWidget(this);
    const char *pickKeys[] = {"F3", "F6", "F9"};
    const char *countKeys[] = {"F4", "F7", "F10"};
    const char *pointKeys[] = {"F5", "F8", "F11"};
    const auto rowsPage = [&](bool goods) {
        auto *page = new QWidget(m_stack);
        auto *grid = new QGridLayout(page);
        for (int r = 0; r < 3; ++r) {
            const std::size_t i = static_cast<std::size_t>(r);
            const QString n = r == 0 ? QString() : QString::number(r + 1);
            grid->addWidget(new QLabel(QString::fromUtf8(goods ? "兑换物品%1：" : "消费券%1：").arg(r + 1), page), r, 0);
            QWidget *what = nullptr;
            if (goods) {
                auto *list = new QComboBox(page);
                list->setObjectName("cbbGoods" + n);
                for (const auto &[caption, index] : m_model.GoodsChoices())
                    list->addItem(ui::Q(caption));
                list->setCurrentIndex(-1);
                connect(list, qOverload<int>(&QComboBox::activated), this, [this, r](int index) {
                    if (m_filling)
                        return;
                    m_model.ShowPage(PointPage::Goods);
                    m_model.ChooseGoods(r, index);
                    ShowModel();
                });
                m_goods[i] = list;
                what = list;
            } else {
                QLineEdit *edit = ReadOnlyEdit(page, ("edtTicket" + std::to_string(r + 1)).c_str());
                edit->setEnabled(false);
                m_coupon[i] = edit;
                what = edit;
            }
            grid->addWidget(what, r, 1);
            auto *pick = new QPushButton(keys ? U(pickKeys[r]) : QString("..."), page);
            pick->setObjectName(goods ? "btnSelect" + n : (r == 2 ? QString("btntTicket3") : "btnTicket" + QString::number(r + 1)));
            connect(pick, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                if (goods)
                    m_model.PickGoods(r);
                else
                    m_model.PickCoupon(r);
                ShowModel();
            });
            grid->addWidget(pick, r, 2);
            grid->addWidget(new QLabel(U("份数："), page), r, 3);
            QLineEdit *count = ReadOnlyEdit(page, goods ? ("edtNum" + n.toStdString()).c_str()
                                                        : ("edtAmount" + std::to_string(r + 1)).c_str());
            (goods ? m_goodsCount : m_couponCount)[i] = count;
            grid->addWidget(count, r, 4);
            auto *countPad = new QPushButton(keys ? U(countKeys[r]) : QString("..."), page);
            countPad->setObjectName(goods ? "btnNum" + n : "btn" + QString::number(r + 4));
            connect(countPad, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                const auto entered = Prompt().inputWholeNumber(
                    (goods ? m_model.GoodsRows() : m_model.CouponRows())[static_cast<std::size_t>(r)].Count, "");
                if (entered)
                    m_model.SetCount(r, static_cast<int>(*entered));
                ShowModel();
            });
            grid->addWidget(countPad, r, 5);
            grid->addWidget(new QLabel(U("积分："), page), r, 6);
            QLineEdit *points = ReadOnlyEdit(page, goods ? ("edtChangePoint" + n.toStdString()).c_str()
                                                         : ("edtPoint" + std::to_string(r + 1)).c_str());
            points->setEnabled(m_model.PointsEditable());
            (goods ? m_goodsPoints : m_couponPoints)[i] = points;
            grid->addWidget(points, r, 7);
            auto *pointPad = new QPushButton(keys ? U(pointKeys[r]) : QString("..."), page);
            pointPad->setObjectName(goods ? "btnPoint" + n : "btnP" + QString::number(r + 1));
            pointPad->setVisible(m_model.PointsEditable());
            m_pointPads.push_back(pointPad);
            connect(pointPad, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                const auto entered = Prompt().inputNumber(
                    (goods ? m_model.GoodsRows() : m_model.CouponRows())[static_cast<std::size_t>(r)].Points, "");
                if (entered)
                    m_model.SetPoints(r, *entered);
                ShowModel();
            });
            grid->addWidget(pointPad, r, 8);
            auto *clear = new QPushButton(U("取消"), page);
            clear->setObjectName(goods ? "btnClear" + n : "btnClearTicket" + n);
            connect(clear, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                m_model.ClearRow(r);
                ShowModel();
            });
            grid->addWidget(clear, r, 9);
            for (QPushButton *b : {pick, countPad, pointPad, clear})
                b->setAutoDefault(false);
        }
        return page;
    };
    m_stack->addWidget(rowsPage(true));
    m_stack->addWidget(rowsPage(false));
    auto *purchase = new QWidget(m_stack);
    purchase->setObjectName("tabPoint");
    m_stack->addWidget(purchase);

    m_exchange = new QPushButton(U("兑换(F2)"), this);
    m_exchange->setObjectName("btnExchange");
    auto *cancel = new QPushButton(U("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    auto *history = new QPushButton(U("历史兑换记录"), this);
    history->setObjectName("btnHistory");
    history->setVisible(m_model.HistoryVisible());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(history);
    buttons->addStretch(1);
    for (QPushButton *b : {m_exchange, cancel, history}) {
        b->setAutoDefault(false);
        b->setMinimumSize(120, 44);
    }
    buttons->addWidget(m_exchange);
    buttons->addWidget(cancel);
    connect(m_exchange, &QPushButton::clicked, this, [this] { Exchange(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(history, &QPushButton::clicked, this, [this] { m_model.History(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(member);
    layout->addLayout(pages);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
    ShowPage(PointPage::Goods);
    InstallKeyRouting();
}

core::IPrompt &TFrmTouchConsumePoint::Prompt() const
{
    return m_model.Prompt();
}

void TFrmTouchConsumePoint::ShowPage(PointPage page)
{
    m_model.ShowPage(page);
    ShowModel();
}

void TFrmTouchConsumePoint::ShowModel()
{
    m_filling = true;
    const int page = static_cast<int>(m_model.Page());
    m_stack->setCurrentIndex(page);
    for (int i = 0; i < 3; ++i)
        m_pages[static_cast<std::size_t>(i)]->setStyleSheet(i == page ? "background-color: yellow;" : "");
    m_exchange->setVisible(m_model.Page() != PointPage::Purchase);
    for (std::size_t r = 0; r < 3; ++r) {
        const PointExchangeRow &g = m_model.GoodsRows()[r];
        int current = -1;
        if (g.Goods)
            for (std::size_t c = 0; c < m_model.GoodsChoices().size(); ++c) {
                const TSortPoitObject &entry =
                    m_model.Goods()[static_cast<std::size_t>(m_model.GoodsChoices()[c].second)];
                if (entry.Exchange == g.Goods->Exchange && entry.Detail == g.Goods->Detail)
                    current = static_cast<int>(c);
            }
        m_goods[r]->setCurrentIndex(current);
        m_goods[r]->setEnabled(!g.Sent);
        m_goodsCount[r]->setText(QString::number(g.Count));
        m_goodsPoints[r]->setText(PointsText(g.Points));
        const PointExchangeRow &c = m_model.CouponRows()[r];
        m_coupon[r]->setText(c.Coupon ? ui::Q(c.Coupon->Name) : QString());
        m_couponCount[r]->setText(QString::number(c.Count));
        m_couponPoints[r]->setText(PointsText(c.Points));
    }
    m_total->setText(ui::Q(m_model.TotalText()));
    m_filling = false;
}

void TFrmTouchConsumePoint::Exchange()
{
    m_exchange->setEnabled(false);
    const bool done = m_model.Exchange();
    m_exchange->setEnabled(true);
    ShowModel();
    if (done)
        accept();
}

bool TFrmTouchConsumePoint::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::F2) {
        Exchange();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    std::optional<ConsumePointKey> action;
    switch (event.key()) {
    case Qt::Key_F1: if (ctrl) action = ConsumePointKey::GoodsPage; break;
    case Qt::Key_F2: if (ctrl) action = ConsumePointKey::CouponPage; break;
    case Qt::Key_F3: action = ctrl ? ConsumePointKey::PurchasePage : ConsumePointKey::Pick1; break;
    case Qt::Key_F4: action = ConsumePointKey::Count1; break;
    case Qt::Key_F5: action = ConsumePointKey::Points1; break;
    case Qt::Key_F6: action = ConsumePointKey::Pick2; break;
    case Qt::Key_F7: action = ConsumePointKey::Count2; break;
    case Qt::Key_F8: action = ConsumePointKey::Points2; break;
    case Qt::Key_F9: action = ConsumePointKey::Pick3; break;
    case Qt::Key_F10: action = ConsumePointKey::Count3; break;
    case Qt::Key_F11: action = ConsumePointKey::Points3; break;
    default: break;
    }
    if (!action)
        return false;
    m_model.Key(*action);
    ShowModel();
    return true;
}

bool RunConsumePointScreen(ConsumePointScreenModel &model, const ui::DialogContext &context)
{
    TFrmTouchConsumePoint screen(model, context);
    return screen.exec() == QDialog::Accepted;
}

bool RunPointGoodsPicker(PointGoodsPickerModel &model, const ui::DialogContext &context)
{
    TFrmSelectPointExchange picker(model, context);
    return picker.exec() == QDialog::Accepted;
}

bool RunPointCouponPicker(PointCouponTypePickerModel &model, const ui::DialogContext &context)
{
    TFrmSelectTicketParam picker(model, context);
    return picker.exec() == QDialog::Accepted;
}

} // namespace cards
