#include "sale/views/CouponInputView.h"

#include "calc/TenantSwitch.h"
#include "config/AppPaths.h"
#include "config/TenantLists.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/coupons/CouponNumbers.h"
#include "params/layout/TouchLayout.h"
#include "params/retail/ParamGetters.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "sale/views/ItemPickerViews.h"
#include "services/context/HostContext.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"
#include "ui/TFrmTouchThirdCoupon.h"
#include "ui/TouchDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace sale {

namespace {

using ui::Q;
using ui::S;

constexpr int kCouponRowHeight = 35;
constexpr int kTileSize = 85;

} // namespace

std::optional<std::size_t> TTouchThirdCouponChooser::Choose(const std::vector<calc::coupons::TThirdCouponRow> &rows)
{
    std::vector<std::array<std::string, 3>> texts;
    for (const calc::coupons::TThirdCouponRow &row : rows)
        texts.push_back({row.Name, row.Price, row.Value});
    return ui::RunThirdCouponPick(texts, m_parent);
}

TFrmCouponInput::TFrmCouponInput(coupons::TCouponInputModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName("FrmCouponInput");
    setWindowTitle(Q(coupons::TCouponInputModel::kCaption));
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    outer->addLayout(left, 3);

    auto *panels = new QHBoxLayout();
    m_panelPalette = palette();
    for (const coupons::TCouponPanel &panel : m_model.Panels()) {
        auto *button = new QPushButton(Q(panel.Caption), this);
        button->setObjectName(Q(panel.Name));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        // the chosen platform's panel is drawn pressed in, the others raised
        button->setCheckable(true);
        const std::string name = panel.Name;
        connect(button, &QPushButton::clicked, this, [this, name] {
            m_model.ClickPanel(name);
            Refresh();
            m_edit->setFocus();
        });
        panels->addWidget(button);
        m_panels.emplace_back(panel.Name, button);
    }
    left->addLayout(panels);
    m_tip = new QLabel(this);
    m_tip->setObjectName("lblTips");
    left->addWidget(m_tip);
    auto *editRow = new QHBoxLayout();
    auto *hint = new QLabel(Q("支持美团\r\n/抖音/快手"), this);
    hint->setObjectName("lbl1");
    editRow->addWidget(hint);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("edtPrintedNum");
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { PressEnter(); });
    editRow->addWidget(m_edit, 1);
    auto *pad = new QPushButton("...", this);
    pad->setObjectName("btnNum");
    pad->setAutoDefault(false);
    connect(pad, &QPushButton::clicked, this, [this] {
        m_model.InputByPad();
        Refresh();
    });
    editRow->addWidget(pad);
    left->addLayout(editRow);

    m_coupons = new QTableWidget(0, 4, this);
    m_coupons->setObjectName("asgCoupon");
    m_coupons->setHorizontalHeaderLabels({"", Q("券类型"), Q("面值"), Q("券号")});
    m_coupons->verticalHeader()->hide();
    m_coupons->verticalHeader()->setDefaultSectionSize(kCouponRowHeight);
    m_coupons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {50, 160, 64, 230};
    for (int c = 0; c < 4; ++c)
        m_coupons->setColumnWidth(c, widths[c]);
    connect(m_coupons, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 0)
            m_model.ClickRow(static_cast<std::size_t>(row));
        Refresh();
    });
    connect(m_coupons, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_refreshing || item->column() != 0)
            return;
        m_model.ClickCheckBox(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
        Refresh();
    });
    left->addWidget(m_coupons, 1);

    auto *buttons = new QHBoxLayout();
    auto *all = new QPushButton(Q("全选"), this);
    all->setObjectName("btnOK");
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] {
        m_model.TickAll();
        Refresh();
    });
    auto *ok = new QPushButton(Q("确定(F2)"), this);
    ok->setObjectName("btnDeposit");
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    auto *cancel = new QPushButton(Q("关闭(F12)"), this);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(all);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    left->addLayout(buttons);

    auto *right = new QVBoxLayout();
    outer->addLayout(right, 2);
    m_chosen = new QLabel(this);
    m_chosen->setObjectName("lblName");
    right->addWidget(m_chosen);
    m_tiles = new QTableWidget(1, 3, this);
    m_tiles->setObjectName("asgPosItem");
    m_tiles->horizontalHeader()->hide();
    m_tiles->verticalHeader()->hide();
    m_tiles->horizontalHeader()->setDefaultSectionSize(kTileSize);
    m_tiles->verticalHeader()->setDefaultSectionSize(kTileSize);
    m_tiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tiles->setStyleSheet("background: white;");
    connect(m_tiles, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const int index = row * coupons::TCouponInputModel::kTileColumns + column;
        if (index >= 0 && static_cast<std::size_t>(index) < m_model.Tiles().size())
            m_model.ClickTile(static_cast<std::size_t>(index));
        Refresh();
    });
    right->addWidget(m_tiles, 1);
    resize(900, 520);
    Refresh();
    m_edit->setFocus();
}

