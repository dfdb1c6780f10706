#include "localdb/retail/RetailParamReaders.h"

#include "config/AppPaths.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "localdb/LocalService.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/retail/PosPointExchangeFBDao.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "paramdocs/retail/ObjectMapXMLSerializable.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "paramdocs/retail/PosPaymentTypeParamXMLSerializable.h"
#include "paramdocs/retail/PosReasonXMLSerializable.h"
#include "paramdocs/retail/PosSaleParamXMLSerializable.h"
#include "paramdocs/retail/TicketParamXMLSerializable.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"
#include "services/json/params/CouponParamJson.h"

namespace localdb {

namespace {

[[noreturn]] void RaiseNoReader(TParamDocument document)
{
    throw core::Exception(
        core::Format("参数[%s]的读取尚未实现！", ParamDocumentOf(document).ResourceName));
}

} // namespace

TRetailParamReaders::TRetailParamReaders(config::TTenantLists lists)
    : m_lists(std::move(lists))
{}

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
    case TParamDocument::ReturnPosReason:
    case TParamDocument::PresentPosReason:
    case TParamDocument::CardRevokePosReason:
        return TPosReasonXMLSerializable::Deserialize(text);
    case TParamDocument::PosMemoPosReason:
        return TPosNotXMLSerializable::Deserialize(text);
    case TParamDocument::InnerReason:
        return TInnerReasonXMLSerializable::Deserialize(text);
    case TParamDocument::FeeItem:
    case TParamDocument::ItemBrand:
    case TParamDocument::PosItemParam:
    case TParamDocument::PosClientParam:
    case TParamDocument::PointRule:
    case TParamDocument::ChainDeliveryParam:
    case TParamDocument::AdjustmentReason:
    case TParamDocument::PriceTag:
    case TParamDocument::PosItemSequence:
    case TParamDocument::KDTParam:
        break;
    }
    RaiseNoReader(document);
}

std::string TRetailParamReaders::WriteDocument(TParamDocument document,
                                               const std::string &,
                                               const model::TROComplexType &record)
{
    if (document == TParamDocument::TouchFormStyle) {
        if (const auto *style = dynamic_cast<const model::TTouchFormStyle *>(&record))
            return paramdocs::TTouchFormStyleXMLSerializable::Serialize(*style);
        throw core::Exception(core::Format("参数[%s]不能由[%s]写出",
                                           ParamDocumentOf(document).ResourceName,
                                           record.ClassName()));
    }
    throw core::Exception(
        core::Format("参数[%s]的写出尚未实现！", ParamDocumentOf(document).ResourceName));
}

std::unique_ptr<model::TTicketParam> TRetailParamReaders::TicketParamFromJson(const std::string &json)
{
    return services::json::TTicketParamJson::FromJsonText(json);
}

std::unique_ptr<model::TPosPaymentTypeParam>
TRetailParamReaders::PaymentTypeParamFromJson(const std::string &json)
{
    return services::json::TPosPaymentTypeParamJson::FromJsonText(json);
}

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

std::shared_ptr<services::IRetailParamService>
NewService(TShopDBPool &pool, std::shared_ptr<IRetailParamReaders> readers)
{
    TTicketParamTill till;
    till.TenantCode = pool.Settings().TenantCode;
    till.BranchNum = pool.Settings().BranchNum;
    return std::make_shared<TLocalRetailParamService>(std::move(readers), std::move(till), &pool);
}

} // namespace

void RegisterLocalRetailParamService()
{
    RegisterLocalService<services::IRetailParamService>([] {
        TShopDBPool &pool = PoolOrDefault(nullptr);
        const std::filesystem::path &programDir = pool.Settings().ProgramDir;
        config::TTenantLists lists = programDir.empty()
                                         ? config::TTenantLists()
                                         : config::TTenantLists::Load(
                                               config::AppPaths(programDir).TenantListsFile());
        return NewService(pool, std::make_shared<TRetailParamReaders>(std::move(lists)));
    });
}

void RegisterLocalRetailParamService(std::shared_ptr<IRetailParamReaders> readers)
{
    RegisterLocalService<services::IRetailParamService>(
        [readers] { return NewService(PoolOrDefault(nullptr), readers); });
}

} // namespace localdb
