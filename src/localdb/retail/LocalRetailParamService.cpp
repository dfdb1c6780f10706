/*
 * Loads and saves the retail parameters of a tenant or branch, most of them kept as document texts
 * in resource rows. A table gives each document its row name and says whether the row belongs to a
 * branch; ReadStored fetches the text by it, the injected readers parse it, and AsRecord checks
 * the record type before a Load method returns it or a default. Saving goes the other way through
 * SaveBranchDocument. Downloaded coupon tickets, payment types and point exchanges are rows
 * instead, stored under the tenant's code in one transaction per list.
 */
#include "localdb/retail/LocalRetailParamService.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/CouponTypeTicketFBDao.h"

#include <array>

namespace localdb {

namespace {

// The resource names are database keys, so changing one cuts the program off from rows already
// stored under it. The last column is true for documents kept per branch. The array size must
// follow the number of entries: too small fails to compile, while too large leaves blank entries
// at the end without an error.
constexpr std::array<TParamDocumentInfo, 22> kDocuments = {{
    {TParamDocument::PosSaleParam, "零售前台销售参数", false},
    {TParamDocument::PosPaymentTypeParam, "零售支付方式参数", false},
    {TParamDocument::TicketParam, kTicketParamDocument, false},
    {TParamDocument::FeeItem, "费用项目", false},
    {TParamDocument::ItemBrand, "商品项目品牌", false},
    {TParamDocument::PosItemParam, "商品项目参数", false},
    {TParamDocument::PosClientParam, "零售客户参数", false},
    {TParamDocument::PointRule, "积分规则", false},
    {TParamDocument::ChainDeliveryParam, "连锁配送参数", false},
    {TParamDocument::AdjustmentReason, "库存调整原因参数", false},
    {TParamDocument::BookSystemParam, "帐套参数", false},
    {TParamDocument::UserGroupParam, "顾客群体参数", false},
    {TParamDocument::ReturnPosReason, "前台退货原因", false},
    {TParamDocument::PresentPosReason, "前台赠送原因", false},
    {TParamDocument::InnerReason, "内部申请单原因参数", false},
    {TParamDocument::CardRevokePosReason, "前台退卡原因", false},
    {TParamDocument::PosMemoPosReason, "前台快捷备注", false},
    {TParamDocument::PriceTag, "价签参数", true},
    {TParamDocument::TouchFormStyle, "触摸屏界面布局", true},
    {TParamDocument::PosItemSequence, "商品排序参数", true},
    {TParamDocument::KDTParam, "网店设置参数", true},
    {TParamDocument::PosMachineItems, "POS_MACHINE_ITEM", true},
}};

//! The payment type that is never offered from the stored list.
constexpr const char *kGiftCardPaymentType = "礼品卡";

const char *Name(TParamDocument document)
{
    return ParamDocumentOf(document).ResourceName;
}

// Gives each machine its own row: machine 3 uses "POS_MACHINE_ITEM-3". Saving and loading both
// build the name here and so stay in step.
std::string MachineItemsName(int machineNum)
{
    return core::Format("%s-%d", Name(TParamDocument::PosMachineItems), machineNum);
}

//! The reader's result as the record the document holds; a reader that answers with another
//! record is a fault of the reader, not of the data, and is refused.
template <class TRecord>
std::unique_ptr<TRecord> AsRecord(std::unique_ptr<model::TROComplexType> parsed,
                                  const std::string &name)
{
    // Null means nothing was stored or read; it is passed on so that the callers can choose a
    // default.
    if (!parsed)
        return nullptr;
    // The check works on the raw pointer while parsed still owns the record, so the record is
    // freed when the exception is thrown.
    if (!dynamic_cast<TRecord *>(parsed.get()))
        throw core::Exception(core::Format("参数[%s]的读取结果为[%s]，不是[%s]",
                                           name,
                                           parsed->ClassName(),
                                           TRecord::kClassInfo.Name));
    return std::unique_ptr<TRecord>(static_cast<TRecord *>(parsed.release()));
}

} // namespace

std::span<const TParamDocumentInfo> ParamDocuments()
{
    return kDocuments;
}

// Returns a reference into the constant table, which stays valid for the life of the program. A
// value without an entry throws, so a new document kind needs its table line before it can be
// loaded or saved.
const TParamDocumentInfo &ParamDocumentOf(TParamDocument document)
{
    for (const TParamDocumentInfo &info : kDocuments) {
        if (info.Document == document)
            return info;
    }
    throw core::Exception("未知的参数文档");
}

namespace {

// Stores a downloaded list of a tenant in one transaction, every element under that
// tenant's code, replacing the stored list first when asked; a missing list stores
// nothing and an empty element is skipped.
template <class TCoDao, class TArray>
void StoreForBook(TShopDBPool &pool, const std::string &bookCode, const TArray *list, bool replace)
{
    // A missing list returns before the delete below, so it does not clear the table. An empty
    // list with replace set does.
    if (!list)
        return;
    soci::session &connection = pool.GetConnection();
    WithTransaction(connection, [&] {
        // The DAO is built on the connection that holds the transaction, so its delete and saves
        // succeed or fail together.
        auto dao = TCoDao::Create(connection, pool.GetDBType());
        if (replace)
            dao->DeleteAll();
        for (int i = 0; i < list->Count(); ++i) {
            auto *item = list->GetItems(i);
            if (!item)
                continue;
            // The code is written into the caller's own elements, since a const list still hands
            // out changeable items. Any tenant code they carried before is overwritten.
            item->SystemBookCode = bookCode;
            dao->SaveOrUpdate(*item);
        }
    });
}

} // namespace

// Null readers are accepted here and raise an error on first use. Methods that work on rows alone,
// such as the coupon ticket saves, run without them.
TLocalRetailParamService::TLocalRetailParamService(std::shared_ptr<IRetailParamReaders> readers,
                                                   TTicketParamTill till,
                                                   TShopDBPool *pool)
    : m_readers(std::move(readers))
    , m_till(std::move(till))
    , m_pool(pool)
{}

IRetailParamReaders &TLocalRetailParamService::Readers() const
{
    if (!m_readers)
        throw core::Exception(std::string(ClassName()) + "没有参数文档读取器");
    return *m_readers;
}

// The document kind selects the table and the parser, while the name selects the row; they are
// separate because machine item lists share one kind but have a row per machine. For tenant
// documents the branch number is not used.
std::unique_ptr<model::TROComplexType> TLocalRetailParamService::ReadStored(
    TParamDocument document, const std::string &bookCode, int branchNum, const std::string &name)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    std::string text;
    if (ParamDocumentOf(document).PerBranch) {
        auto row = CoBranchResourceFBDao::Create(connection, pool.GetDBType())
                       ->Read(bookCode, branchNum, name);
        // No row gives null without asking the readers, which lets callers tell a missing document
        // from one that fails to parse.
        if (!row)
            return nullptr;
        text = row->BranchResourceParam;
    } else {
        auto row = CoBookResourceFBDao::Create(connection, pool.GetDBType())->Read(bookCode, name);
        if (!row)
            return nullptr;
        text = row->BookResourceParam;
    }
    // A row whose text is empty still goes to the reader, which decides what that means.
    return Readers().ReadDocument(document, bookCode, text);
}

