/*
 * Checks where the local parameter service gets each answer: a stored document, a table row or a
 * built-in default. No real document is parsed; a recording reader notes the text it is handed and
 * answers with simple records, so a test can compare what the service asked for with what was
 * stored. The fixture writes rows through the DAOs, calls the service and then looks at the
 * result, the reader's notes or the rows left behind. Flags on the shared reader can be switched
 * during a test to make reading or writing fail.
 */
#include "RetailTest.h"
#include "core/Exception.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/CouponTypeTicketFBDao.h"
#include "localdb/retail/LocalRetailParamService.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace retailtest {
namespace {

using localdb::TParamDocument;

//! Stand-ins for the parameter documents: they note every text they are given and answer
//! with an empty record of the document's class. A text "broken" (or empty) is no document.
//! A JSON definition is {"name":..,"deleted":..}.
class RecordingReaders final : public localdb::IRetailParamReaders
{
public:
    // The note is made before the checks, so a refused text is recorded too. An entry joins the
    // resource name, tenant and text with bars, for example 零售前台销售参数|1001|broken.
    std::unique_ptr<model::TROComplexType> ReadDocument(TParamDocument document,
                                                        const std::string &bookCode,
                                                        const std::string &text) override
    {
        read.push_back(std::string(localdb::ParamDocumentOf(document).ResourceName) + "|" + bookCode
                       + "|" + text);
        if (text.empty() || text == "broken")
            throw core::Exception("参数文档格式错误");
        // TBranch is a proper record but not one that a parameter load returns. It lets a test see
        // whether the service checks the class of the answer before handing it on under a specific
        // type.
        if (answerWrongClass)
            return std::make_unique<model::TBranch>();
        return Make(document, text);
    }

    std::string WriteDocument(TParamDocument document,
                              const std::string &bookCode,
                              const model::TROComplexType &record) override
    {
        // The text names the document, tenant and record class and ends in a running number, so
        // two writes of the same record differ. The number goes up before the failure check, so a
        // refused write uses one as well.
        std::string text = std::string(localdb::ParamDocumentOf(document).ResourceName) + ":"
                           + bookCode + ":" + record.ClassName() + ":" + std::to_string(++writes);
        if (failWrite)
            throw core::Exception("写参数文档失败");
        return text;
    }

    std::unique_ptr<model::TTicketParam> TicketParamFromJson(const std::string &json) override
    {
        // The last argument turns off exceptions, so bad JSON, an empty text included, gives a
        // discarded value and then a null pointer. Text that parses must be an object, because
        // value() throws on other kinds; missing keys fall back to an empty name and not deleted.
        const auto doc = nlohmann::json::parse(json, nullptr, false);
        if (doc.is_discarded())
            return nullptr;
        auto param = std::make_unique<model::TTicketParam>();
        param->TicketName = doc.value("name", "");
        param->TicketDelete = doc.value("deleted", false);
        return param;
    }

    // Same contract as for coupons: null for text that is no JSON, otherwise a record with the
    // name alone. The payment test uses the null answer to have an empty row passed over.
    std::unique_ptr<model::TPosPaymentTypeParam>
    PaymentTypeParamFromJson(const std::string &json) override
    {
        const auto doc = nlohmann::json::parse(json, nullptr, false);
        if (doc.is_discarded())
            return nullptr;
        auto param = std::make_unique<model::TPosPaymentTypeParam>();
        param->PaymentTypeName = doc.value("name", "");
        return param;
    }

    // Nothing is written to the database; each exchange is noted as tenant/code, such as 1001/E1.
    // The tenant part shows whether the service filled it in before calling.
    void ReplacePointExchanges(soci::session &,
                               const model::TPosPointExchangeArray &exchanges) override
    {
        for (int i = 0; i < exchanges.Count(); ++i)
            pointExchanges.push_back(exchanges.GetItems(i)->SystemBookCode + "/"
                                     + exchanges.GetItems(i)->PosPointExchangeCode);
    }