QPushButton *TFrmCouponInput::Panel(const std::string &name) const
{
    for (const auto &[panelName, button] : m_panels)
        if (panelName == name)
            return button;
    return nullptr;
}

void TFrmCouponInput::PressEnter()
{
    m_model.EditText = S(m_edit->text());
    const coupons::TVerifyOutcome outcome = m_model.EnterCode();
    Refresh();
    if (outcome == coupons::TVerifyOutcome::Refused || outcome == coupons::TVerifyOutcome::NoneUsable)
        m_edit->selectAll();
    m_edit->setFocus();
}

void TFrmCouponInput::PressOk()
{
    if (m_model.Ok()) {
        accept();
        return;
    }
    m_edit->selectAll();
    m_edit->setFocus();
}

void TFrmCouponInput::Refresh()
{
    m_refreshing = true;
    const auto &panels = m_model.Panels();
    for (std::size_t i = 0; i < panels.size() && i < m_panels.size(); ++i) {
        QPushButton *button = m_panels[i].second;
        button->setVisible(panels[i].Visible);
        button->setText(Q(panels[i].Caption));
        button->setChecked(panels[i].Selected);
        QPalette palette = m_panelPalette;
        if (panels[i].Selected)
            palette.setColor(QPalette::Button, Qt::yellow);
        button->setPalette(palette);
    }
    m_tip->setText(Q(m_model.Tip()));
    m_edit->setText(Q(m_model.EditText));

    const auto &rows = m_model.State().Rows;
    m_coupons->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int r = 0; r < m_coupons->rowCount(); ++r) {
        const bool filled = static_cast<std::size_t>(r) < rows.size();
        const std::vector<std::string> cells =
            filled ? m_model.RowCells(static_cast<std::size_t>(r)) : std::vector<std::string>(4);
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(Q(cells[static_cast<std::size_t>(c)]));
            if (c == 0 && filled) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(rows[static_cast<std::size_t>(r)].Ticked ? Qt::Checked : Qt::Unchecked);
            }
            item->setTextAlignment(c == 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
            m_coupons->setItem(r, c, item);
        }
    }

    const auto &tiles = m_model.Tiles();
    m_tiles->clear();
    // no coupon item to choose: no empty tile, nor an empty panel beside the coupons
    m_tiles->setColumnCount(tiles.empty() ? 0 : m_model.TileColumns());
    m_tiles->setRowCount(tiles.empty() ? 0 : m_model.TileRows());
    m_tiles->setVisible(!tiles.empty());
    m_chosen->setVisible(!tiles.empty());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const coupons::TCouponTileText text = m_model.TileText(i);
        std::string shown = text.Chosen.empty() ? std::string() : text.Chosen + "\n";
        shown += text.Price;
        for (const std::string &line : text.NameLines)
            shown += "\n" + line;
        auto *cell = new QTableWidgetItem(Q(shown));
        QFont font = cell->font();
        font.setPointSize(9);
        font.setBold(true);
        cell->setFont(font);
        if (tiles[i].Chosen)
            cell->setBackground(QColor(0, 120, 215));
        const int index = static_cast<int>(i);
        m_tiles->setItem(index / coupons::TCouponInputModel::kTileColumns,
                         index % coupons::TCouponInputModel::kTileColumns, cell);
    }
    m_chosen->setText(Q(m_model.ChosenLabel()));
    m_refreshing = false;
}