// Suits documents whose row carries the table's own name. The template argument must be the record
// type the reader makes for that document, or AsRecord throws.
template <class TRecord>
std::unique_ptr<TRecord>
TLocalRetailParamService::Load(TParamDocument document, const std::string &bookCode, int branchNum)
{
    return AsRecord<TRecord>(ReadStored(document, bookCode, branchNum, Name(document)),
                             Name(document));
}

// Turns a missing document into an empty array, so callers can loop over the result without a null
// check.
template <class TArray>
std::unique_ptr<TArray> TLocalRetailParamService::LoadArray(TParamDocument document,
                                                            const std::string &bookCode,
                                                            int branchNum)
{
    std::unique_ptr<TArray> array = Load<TArray>(document, bookCode, branchNum);
    // The move is required: without it the conditional would have to copy the unique_ptr, which
    // does not compile.
    return array ? std::move(array) : std::make_unique<TArray>();
}

std::unique_ptr<model::TTicketParamArray>
TLocalRetailParamService::LoadTicketParam(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // Fetched first, so missing readers raise an error before a connection is taken.
    IRetailParamReaders &readers = Readers();
    TTicketParamSources sources;
    // Both callbacks hold references to the readers, and the second to the tenant code as well, so
    // they must not be kept beyond this call.
    sources.FromJsonText = [&readers](const std::string &json) {
        return readers.TicketParamFromJson(json);
    };
    sources.ReadDocument = [&readers, &ASystemBookCode](const std::string &text) {
        // Checks the record type here because this path does not go through Load, which would do
        // it otherwise.
        return AsRecord<model::TTicketParamArray>(
            readers.ReadDocument(TParamDocument::TicketParam, ASystemBookCode, text),
            kTicketParamDocument);
    };
    // The qualified name is needed: inside the class, the plain name finds this method and not the
    // free function that does the search.
    auto result = localdb::LoadTicketParam(pool.GetConnection(), ASystemBookCode, m_till, sources);
    return result ? std::move(result) : std::make_unique<model::TTicketParamArray>();
}