    // Builds the record class that belongs to a document. The text is kept in three classes, sale
    // parameters, payment types and coupons, where tests look at the content; the others come back
    // empty, as their class is what matters.
    static std::unique_ptr<model::TROComplexType> Make(TParamDocument document,
                                                       const std::string &text)
    {
        // There is no default label, so a compiler can warn when a new document kind is added
        // without a case. Such a kind would fall through to the null return at the end.
        switch (document) {
        case TParamDocument::PosSaleParam: {
            auto p = std::make_unique<model::TPosSaleParam>();
            p->RoundType = text;
            return p;
        }
        case TParamDocument::PosPaymentTypeParam: {
            auto a = std::make_unique<model::TPosPaymentTypeParamArray>();
            a->Add()->PaymentTypeName = text;
            return a;
        }
        case TParamDocument::TicketParam: {
            auto a = std::make_unique<model::TTicketParamArray>();
            a->Add()->TicketName = text;
            return a;
        }
        case TParamDocument::FeeItem:
            return std::make_unique<model::TFeeItemArray>();
        case TParamDocument::ItemBrand:
            return std::make_unique<model::TPosItemBrandArray>();
        case TParamDocument::PosItemParam:
            return std::make_unique<model::TPosItemParam>();
        case TParamDocument::PosClientParam:
            return std::make_unique<model::TPosClientParam>();
        case TParamDocument::PointRule:
            return std::make_unique<model::TPointRuleArray>();
        case TParamDocument::ChainDeliveryParam:
            return std::make_unique<model::TChainDeliveryParam>();
        case TParamDocument::AdjustmentReason:
            return std::make_unique<model::TAdjustmentReasonArray>();
        case TParamDocument::BookSystemParam:
            return std::make_unique<model::TBookSystemParam>();
        case TParamDocument::UserGroupParam:
            return std::make_unique<model::TObjectMapArray>();
        // Five kinds of reason share one record class, so the returned object can't tell them
        // apart. The sweep over the documents therefore compares the recorded resource name.
        case TParamDocument::ReturnPosReason:
        case TParamDocument::PresentPosReason:
        case TParamDocument::InnerReason:
        case TParamDocument::CardRevokePosReason:
        case TParamDocument::PosMemoPosReason:
            return std::make_unique<model::TPosReasonArray>();
        case TParamDocument::PriceTag:
            return std::make_unique<model::TPriceTagArray>();
        case TParamDocument::TouchFormStyle:
            return std::make_unique<model::TTouchFormStyle>();
        case TParamDocument::PosItemSequence:
        case TParamDocument::PosMachineItems:
            return std::make_unique<model::TPosItemArray>();
        case TParamDocument::KDTParam:
            return std::make_unique<model::TKDTParamArray>();
        }
        return nullptr;
    }

    // Entries pile up in call order across loads, so a test that compares the whole list has to
    // clear it before the load it is interested in.
    std::vector<std::string> read;
    std::vector<std::string> pointExchanges;
    int writes = 0;
    bool failWrite = false;
    bool answerWrongClass = false;
};

class RetailParamServiceTest : public RetailTest
{
protected:
    void SetUp() override
    {
        RetailTest::SetUp();
        // The fixture keeps its own reference to the readers it gives to the service. That is how
        // a test can set a failure flag or inspect the notes after the service has been built.
        readers = std::make_shared<RecordingReaders>();
        localdb::TTicketParamTill till;
        till.TenantCode = "1001";
        // Branch 7 matches the default branch of the two document helpers below, so rows stored
        // without naming a branch belong to this till.
        till.BranchNum = 7;
        service = std::make_unique<localdb::TLocalRetailParamService>(readers, till, pool.get());
    }