void TFrmCouponInput::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_F2) {
        PressOk();
        return;
    }
    if (key == Qt::Key_F12 || key == Qt::Key_Escape) {
        reject();
        return;
    }
    if (key >= Qt::Key_F5 && key <= Qt::Key_F10) {
        m_model.FunctionKey(key - Qt::Key_F1 + 1);
        Refresh();
        m_edit->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

coupons::TCouponInputEnv SessionCouponInputEnv(core::IPrompt &prompt,
                                                calc::coupons::IThirdCouponChooser &chooser,
                                                std::function<std::optional<double>(double)> weigh,
                                                bool trafficItemServer)
{
    coupons::TCouponInputEnv env;
    env.Prompt = &prompt;
    env.ReadScaleWeight = std::move(weigh);
    env.MobileCouponTenant = calc::IsTenantIn(config::tenantlist::MobileCoupon);
    env.TrafficItemFilter = calc::IsTenantIn(config::tenantlist::CardPayDiscount) || trafficItemServer;
    coupons::TCouponVerifierEnv &verifier = env.Verifier;
    verifier.Prompt = &prompt;
    verifier.Chooser = &chooser;
    if (params::HasSession()) {
        params::ISessionState &session = params::Session();
        verifier.BookCode = session.BookCode();
        verifier.BranchNum = session.BranchNum();
        if (const auto resource = params::GetThirdPartyCouponResource())
            env.ThirdPartyPlatforms = resource->BranchResourceParam;
        if (const auto sale = params::GetPosSaleParam())
            env.CouponCancelPlatform = sale->CouponCancelPlatform;
        if (const auto pos = session.PosConfig())
            env.DefaultCouponType = pos->PosOption.DefaultCouponType;
        if (const auto layout = params::GetTouchFormStyle())
            env.JinPrice = layout->UserJinPrice;
    }
    if (services::HasHost()) {
        services::IROContext &ro = services::Host().RoContext();
        env.ShortcutsEnabled = ro.IsShortcutEnabled();
        verifier.CheckOnline = [&prompt] { return params::CheckOnlineState(services::Host().RoContext(), prompt); };
    }
    verifier.Prefixes = coupons::ReadShareLinkPrefixes(
        platform::SettingsFile::InProgramDir(config::AppPaths::ForRunningProgram().ProgramDir()));
    const std::string book = verifier.BookCode;
    const int branch = verifier.BranchNum;
    verifier.QueryTicket = [book, branch](const std::string &code, const std::string &platform) {
        auto provider = services::rpc::HostCallerProvider();
        return services::rpc::CoPlatformCoupons::Create(*provider)->QueryTicket(book, branch, code, platform);
    };
    verifier.ReadMobileCoupon = [book](const std::string &code) {
        auto provider = services::rpc::HostCallerProvider();
        return services::rpc::CoCouponIssuers::Create(*provider)->ReadTicketSendDetailByBarcode(book, code);
    };
    env.IsMeituanRetailAuthWay = [] {
        auto provider = services::rpc::HostCallerProvider();
        return services::rpc::IsMeituanRetailAuthWay(*services::rpc::CoPlatformCoupons::Create(*provider));
    };
    env.ReadPosItemGrade = [](std::int64_t gradeNum) -> std::unique_ptr<model::TPosItemGrade> {
        const auto service = localdb::GetAppPOSItemService(false);
        return service ? service->ReadPosItemGrade(static_cast<std::int32_t>(gradeNum)) : nullptr;
    };
    return env;
}

bool RunCouponInput(coupons::TCouponInputModel &model,
                    std::unique_ptr<model::TTicketParamArray> &coupons,
                    std::unique_ptr<model::TPosOrderDetailArray> &lines,
                    QWidget *parent)
{
    TFrmCouponInput dialog(model, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    coupons = ok ? model.TakeCoupons() : std::make_unique<model::TTicketParamArray>();
    lines = model.TakeChosenLines();
    return ok;
}

std::optional<double> TTouchSaleDialogs::ReadScaleWeight(double unitPrice)
{
    if (!m_weighRun) {
        m_prompt.message(std::string("ReadScaleWeight") + kNotBuiltText);
        return std::nullopt;
    }
    return m_weighRun(unitPrice);
}

bool TTouchSaleDialogs::ShowCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons,
                                        std::unique_ptr<model::TPosOrderDetailArray> &lines,
                                        bool hasPlatformCoupon,
                                        bool hasActiveLines)
{
    TTouchThirdCouponChooser chooser(m_parent);
    coupons::TCouponInputModel model(
        SessionCouponInputEnv(m_prompt, chooser, [this](double price) { return ReadScaleWeight(price); },
                              TrafficItemServer),
        false, hasPlatformCoupon, hasActiveLines);
    model.Show();
    return RunCouponInput(model, coupons, lines, m_parent);
}

bool TTouchSaleDialogs::ShowCardDepositCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons,
                                                   std::string &platform)
{
    TTouchThirdCouponChooser chooser(m_parent);
    coupons::TCouponInputModel model(
        SessionCouponInputEnv(m_prompt, chooser, [this](double price) { return ReadScaleWeight(price); },
                              TrafficItemServer),
        true, false, false);
    model.Show();
    std::unique_ptr<model::TPosOrderDetailArray> lines;
    if (!RunCouponInput(model, coupons, lines, m_parent) || !coupons || coupons->Count() != 1)
        return false;
    const model::TTicketParam &coupon = *coupons->GetItems(0);
    if (coupon.TicketCategory != coupons::kCardDepositCouponCategory)
        return false;
    platform = coupon.TicketKind;
    return true;
}

} // namespace sale