std::unique_ptr<model::TPosSaleParam>
TLocalRetailParamService::LoadPosSaleParam(const std::string &ASystemBookCode)
{
    auto param = Load<model::TPosSaleParam>(TParamDocument::PosSaleParam, ASystemBookCode);
    // The defaults, rounding half up to the fen, apply when no document was read. A stored
    // document is returned as it is, even if these fields are blank in it.
    if (!param) {
        param = std::make_unique<model::TPosSaleParam>();
        param->RoundType = "四舍五入";
        param->RoundTo = "分";
    }
    return param;
}

// Prefers the downloaded payment type rows and falls back to the older style of storage, the
// tenant document, when no row gives a usable type.
std::unique_ptr<model::TPosPaymentTypeParamArray>
TLocalRetailParamService::LoadPosPaymentTypeParam(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto rows = CoPosPaymentTypeDao::Create(pool.GetConnection(), pool.GetDBType())->FindAll();
    auto result = std::make_unique<model::TPosPaymentTypeParamArray>();
    for (int i = 0; rows && i < rows->Count(); ++i) {
        const model::TPosPaymentType *row = rows->GetItems(i);
        // Rows without a JSON value have nothing to parse and are passed over.
        if (!row || row->PosPaymentTypeValue.empty())
            continue;
        std::unique_ptr<model::TPosPaymentTypeParam> param =
            Readers().PaymentTypeParamFromJson(row->PosPaymentTypeValue);
        // Drops the gift card type and values the reader gives no record for. This filter covers
        // the rows; the fallback document is returned as read.
        if (param && param->PaymentTypeName != kGiftCardPaymentType)
            result->Add(std::move(param));
    }
    // The count is taken after filtering, so a table holding nothing but the gift card row still
    // leads to the fallback.
    if (result->Count() > 0)
        return result;
    return LoadArray<model::TPosPaymentTypeParamArray>(TParamDocument::PosPaymentTypeParam,
                                                       ASystemBookCode);
}

std::unique_ptr<model::TFeeItemArray>
TLocalRetailParamService::LoadFeeItemList(const std::string &ASystemBookCode)
{
    return LoadArray<model::TFeeItemArray>(TParamDocument::FeeItem, ASystemBookCode);
}

std::unique_ptr<model::TPosItemBrandArray>
TLocalRetailParamService::LoadItemBrand(const std::string &ASystemBookCode)
{
    return LoadArray<model::TPosItemBrandArray>(TParamDocument::ItemBrand, ASystemBookCode);
}