    // Stores a document for tenant 1001, the one the service is set up for. A test stores each
    // name at most once; a repeated write would call for SaveOrUpdate instead.
    void TenantDocument(const std::string &name, const std::string &text)
    {
        model::TBookResource row;
        row.BookCode = "1001";
        row.BookResourceName = name;
        row.BookResourceParam = text;
        localdb::TBookResourceFBDao(Session(), "Firebird").Save(row);
    }

    void BranchDocument(const std::string &name, const std::string &text, int branch = 7)
    {
        model::TBranchResource row;
        row.SystemBookCode = "1001";
        row.BranchNum = branch;
        row.BranchResourceName = name;
        row.BranchResourceParam = text;
        localdb::TBranchResourceFBDao(Session(), "Firebird").Save(row);
    }

    // Reads the row past the service and the readers, so a test sees the raw stored text. A null
    // result means there is no row for that name in that branch.
    std::unique_ptr<model::TBranchResource> StoredBranchDocument(const std::string &name,
                                                                 int branch = 7)
    {
        return localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", branch, name);
    }

    // Stores the JSON definition as given, without checking it, so a test can also put in an empty
    // one. The code is the row's key within these tests and is separate from the name inside the
    // JSON.
    void PaymentType(const std::string &code, const std::string &json)
    {
        model::TPosPaymentType row;
        row.PosPaymentTypeCode = code;
        row.SystemBookCode = "1001";
        row.PosPaymentTypeValue = json;
        localdb::TPosPaymentTypeFBDao(Session(), "Firebird").Save(row);
    }

