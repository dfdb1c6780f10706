/*
 * Converts stored parameter text to records and back by switching on the document kind, and
 * registers the local retail parameter service that uses these conversions. Registration installs
 * the report-set document at once but only stores a factory for the service; the factory later
 * takes tenant, branch and program folder from the database pool. A kind without a branch here
 * ends in an exception that carries its resource name, so a gap can't pass for an empty parameter.
 * Point exchanges are the exception to text conversion: they are written straight to the database
 * through their DAO.
 */
#include "localdb/retail/RetailParamReaders.h"

#include "config/AppPaths.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/PosPointExchangeFBDao.h"
#include "paramdocs/docs/ChainDeliveryParamXMLSerializable.h"
#include "paramdocs/docs/ItemParamXMLSerializable.h"
#include "paramdocs/docs/PointRuleParamXMLSerializable.h"
#include "paramdocs/docs/PriceTagItemXMLSerializable.h"
#include "paramdocs/docs/ReportXMLSerializable.h"
#include "paramdocs/retail/AdjustmentReasonXMLSerializable.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "paramdocs/retail/FeeItemXMLSerializable.h"
#include "paramdocs/retail/KDTParamXMLSerializable.h"
#include "paramdocs/retail/ObjectMapXMLSerializable.h"
#include "paramdocs/retail/PosItemSequenceXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "paramdocs/retail/PosPaymentTypeParamXMLSerializable.h"
#include "paramdocs/retail/PosReasonXMLSerializable.h"
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"
#include "paramdocs/retail/TicketParamXMLSerializable.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"
#include "services/json/params/CouponParamJson.h"