std::unique_ptr<model::TPosItemParam>
TLocalRetailParamService::LoadPosItemParam(const std::string &ASystemBookCode)
{
    auto param = Load<model::TPosItemParam>(TParamDocument::PosItemParam, ASystemBookCode);
    // Standard support is switched on where no document exists; a stored document keeps its own
    // value.
    if (!param) {
        param = std::make_unique<model::TPosItemParam>();
        param->SupportStandard = true;
    }
    return param;
}

std::unique_ptr<model::TPosClientParam>
TLocalRetailParamService::LoadPosClientParam(const std::string &ASystemBookCode)
{
    auto param = Load<model::TPosClientParam>(TParamDocument::PosClientParam, ASystemBookCode);
    // A missing document gives a record with the model's own initial values, so the result is not
    // null.
    return param ? std::move(param) : std::make_unique<model::TPosClientParam>();
}

std::unique_ptr<model::TPointRuleArray>
TLocalRetailParamService::LoadPointRuleParam(const std::string &ASystemBookCode)
{
    return LoadArray<model::TPointRuleArray>(TParamDocument::PointRule, ASystemBookCode);
}

std::unique_ptr<model::TPriceTagArray>
TLocalRetailParamService::LoadPriceTagParam(const std::string &ASystemBookCode,
                                            std::int32_t ABranchNum)
{
    return LoadArray<model::TPriceTagArray>(TParamDocument::PriceTag, ASystemBookCode, ABranchNum);
}

void TLocalRetailParamService::SavePriceTagParam(const std::string &ASystemBookCode,
                                                 std::int32_t ABranchNum,
                                                 const model::TPriceTagArray *APriceTagArray)
{
    // Null is refused, not taken as a wish to clear the tags; an empty array is accepted and saved
    // as such.
    if (!APriceTagArray)
        throw core::Exception(
            core::Format("保存[%s]失败：没有价签", Name(TParamDocument::PriceTag)));
    SaveBranchDocument(TParamDocument::PriceTag, ASystemBookCode, ABranchNum, *APriceTagArray);
}

// Returns null when the branch has no stored layout, unlike the array loaders, so callers must
// supply their own layout in that case.
std::unique_ptr<model::TTouchFormStyle>
TLocalRetailParamService::LoadTouchFormStyle(const std::string &ASystemBookCode,
                                             std::int32_t ABranchNum)
{
    return Load<model::TTouchFormStyle>(
        TParamDocument::TouchFormStyle, ASystemBookCode, ABranchNum);
}

void TLocalRetailParamService::SaveTouchFormStyle(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  const model::TTouchFormStyle *ATouchFormStyle)
{
    // Checked before the call below, which takes the record by reference and so cannot be given
    // null.
    if (!ATouchFormStyle)
        throw core::Exception(
            core::Format("保存[%s]失败：没有界面布局", Name(TParamDocument::TouchFormStyle)));
    SaveBranchDocument(
        TParamDocument::TouchFormStyle, ASystemBookCode, ABranchNum, *ATouchFormStyle);
}

// Inserts or updates one branch row. It stores under the table's name for the document, which is
// also the name Load looks for, so what is saved here can be read back.
void TLocalRetailParamService::SaveBranchDocument(TParamDocument document,
                                                  const std::string &bookCode,
                                                  int branchNum,
                                                  const model::TROComplexType &record)
{
    // the text is made before the transaction: a writer's failure leaves nothing to undo
    const std::string text = Readers().WriteDocument(document, bookCode, record);
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    WithTransaction(connection, [&] {
        auto dao = CoBranchResourceFBDao::Create(connection, pool.GetDBType());
        // The lookup runs inside the transaction, together with the write that depends on it.
        std::unique_ptr<model::TBranchResource> row =
            dao->Read(bookCode, branchNum, Name(document));
        if (row) {
            // The row just read is changed and written back, so its other fields keep their stored
            // values.
            row->BranchResourceParam = text;
            dao->Update(*row);
        } else {
            model::TBranchResource fresh;
            fresh.SystemBookCode = bookCode;
            fresh.BranchNum = branchNum;
            fresh.BranchResourceName = Name(document);
            fresh.BranchResourceParam = text;
            dao->Save(fresh);
        }
    });
}