    std::shared_ptr<RecordingReaders> readers;
    std::unique_ptr<localdb::TLocalRetailParamService> service;
};

//! Every load operation, by the document it reads; each calls through the service.
struct TLoad
{
    // Identifies the document whose resource name the load should ask for, and labels the failing
    // entry in the traces.
    TParamDocument Document;
    // Returns the common base class, so loads with different result types fit in one list. The
    // caller casts back where it needs to know more.
    std::function<std::unique_ptr<model::TROComplexType>(localdb::TLocalRetailParamService &)> Call;
};

// Holds one entry for each of the 22 document kinds, with tenant 1001, branch 7 and machine 12
// fixed. Tests that store rows for the sweep must use the same three values. A new load has to be
// added here by hand, or the sweeps pass without covering it.
std::vector<TLoad> EveryLoad()
{
    using S = localdb::TLocalRetailParamService;
    return {
        {TParamDocument::PosSaleParam, [](S &s) { return s.LoadPosSaleParam("1001"); }},
        {TParamDocument::PosPaymentTypeParam,
         [](S &s) { return s.LoadPosPaymentTypeParam("1001"); }},
        {TParamDocument::TicketParam, [](S &s) { return s.LoadTicketParam("1001"); }},
        {TParamDocument::FeeItem, [](S &s) { return s.LoadFeeItemList("1001"); }},
        {TParamDocument::ItemBrand, [](S &s) { return s.LoadItemBrand("1001"); }},
        {TParamDocument::PosItemParam, [](S &s) { return s.LoadPosItemParam("1001"); }},
        {TParamDocument::PosClientParam, [](S &s) { return s.LoadPosClientParam("1001"); }},
        {TParamDocument::PointRule, [](S &s) { return s.LoadPointRuleParam("1001"); }},
        {TParamDocument::ChainDeliveryParam, [](S &s) { return s.LoadChainDeliveryParam("1001"); }},
        {TParamDocument::AdjustmentReason, [](S &s) { return s.LoadAdjustmentReasons("1001"); }},
        {TParamDocument::BookSystemParam, [](S &s) { return s.LoadBookSystemParam("1001"); }},
        {TParamDocument::UserGroupParam, [](S &s) { return s.LoadUserGroupParam("1001"); }},
        {TParamDocument::ReturnPosReason, [](S &s) { return s.LoadReturnPosReason("1001"); }},
        {TParamDocument::PresentPosReason, [](S &s) { return s.LoadPresentPosReason("1001"); }},
        {TParamDocument::InnerReason, [](S &s) { return s.LoadInnerReason("1001"); }},
        {TParamDocument::CardRevokePosReason,
         [](S &s) { return s.LoadCardRevokePosReason("1001"); }},
        {TParamDocument::PosMemoPosReason, [](S &s) { return s.LoadPosMemoPosReason("1001"); }},
        {TParamDocument::PriceTag, [](S &s) { return s.LoadPriceTagParam("1001", 7); }},
        {TParamDocument::TouchFormStyle, [](S &s) { return s.LoadTouchFormStyle("1001", 7); }},
        {TParamDocument::PosItemSequence, [](S &s) { return s.LoadPosItemSequence("1001", 7); }},
        {TParamDocument::KDTParam, [](S &s) { return s.LoadKDTParam("1001", 7); }},
        {TParamDocument::PosMachineItems,
         [](S &s) { return s.LoadPosMachineItems("1001", 7, 12); }},
    };
}

TEST_F(RetailParamServiceTest, MissingDocumentsGiveTheirDefaults)
{
    auto sale = service->LoadPosSaleParam("1001");
    EXPECT_EQ(sale->RoundType, "四舍五入");
    EXPECT_EQ(sale->RoundTo, "分");
    EXPECT_EQ(sale->RoundTypeRefund, "");
    EXPECT_TRUE(service->LoadPosItemParam("1001")->SupportStandard);
    // With no row the service answers 7. A document that leaves this field out gives 30 through
    // the real reader, so this value belongs to the service and not to the reader.
    EXPECT_EQ(service->LoadChainDeliveryParam("1001")->RequestOrderVaildDays, 7);
    EXPECT_FALSE(service->LoadTouchFormStyle("1001", 7));

    // The count guards the sweep: a document added to the table without an entry in EveryLoad
    // makes this line fail, as a reminder to extend both.
    ASSERT_EQ(localdb::ParamDocuments().size(), 22u);
    for (const TLoad &load : EveryLoad()) {
        SCOPED_TRACE(localdb::ParamDocumentOf(load.Document).ResourceName);
        auto result = load.Call(*service);
        // The layout is the one load that answers null when nothing is stored, as checked above,
        // so it has to be skipped before the assertion that a result exists.
        if (load.Document == TParamDocument::TouchFormStyle)
            continue;
        ASSERT_TRUE(result);
        // Single records fail this cast and need no more than to exist; lists pass it and must be
        // empty.
        if (auto *array = dynamic_cast<model::TROArray *>(result.get())) {
            EXPECT_EQ(array->Count(), 0);
        }
    }
    // The defaults are made without asking the reader. Had the service passed it an empty text for
    // a missing row, the reader would have thrown and the text would be noted here.
    EXPECT_TRUE(readers->read.empty());
    EXPECT_EQ(service->FindValidTicketParam("1001")->Count(), 0);
}

TEST_F(RetailParamServiceTest, EveryDocumentIsReadFromItsOwnResource)
{
    // the same names for another tenant and another branch are never read
    for (const localdb::TParamDocumentInfo &info : localdb::ParamDocuments()) {
        // Machine items are stored under a name that carries the machine number, while the
        // document table knows the kind without it. The number 12 is the one that EveryLoad asks
        // for.
        const std::string name = info.Document == TParamDocument::PosMachineItems
                                     ? "POS_MACHINE_ITEM-12"
                                     : info.ResourceName;
        if (info.PerBranch) {
            BranchDocument(name, "文本" + name);
            // The same name in branch 8 holds a different text. If the branch were left out of the
            // lookup, that text could turn up in the notes compared below.
            BranchDocument(name, "他店", 8);
        } else {
            TenantDocument(name, "文本" + name);
        }
    }
    // The name for machine 1 is also the beginning of the name for machine 12, so a lookup by
    // prefix could confuse the two. The load for 12 must find its exact name.
    BranchDocument("POS_MACHINE_ITEM-1", "一号机");

    for (const TLoad &load : EveryLoad()) {
        const std::string name = load.Document == TParamDocument::PosMachineItems
                                     ? "POS_MACHINE_ITEM-12"
                                     : localdb::ParamDocumentOf(load.Document).ResourceName;
        SCOPED_TRACE(name);
        readers->read.clear();
        auto result = load.Call(*service);
        ASSERT_TRUE(result);
        // Comparing the whole list shows one read per load as well as the right text. For machine
        // items the first part is the plain resource name, while the text ends in
        // POS_MACHINE_ITEM-12. Payment types and coupons get here because their tables are empty,
        // so their documents are used.
        EXPECT_EQ(readers->read,
                  (std::vector<std::string>{localdb::ParamDocumentOf(load.Document).ResourceName
                                            + std::string("|1001|文本") + name}));
    }
    EXPECT_EQ(service->LoadPosSaleParam("1001")->RoundType, "文本零售前台销售参数");
}

TEST_F(RetailParamServiceTest, AStoredTextThatIsNoDocumentFailsTheLoad)
{
    TenantDocument("零售前台销售参数", "broken");
    // A row with an empty text is not the same as no row. No row gives an empty list, but an empty
    // text is handed to the reader, which refuses it, and the load must fail.
    TenantDocument("费用项目", "");
    EXPECT_THROW(service->LoadPosSaleParam("1001"), core::Exception);
    EXPECT_THROW(service->LoadFeeItemList("1001"), core::Exception);

    // This text is one the reader accepts, so the exception expected next can come from the wrong
    // record class alone.
    TenantDocument("商品项目参数", "<参数/>");
    readers->answerWrongClass = true;
    EXPECT_THROW(service->LoadPosItemParam("1001"), core::Exception);
}

TEST_F(RetailParamServiceTest, PaymentTypesAndCouponTypesFromTheirTables)
{
    // only a gift card stored: the document is read instead, or nothing without one
    PaymentType("P1", R"({"name":"礼品卡"})");
    // The one stored payment type is a gift card, which is left out. That leaves the table without
    // a usable entry, and with no document stored yet the answer is an empty list, not an error.
    EXPECT_EQ(service->LoadPosPaymentTypeParam("1001")->Count(), 0);
    TenantDocument("零售支付方式参数", "文档");
    auto fallback = service->LoadPosPaymentTypeParam("1001");
    ASSERT_EQ(fallback->Count(), 1);
    EXPECT_EQ(fallback->GetItems(0)->PaymentTypeName, "文档");

    PaymentType("P2", R"({"name":"现金"})");
    PaymentType("P3", "");
    PaymentType("P4", R"({"name":"储值卡"})");
    auto stored = service->LoadPosPaymentTypeParam("1001");
    // Four rows are stored and two are returned: P1 is a gift card and P3 has an empty definition,
    // which the reader answers with null. The document stored earlier no longer counts, as the
    // table now has usable entries; the two sources are not mixed.
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(stored->GetItems(0)->PaymentTypeName, "现金");
    EXPECT_EQ(stored->GetItems(1)->PaymentTypeName, "储值卡");

    // coupon types: the last stored first, deleted ones left out, else the document
    model::TCouponTypeTicketArray coupons;
    for (const auto &[id, json] : std::vector<std::pair<std::string, std::string>>{
             {"1", R"({"name":"A","deleted":true})"}}) {
        auto *c = coupons.Add();
        c->CouponTypeId = id;
        c->CouponTypeValue = json;
    }
    // The one coupon type in the table is marked deleted, so it can't serve as an answer and the
    // load goes on to the document.
    service->SaveOrUpdateAllCouponTypeTicket("1001", &coupons);
    TenantDocument("消费券参数", "券文档");
    auto fromDocument = service->LoadTicketParam("1001");
    ASSERT_EQ(fromDocument->Count(), 1);
    EXPECT_EQ(fromDocument->GetItems(0)->TicketName, "券文档");

    auto *b = coupons.Add();
    b->CouponTypeId = "2";
    b->CouponTypeValue = R"({"name":"B"})";
    auto *c = coupons.Add();
    c->CouponTypeId = "3";
    c->CouponTypeValue = R"({"name":"C"})";
    // The array still holds the deleted coupon, so three are saved in place of the earlier one.
    // The load drops the deleted one and returns the other two in reverse order, C before B; the
    // document is no longer consulted.
    service->SaveOrUpdateAllCouponTypeTicket("1001", &coupons);
    auto listed = service->LoadTicketParam("1001");
    ASSERT_EQ(listed->Count(), 2);
    EXPECT_EQ(listed->GetItems(0)->TicketName, "C");
    EXPECT_EQ(listed->GetItems(1)->TicketName, "B");
}

TEST_F(RetailParamServiceTest, BranchDocumentsAreWrittenWholeAndMachineItemsRemoved)
{
    model::TPriceTagArray tags;
    service->SavePriceTagParam("1001", 7, &tags);
    EXPECT_EQ(StoredBranchDocument("价签参数")->BranchResourceParam,
              "价签参数:1001:TPriceTagArray:1");
    // The second save writes the document afresh, seen in the running number going from 1 to 2.
    // The row count of 1 that follows shows that the row was replaced and not joined by another.
    service->SavePriceTagParam("1001", 7, &tags);
    EXPECT_EQ(StoredBranchDocument("价签参数")->BranchResourceParam,
              "价签参数:1001:TPriceTagArray:2");
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM branch_resource WHERE branch_resource_name = '价签参数'"), 1);

    model::TTouchFormStyle style;
    readers->failWrite = true;
    // The text is produced before the row is stored, so a failing writer leaves no row behind, not
    // even an empty one that would make later loads fail.
    EXPECT_THROW(service->SaveTouchFormStyle("1001", 7, &style), core::Exception);
    EXPECT_FALSE(StoredBranchDocument("触摸屏界面布局"));
    readers->failWrite = false;
    service->SaveTouchFormStyle("1001", 7, &style);
    EXPECT_TRUE(service->LoadTouchFormStyle("1001", 7));
    // A null list is refused here. The coupon and point exchange saves take null as nothing to do,
    // so the calls don't share one rule.
    EXPECT_THROW(service->SavePriceTagParam("1001", 7, nullptr), core::Exception);

    BranchDocument("POS_MACHINE_ITEM-12", "十二号机");
    BranchDocument("POS_MACHINE_ITEM-1", "一号机");
    model::TPosItemArray items;
    items.Add();
    // Saving machine items removes the stored document even though the list holds an item; the
    // next load is therefore empty. The log entry naming the resource is the visible trace of
    // this. Machine 1 must keep its row, although its name is the beginning of the removed one.
    service->SavePosMachineItems("1001", 7, 12, &items);
    EXPECT_FALSE(StoredBranchDocument("POS_MACHINE_ITEM-12"));
    EXPECT_TRUE(StoredBranchDocument("POS_MACHINE_ITEM-1"));
    EXPECT_EQ(service->LoadPosMachineItems("1001", 7, 12)->Count(), 0);
    EXPECT_NE(LogText().find("POS_MACHINE_ITEM-12"), std::string::npos);
}

TEST_F(RetailParamServiceTest, TableWritesReplaceAllOrNothing)
{
    auto coupon = [](const std::string &id, const std::string &name) {
        auto c = std::make_unique<model::TCouponTypeTicket>();
        c->CouponTypeId = id;
        c->CouponTypeName = name;
        c->CouponTypeValue = "{}";
        return c;
    };
    model::TCouponTypeTicketArray first;
    first.Add(coupon("A", "甲"));
    first.Add(coupon("B", "乙"));
    service->SaveOrUpdateCouponTypeTicket("1001", &first);
    // The service writes the tenant code into the caller's own records while saving, so the array
    // passed in is changed.
    EXPECT_EQ(first.GetItems(0)->SystemBookCode, "1001");

    model::TCouponTypeTicketArray more;
    more.Add(coupon("B", "新乙"));
    more.Add(coupon("C", "丙"));
    service->SaveOrUpdateCouponTypeTicket("1001", &more);
    localdb::TCouponTypeTicketFBDao coupons(Session(), "Firebird");
    // The plain save updates and adds but does not delete: A stays from the first call, B gets its
    // new name and C is added, which makes three.
    EXPECT_EQ(coupons.FindAll()->Count(), 3);
    EXPECT_EQ(coupons.Read("B")->CouponTypeName, "新乙");

    // Null and empty mean different things for the save of the whole set. Null leaves the three
    // rows alone, while an empty list is taken as the new set and clears the table.
    service->SaveOrUpdateAllCouponTypeTicket("1001", nullptr);
    EXPECT_EQ(coupons.FindAll()->Count(), 3);
    model::TCouponTypeTicketArray none;
    service->SaveOrUpdateAllCouponTypeTicket("1001", &none);
    EXPECT_EQ(coupons.FindAll()->Count(), 0);

    // a failure on the third payment type leaves the stored ones as they were
    PaymentType("OLD", R"({"name":"现金"})");
    model::TPosPaymentTypeArray types;
    // The 150 character code is there to make the save fail, and it stands third so that the
    // failure comes after two acceptable entries. If the work were not undone as a whole, P1 and
    // P2 could remain or OLD could be gone.
    for (const std::string &code : {std::string("P1"), std::string("P2"), std::string(150, 'X')})
        types.Add()->PosPaymentTypeCode = code;
    EXPECT_ANY_THROW(service->SaveOrUpdatePosPaymentTypes("1001", &types));
    localdb::TPosPaymentTypeFBDao payments(Session(), "Firebird");
    ASSERT_EQ(payments.FindAll()->Count(), 1);
    EXPECT_TRUE(payments.Read("OLD"));
    types.GetItems(2)->PosPaymentTypeCode = "P3";
    // The same array is saved again with the third code made short. Now the new set replaces the
    // old one: three rows, without OLD, each with its tenant filled in by the service.
    service->SaveOrUpdatePosPaymentTypes("1001", &types);
    EXPECT_EQ(payments.FindAll()->Count(), 3);
    EXPECT_FALSE(payments.Read("OLD"));
    EXPECT_EQ(payments.Read("P2")->SystemBookCode, "1001");

    model::TPosPointExchangeArray exchanges;
    exchanges.Add()->PosPointExchangeCode = "E1";
    // Null must not reach the reader, so its notes stay empty. The following call passes one
    // exchange with a code and no tenant, and the noted 1001/E1 shows that the service supplied
    // the tenant.
    service->SaveOrUpdatePosPointExchanges("1001", nullptr);
    EXPECT_TRUE(readers->pointExchanges.empty());
    service->SaveOrUpdatePosPointExchanges("1001", &exchanges);
    EXPECT_EQ(readers->pointExchanges, (std::vector<std::string>{"1001/E1"}));
}

TEST_F(RetailParamServiceTest, OperationsWithoutLocalMeaningAreRefused)
{
    model::TPosSaleParam sale;
    try {
        service->SavePosSaleParam("1001", &sale);
        FAIL() << "SavePosSaleParam answered locally";
    } catch (const core::Exception &e) {
        // The message starts with the name of the service class, so renaming the class changes the
        // text this test expects.
        EXPECT_EQ(e.Text(), "TLocalRetailParamService接口尚未实现！");
    }
    // Loads without a local meaning throw as well, so a caller can't mistake the refusal for a
    // missing document, which would give a default or null.
    EXPECT_THROW(service->LoadButtonMacroParam("1001", "x"), core::Exception);
    EXPECT_THROW(service->LoadPriceTagDefault("1001"), core::Exception);
}

} // namespace
} // namespace retailtest