namespace localdb {

namespace {

// Being [[noreturn]], this can close ReadDocument after its switch without a dummy return value.
[[noreturn]] void RaiseNoReader(TParamDocument document)
{
    throw core::Exception(
        core::Format("参数[%s]的读取尚未实现！", ParamDocumentOf(document).ResourceName));
}

// Names both the document and the actual class of the record, since a mismatch comes from the
// caller's pairing of the two.
[[noreturn]] void RaiseWrongRecord(TParamDocument document, const model::TROComplexType &record)
{
    throw core::Exception(core::Format("参数[%s]不能由[%s]写出",
                                       ParamDocumentOf(document).ResourceName, record.ClassName()));
}

//! The report sets of the local report service, read and written as report format lists.
class TReportListDocument final : public IReportSetDocument
{
public:
    std::unique_ptr<model::TReportArray> Read(const std::string &text) override
    {
        return paramdocs::TReportXMLSerializable::Deserialize(text);
    }
    std::string Write(const model::TReportArray &reports) override
    {
        return paramdocs::TReportXMLSerializable::Serialize(reports);
    }
};

} // namespace

std::shared_ptr<IReportSetDocument> NewReportListDocument()
{
    return std::make_shared<TReportListDocument>();
}

// The lists matter to one kind only: ReadDocument hands them to the PosSaleParam reader.
TRetailParamReaders::TRetailParamReaders(config::TTenantLists lists)
    : m_lists(std::move(lists))
{}

// The result is owned by the caller and typed as the common base, so the caller must cast to the
// class that belongs to the kind. bookCode reaches only the PosSaleParam and TouchFormStyle
// readers; for the other kinds it has no effect.
std::unique_ptr<model::TROComplexType> TRetailParamReaders::ReadDocument(TParamDocument document,
                                                                         const std::string &bookCode,
                                                                         const std::string &text)
{
    using namespace paramdocs;
    switch (document) {
    case TParamDocument::PosSaleParam:
        return TPosSaleParamXMLSerializable::Deserialize(bookCode, text, m_lists);
    case TParamDocument::PosPaymentTypeParam:
        return TPosPaymentTypeParamXMLSerializable::Deserialize(text);
    case TParamDocument::TicketParam:
        return TTicketParamXMLSerializable::Deserialize(text);
    case TParamDocument::PosMachineItems:
        return TPosItemXMLSerializable::Deserialize(text);
    case TParamDocument::BookSystemParam:
        return TBookSystemParamXMLSerializable::Deserialize(text);
    case TParamDocument::UserGroupParam:
        return TObjectMapXMLSerializable::Deserialize(text);
    case TParamDocument::TouchFormStyle:
        return TTouchFormStyleXMLSerializable::Deserialize(bookCode, text);
    // These three kinds are stored in the same format and share one reader; PosMemoPosReason below
    // has a reader of its own.
    case TParamDocument::ReturnPosReason:
    case TParamDocument::PresentPosReason:
    case TParamDocument::CardRevokePosReason:
        return TPosReasonXMLSerializable::Deserialize(text);
    case TParamDocument::PosMemoPosReason:
        return TPosNotXMLSerializable::Deserialize(text);
    case TParamDocument::InnerReason:
        return TInnerReasonXMLSerializable::Deserialize(text);
    case TParamDocument::ItemBrand:
        return TPosItemBrandXMLSerializable::Deserialize(text);
    case TParamDocument::PosItemParam:
        return TPosItemParamXMLSerializable::Deserialize(text);
    case TParamDocument::PosClientParam:
        return TPosClientParamXMLSerializable::Deserialize(text);
    case TParamDocument::PointRule:
        return TPointRuleParamXMLSerializable::Deserialize(text);
    case TParamDocument::ChainDeliveryParam:
        return TChainDeliveryParamXMLSerializable::Deserialize(text);
    case TParamDocument::PriceTag:
        return TPriceTagItemXMLSerializable::Deserialize(text);
    case TParamDocument::PosItemSequence:
        return TPosItemSequenceXMLSerializable::Deserialize(text);
    case TParamDocument::FeeItem:
        return TFeeItemXMLSerializable::Deserialize(text);
    case TParamDocument::AdjustmentReason:
        return TAdjustmentReasonXMLSerializable::Deserialize(text);
    case TParamDocument::KDTParam:
        return TKDTParamXMLSerializable::Deserialize(text);
    }
    // The switch has no default label, so a kind without a case falls out of it to this line and
    // raises.
    RaiseNoReader(document);
}

// Writing covers two kinds, far fewer than reading: TicketParam can be read above but raises here.
// The tenant code is left unnamed because neither writer takes it.
std::string TRetailParamReaders::WriteDocument(TParamDocument document,
                                               const std::string &,
                                               const model::TROComplexType &record)
{
    if (document == TParamDocument::TouchFormStyle) {
        // The pointer form of dynamic_cast yields null on a mismatch instead of throwing
        // std::bad_cast, so a wrong record reaches the error that names it.
        if (const auto *style = dynamic_cast<const model::TTouchFormStyle *>(&record))
            return paramdocs::TTouchFormStyleXMLSerializable::Serialize(*style);
        RaiseWrongRecord(document, record);
    }
    if (document == TParamDocument::PriceTag) {
        if (const auto *tags = dynamic_cast<const model::TPriceTagArray *>(&record))
            return paramdocs::TPriceTagItemXMLSerializable::Serialize(*tags);
        RaiseWrongRecord(document, record);
    }
    throw core::Exception(
        core::Format("参数[%s]的写出尚未实现！", ParamDocumentOf(document).ResourceName));
}

// Parses JSON text, unlike the TicketParam case of ReadDocument, which goes through the XML class.
// The two inputs can't be exchanged.
std::unique_ptr<model::TTicketParam> TRetailParamReaders::TicketParamFromJson(const std::string &json)
{
    return services::json::TTicketParamJson::FromJsonText(json);
}

std::unique_ptr<model::TPosPaymentTypeParam>
TRetailParamReaders::PaymentTypeParamFromJson(const std::string &json)
{
    return services::json::TPosPaymentTypeParamJson::FromJsonText(json);
}

// Replaces the whole table: the delete must come before the saves, or it would remove the new rows
// too. An empty array therefore leaves no exchanges stored, and null entries are skipped. No
// transaction is opened here, so grouping the delete with the saves is up to the caller.
void TRetailParamReaders::ReplacePointExchanges(soci::session &session,
                                                const model::TPosPointExchangeArray &exchanges)
{
    const auto dao = CoPosPointExchangeDao::Create(session, "Firebird");
    dao->DeleteAll();
    for (int i = 0; i < exchanges.Count(); ++i)
        if (const model::TPosPointExchange *exchange = exchanges.GetItems(i))
            dao->SaveOrUpdate(*exchange);
}

namespace {

// Tenant and branch are copied from the pool's settings when the service is made, so a service
// made earlier keeps the values of that moment. The pool is passed by address and stays owned
// elsewhere.
std::shared_ptr<services::IRetailParamService>
NewService(TShopDBPool &pool, std::shared_ptr<IRetailParamReaders> readers)
{
    TTicketParamTill till;
    till.TenantCode = pool.Settings().TenantCode;
    till.BranchNum = pool.Settings().BranchNum;
    return std::make_shared<TLocalRetailParamService>(std::move(readers), std::move(till), &pool);
}

} // namespace

// The pool and the tenant list file are looked up inside the lambda, when the factory runs, not at
// registration.
void RegisterLocalRetailParamService()
{
    SetReportSetDocument(NewReportListDocument());
    RegisterLocalService<services::IRetailParamService>([] {
        TShopDBPool &pool = PoolOrDefault(nullptr);
        const std::filesystem::path &programDir = pool.Settings().ProgramDir;
        // An empty program folder selects the default lists directly, so no file path is built
        // from an empty folder.
        config::TTenantLists lists = programDir.empty()
                                         ? config::TTenantLists()
                                         : config::TTenantLists::Load(
                                               config::AppPaths(programDir).TenantListsFile());
        return NewService(pool, std::make_shared<TRetailParamReaders>(std::move(lists)));
    });
}

// The lambda keeps a shared reference to the readers, so services it makes share that one object;
// the pool is still looked up when the factory runs.
void RegisterLocalRetailParamService(std::shared_ptr<IRetailParamReaders> readers)
{
    SetReportSetDocument(NewReportListDocument());
    RegisterLocalService<services::IRetailParamService>(
        [readers] { return NewService(PoolOrDefault(nullptr), readers); });
}

} // namespace localdb