std::unique_ptr<model::TChainDeliveryParam>
TLocalRetailParamService::LoadChainDeliveryParam(const std::string &ASystemBookCode)
{
    auto param =
        Load<model::TChainDeliveryParam>(TParamDocument::ChainDeliveryParam, ASystemBookCode);
    // Without a stored document, RequestOrderVaildDays starts at 7, in place of the model's
    // initial value.
    if (!param) {
        param = std::make_unique<model::TChainDeliveryParam>();
        param->RequestOrderVaildDays = 7;
    }
    return param;
}

std::unique_ptr<model::TPosItemArray>
TLocalRetailParamService::LoadPosItemSequence(const std::string &ASystemBookCode,
                                              std::int32_t ABranchNum)
{
    // The item order belongs to a branch, so two branches of one tenant can hold different
    // sequences.
    return LoadArray<model::TPosItemArray>(
        TParamDocument::PosItemSequence, ASystemBookCode, ABranchNum);
}

std::unique_ptr<model::TAdjustmentReasonArray>
TLocalRetailParamService::LoadAdjustmentReasons(const std::string &ASystemBookCode)
{
    return LoadArray<model::TAdjustmentReasonArray>(TParamDocument::AdjustmentReason,
                                                    ASystemBookCode);
}

std::unique_ptr<model::TBookSystemParam>
TLocalRetailParamService::LoadBookSystemParam(const std::string &ASystemBookCode)
{
    auto param = Load<model::TBookSystemParam>(TParamDocument::BookSystemParam, ASystemBookCode);
    return param ? std::move(param) : std::make_unique<model::TBookSystemParam>();
}

std::unique_ptr<model::TObjectMapArray>
TLocalRetailParamService::LoadUserGroupParam(const std::string &ASystemBookCode)
{
    return LoadArray<model::TObjectMapArray>(TParamDocument::UserGroupParam, ASystemBookCode);
}

std::unique_ptr<model::TKDTParamArray>
TLocalRetailParamService::LoadKDTParam(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return LoadArray<model::TKDTParamArray>(TParamDocument::KDTParam, ASystemBookCode, ABranchNum);
}

// Removes the machine's stored item list. The items passed in are not written; they are merely
// counted in the log, and a later LoadPosMachineItems finds no row and gives an empty array.
void TLocalRetailParamService::SavePosMachineItems(const std::string &ASystemBookCode,
                                                   std::int32_t ABranchNum,
                                                   std::int32_t APosMachineNum,
                                                   const model::TPosItemArray *APosItems)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string name = MachineItemsName(APosMachineNum);
    WithTransaction(connection, [&] {
        auto dao = CoBranchResourceFBDao::Create(connection, pool.GetDBType());
        if (std::unique_ptr<model::TBranchResource> row =
                dao->Read(ASystemBookCode, ABranchNum, name))
            dao->Delete(*row);
    });
    // Runs after the transaction, so the message is not logged if the delete throws. A null or
    // empty list is the plain way to clear and logs nothing.
    if (APosItems && APosItems->Count() > 0)
        TShopDBPool::LogWarn(core::Format("[%s]分店[%d]的%d个商品未保存：机器商品随商品下载",
                                          name,
                                          ABranchNum,
                                          APosItems->Count()));
}

std::unique_ptr<model::TPosItemArray> TLocalRetailParamService::LoadPosMachineItems(
    const std::string &ASystemBookCode, std::int32_t ABranchNum, std::int32_t APosMachineNum)
{
    const std::string name = MachineItemsName(APosMachineNum);
    // Calls ReadStored directly because Load would look for the table's name without the machine
    // number. The same full name goes to AsRecord, so an error message shows which machine's list
    // was wrong.
    auto items = AsRecord<model::TPosItemArray>(
        ReadStored(TParamDocument::PosMachineItems, ASystemBookCode, ABranchNum, name), name);
    return items ? std::move(items) : std::make_unique<model::TPosItemArray>();
}

