#include "model/SynchSets.h"

#include "core/Base64.h"
#include "core/Digest.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"

#include <random>

namespace model {

namespace {

constexpr TSynchKind kBasicKinds[] = {
    {"帐套", {"SystemBookList"}},
    {"店家区域分组", {"BranchRegions"}},
    {"分店", {"BranchList"}},
    {"店家分组", {"BranchGroups"}},
    {"新权限资源", {"PrivilegeResourceNewList"}},
    {"角色定义", {"SystemRoleList"}},
    {"分店用户", {"AppUserList"}},
    {"帐套资源", {"BookResouseList"}},
    {"商品项目", {"PosItemList"}},
    {"仓库", {"StorehouseList"}},
    {"零售客户", {"PosClientList"}},
    {"促销特价单", {"PolicyPromotionList"}},
    {"赠送促销", {"PolicyPresentList"}},
    {"超额奖励", {"PolicyPromotionMoneyList"}},
    {"超量特价单", {"PolicyPromotionQuantityList"}},
    {"超额折扣单", {"PolicyDiscountList"}},
    {"现金银行", {"AccountBankList"}},
    {"积分政策", {"PointPolicys"}},
    {"分店分类属性", {"StoreMatrixs"}},
    {"分店资源", {"BranchResourceList"}},
    {"人员资料", {"EmployeeList"}},
    {"商品项目序列号", {"StoreItemSerialList"}},
    {"POS终端登记", {"PosMachineList"}},
    {"商品项目客户", {"StoreItemClientList"}},
    {"消费券发售记录", {"TicketSendList"}},
    {"消费券发售明细", {"TicketSendDetailList"}},
    {"库存", {"InventoryList"}},
    {"营销活动", {"MarketActionList"}},
    {"分级码价格", {"BranchItemGradeList"}},
    {"积分活动兑换物", {"PointOrderList"}},
    {"销售模式", {"SaleModeList"}},
    {"销售模式商品", {"SaleModeItemList"}},
    {"分店销售模式价格", {"SaleModeBranchList"}},
    {"商品经营范围", {"ManagementTemplateList"}},
    {"要货商品模版", {"BranchItemList"}},
    {"滚动字幕", {"PosScreenList"}},
    {"售券活动", {"CustCouponActionList"}},
    {"积分规则", {"VipPointRuleList"}},
    {"商品标签", {"ItemLabels", "ItemLabelItems", "ItemLabelBranchItems"}},
    {"折扣码", {"DiscountCodes"}},
};

constexpr TSynchKind kBizKinds[] = {
    {"交班表", {"ShiftTable"}},
    {"销售订单", {"PosOrderList"}},
    {"前台收款明细", {"PaymentList"}},
    {"前台反结帐记录", {"InvoiceChangeList"}},
    {"交班收款汇总", {"ShiftTableSummaryList"}},
    {"积分明细", {"ClientPointArray"}},
    {"IC卡存款", {"CardDepositList"}},
    {"IC卡消费", {"CardConsumeList"}},
    {"通联支付日志", {"AllinpayLogList"}},
    {"消费券发售明细", {"TicketSendDetailList"}},
    {"积分兑换", {"ConsumePointList"}},
    {"前台POS日志", {"RetailPosLogList"}},
    {"消费券发售记录", {"TicketSendList"}},
    {"收银缴款单", {"ShiftTablePaymentList"}},
    {"零钱包", {"CardChangeList"}},
    {"POS售券", {"CustCouponDepositList"}},
    {"优享会员付款日志", {"VipCardUserLogList"}},
};

const TSynchKind *Find(std::span<const TSynchKind> kinds, std::string_view name)
{
    for (const TSynchKind &kind : kinds) {
        if (name == kind.Name)
            return &kind;
    }
    return nullptr;
}

void WriteField(TROStreamSerializer &serializer, const TSynchBasic &set, const TROFieldInfo &field)
{
    auto &self = const_cast<TSynchBasic &>(set);
    const auto *object = static_cast<std::unique_ptr<TROComplexType> *>(field.Access(self))->get();
    if (field.Kind == TFieldKind::Array)
        serializer.WriteArrayValue(field.Name, object, *field.DeclaredClass, -1);
    else if (field.Kind == TFieldKind::Record)
        serializer.WriteRecordValue(field.Name, object, *field.DeclaredClass, -1);
}

} // namespace

std::span<const TSynchKind> SynchBasicKinds()
{
    return kBasicKinds;
}

std::span<const TSynchKind> SynchBizKinds()
{
    return kBizKinds;
}

const TSynchKind *FindSynchBasicKind(std::string_view name)
{
    return Find(kBasicKinds, name);
}

const TSynchKind *FindSynchBizKind(std::string_view name)
{
    return Find(kBizKinds, name);
}

std::string NewSynchDigestId(const std::function<std::uint64_t()> &random)
{
    std::random_device device;
    auto next = [&]() -> std::uint64_t {
        if (random)
            return random();
        return static_cast<std::uint64_t>(device()) << 32 | device();
    };
    std::string bytes;
    for (int half = 0; half < 2; ++half) {
        const std::uint64_t value = next();
        for (int i = 0; i < 8; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return core::ToHex(bytes);
}

std::unique_ptr<TSynchBasic> MakeSynchBasic(const std::string &bookCode,
                                            int branchNum,
                                            const std::string &kind,
                                            core::TDateTime now,
                                            const std::string &digestId)
{
    auto set = std::make_unique<TSynchBasic>();
    set->SystemBookCode = bookCode;
    set->BranchNum = branchNum;
    set->SynchBasicItemName = kind;
    set->SynchBasicTime = now;
    set->SynchBasicDigest = digestId;
    return set;
}

std::unique_ptr<TSynchBiz> MakeSynchBiz(const std::string &bookCode,
                                        int branchNum,
                                        const std::string &shiftBizday,
                                        int shiftNum,
                                        const std::string &kind,
                                        const std::string &terminalId,
                                        core::TDateTime now)
{
    auto set = std::make_unique<TSynchBiz>();
    set->SystemBookCode = bookCode;
    set->BranchNum = branchNum;
    set->ShiftTableBizday = shiftBizday;
    set->ShiftTableNum = shiftNum;
    set->SynchBizItem = kind;
    set->SynchBizOperator = "SYSTEM";
    set->SynchBizTerminalId = terminalId;
    set->SynchBizTime = now;
    return set;
}

std::string SynchBasicContentDigest(const TSynchBasic &set)
{
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    const TROClassInfo &cls = TSynchBasic::kClassInfo;
    if (const TSynchKind *kind = FindSynchBasicKind(set.SynchBasicItemName)) {
        for (const char *name : kind->Fields) {
            if (!name)
                break;
            if (const TROFieldInfo *field = cls.FindField(name))
                WriteField(serializer, set, *field);
        }
    } else {
        for (const TROFieldInfo *field : cls.WireOrder)
            WriteField(serializer, set, *field);
    }
    return core::EncodeBase64Str(core::Md5Bytes(stream.Bytes()));
}

} // namespace model