std::unique_ptr<model::TPosReasonArray>
TLocalRetailParamService::LoadReturnPosReason(const std::string &ASystemBookCode)
{
    // The five reason loaders share one record type and differ in the document alone, so a
    // mixed-up kind would pass the type check and return the wrong reasons.
    return LoadArray<model::TPosReasonArray>(TParamDocument::ReturnPosReason, ASystemBookCode);
}

std::unique_ptr<model::TPosReasonArray>
TLocalRetailParamService::LoadPresentPosReason(const std::string &ASystemBookCode)
{
    return LoadArray<model::TPosReasonArray>(TParamDocument::PresentPosReason, ASystemBookCode);
}

std::unique_ptr<model::TPosReasonArray>
TLocalRetailParamService::LoadInnerReason(const std::string &ASystemBookCode)
{
    return LoadArray<model::TPosReasonArray>(TParamDocument::InnerReason, ASystemBookCode);
}

std::unique_ptr<model::TPosReasonArray>
TLocalRetailParamService::LoadCardRevokePosReason(const std::string &ASystemBookCode)
{
    return LoadArray<model::TPosReasonArray>(TParamDocument::CardRevokePosReason, ASystemBookCode);
}

std::unique_ptr<model::TPosReasonArray>
TLocalRetailParamService::LoadPosMemoPosReason(const std::string &ASystemBookCode)
{
    return LoadArray<model::TPosReasonArray>(TParamDocument::PosMemoPosReason, ASystemBookCode);
}

void TLocalRetailParamService::SaveOrUpdateCouponTypeTicket(
    const std::string &ASystemBookCode, const model::TCouponTypeTicketArray *ACouponTypeTicketArray)
{
    // Without replacement, stored tickets missing from the list stay in place, which suits a
    // partial list.
    StoreForBook<CoCouponTypeTicketDao>(
        PoolOrDefault(m_pool), ASystemBookCode, ACouponTypeTicketArray, false);
}

void TLocalRetailParamService::SaveOrUpdateAllCouponTypeTicket(
    const std::string &ASystemBookCode, const model::TCouponTypeTicketArray *ACouponTypeTicketArray)
{
    // Replaces what is stored: tickets absent from the list are gone afterwards, and an empty list
    // leaves none.
    StoreForBook<CoCouponTypeTicketDao>(
        PoolOrDefault(m_pool), ASystemBookCode, ACouponTypeTicketArray, true);
}

void TLocalRetailParamService::SaveOrUpdatePosPaymentTypes(
    const std::string &ASystemBookCode, const model::TPosPaymentTypeArray *APosPaymentTypes)
{
    // These are the rows LoadPosPaymentTypeParam looks at first, so after a save with usable types
    // the tenant document is no longer consulted.
    StoreForBook<CoPosPaymentTypeDao>(
        PoolOrDefault(m_pool), ASystemBookCode, APosPaymentTypes, true);
}

// Point exchanges are written by the readers and not through StoreForBook, so the null check and
// the tenant code are handled here.
void TLocalRetailParamService::SaveOrUpdatePosPointExchanges(
    const std::string &ASystemBookCode, const model::TPosPointExchangeArray *APosPointExchanges)
{
    if (!APosPointExchanges)
        return;
    // Fetched before the elements are changed, so missing readers raise an error with the caller's
    // list and the database untouched.
    IRetailParamReaders &readers = Readers();
    for (int i = 0; i < APosPointExchanges->Count(); ++i) {
        // Empty elements are skipped here but remain in the list that ReplacePointExchanges
        // receives.
        if (auto *exchange = APosPointExchanges->GetItems(i))
            exchange->SystemBookCode = ASystemBookCode;
    }
    soci::session &connection = PoolOrDefault(m_pool).GetConnection();
    // The readers are given this connection so that their writes fall within the transaction
    // opened on it.
    WithTransaction(connection,
                    [&] { readers.ReplacePointExchanges(connection, *APosPointExchanges); });
}

std::unique_ptr<model::TTicketParamArray>
TLocalRetailParamService::FindValidTicketParam(const std::string &)
{
    return std::make_unique<model::TTicketParamArray>();
}

} // namespace localdb
