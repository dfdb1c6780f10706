// One description per promotion kind of the shared table and service tests: how to build a
// small valid policy of the kind with lines, where it is stored, and which of the shared rules
// the kind has (digest, single-blank texts, last edit time never read back).
#pragma once

#include "PromotionsTest.h"
#include "localdb/promotions/DiscountCodeFBDao.h"
#include "localdb/promotions/LocalPolicyServices.h"
#include "localdb/promotions/PointPolicyFBDao.h"
#include "localdb/promotions/PolicyDiscountFBDao.h"
#include "localdb/promotions/PolicyPackageFBDao.h"
#include "localdb/promotions/PolicyPresentFBDao.h"
#include "localdb/promotions/PolicyPromotionMoneyFBDao.h"
#include "localdb/promotions/PolicyPromotionQuantityFBDao.h"
#include "localdb/promotions/PolicyTimeslotFBDao.h"
#include "model/StateOps.h"
#include "model/settings.h"
#include "model/sync.h"

#include <memory>
#include <string>

namespace promotionstest {

inline const core::TDateTime kCreated = D(2024, 5, 30, 9, 15);
inline const core::TDateTime kAudited = D(2024, 5, 31, 10);

//! Every line of the record gets the number `no` (a wrong one shows a missing stamp).
template <class TArray, class TLine>
void NumberLines(TArray *lines, const std::string &no, std::string TLine::*field)
{
    if (lines)
        for (int i = 0; i < lines->Count(); ++i)
            lines->GetItems(i)->*field = no;
}

struct PresentKind
{
    using Record = model::TPolicyPresent;
    using Array = model::TPolicyPresentArray;
    using Dao = localdb::IPolicyPresentFBDao;
    using Service = localdb::TLocalPolicyPresentService;
    static constexpr const char *Header = "policy_present";
    static constexpr const char *Lines = "policy_present_detail";
    static constexpr const char *No = "policy_present_no";
    static constexpr const char *Applied = "policy_present_applied_branch";
    static constexpr const char *CardType = "POLICY_PRESENT_CARD_TYPE";
    static constexpr const char *DigestSuffix = "_DIGEST_T";
    static constexpr bool Digest = true, Blank = true, LastEditReadsZero = true;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPolicyPresentFBDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PolicyPresentNo = no;
        p->SystemBookCode = book;
        p->PolicyPresentDateFrom = D(2024, 6, 1);
        p->PolicyPresentDateTo = D(2024, 7, 31);
        p->PolicyPresentCreator = "张三";
        p->PolicyPresentCreateTime = kCreated;
        p->PolicyPresentAuditTime = kAudited;
        p->PolicyPresentMonActived = true;
        (void)p->SetPolicyPresentState(model::MakeState(3, "制单|审核"));
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetPolicyPresentDetailArray()->Add();
            line->PolicyPresentDetailNum = i;
            line->ItemNum = 2000 + i;
            line->PolicyPresentDetailPresentAmount = 1;
            auto *buy = p->GetPolicyPresentBuyDetailArray()->Add();
            buy->PolicyPresentBuyDetailNum = i;
            buy->ItemNum = 3000 + i;
            buy->ItemCount = 2;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid)
    {
        (void)r.SetPolicyPresentState(valid ? model::MakeState(3, "制单|审核") : model::MakeState(1, "制单"));
    }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PolicyPresentDateFrom = from;
        r.PolicyPresentDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.PolicyPresentAppliedBranch; }
    static std::string &Key(Record &r) { return r.PolicyPresentNo; }
    static std::string *CardTypeText(Record &r) { return &r.PolicyPresentCardType; }
    static core::TDateTime &LastEdit(Record &r) { return r.PolicyPresentLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &dao, const std::string &book)
    {
        return dao.FindMaxLastEditTime(book);
    }
    static int LineCount(Record &r) { return r.GetPolicyPresentDetailArray()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPolicyPresentDetailArray(), "?", &model::TPolicyPresentDetail::PolicyPresentNo);
    }
    static void AddTo(model::TSynchBasic &d, std::unique_ptr<Record> r)
    {
        d.GetPolicyPresentList()->Add(std::move(r));
    }
};

struct MoneyKind
{
    using Record = model::TPolicyPromotionMoney;
    using Array = model::TPolicyPromotionMoneyArray;
    using Dao = localdb::IPolicyPromotionMoneyFBDao;
    using Service = localdb::TLocalPolicyMoneyService;
    static constexpr const char *Header = "policy_promotion_money";
    static constexpr const char *Lines = "policy_promotion_money_detail";
    static constexpr const char *No = "promotion_money_no";
    static constexpr const char *Applied = "promotion_money_applied_branch";
    static constexpr const char *CardType = "PROMOTION_MONEY_CARD_TYPE";
    static constexpr const char *DigestSuffix = "_DIGEST";
    static constexpr bool Digest = true, Blank = true, LastEditReadsZero = true;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPolicyPromotionMoneyFBDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PromotionMoneyNo = no;
        p->SystemBookCode = book;
        p->PromotionMoneyDateFrom = D(2024, 6, 1);
        p->PromotionMoneyDateTo = D(2024, 7, 31);
        p->PromotionMoneyBillMoney = 100;
        p->PromotionMoneyCreator = "张三";
        p->PromotionMoneyCreateTime = kCreated;
        p->PromotionMoneyAuditTime = kAudited;
        p->PromotionItemCount = 1;
        (void)p->SetPromotionMoneyState(model::MakeState(3, "制单|审核"));
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetPromotionMoneyDetailArray()->Add();
            line->PromotionMoneyDetailNum = i;
            line->ItemNum = 2000 + i;
            line->PromotionMoneyDetailSpecialPrice = 1.5;
            line->PromotionMoneyDetailAmountLimit = 2;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid)
    {
        (void)r.SetPromotionMoneyState(valid ? model::MakeState(3, "制单|审核") : model::MakeState(1, "制单"));
    }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PromotionMoneyDateFrom = from;
        r.PromotionMoneyDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.PromotionMoneyAppliedBranch; }
    static std::string &Key(Record &r) { return r.PromotionMoneyNo; }
    static std::string *CardTypeText(Record &r) { return &r.PromotionMoneyCardType; }
    static core::TDateTime &LastEdit(Record &r) { return r.PromotionMoneyLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &dao, const std::string &book)
    {
        return dao.FindMaxLastEditTime(book);
    }
    static int LineCount(Record &r) { return r.GetPromotionMoneyDetailArray()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPromotionMoneyDetailArray(), "?", &model::TPolicyPromotionMoneyDetail::PromotionMoneyNo);
    }
    static void AddTo(model::TSynchBasic &d, std::unique_ptr<Record> r)
    {
        d.GetPolicyPromotionMoneyList()->Add(std::move(r));
    }
};

struct QuantityKind
{
    using Record = model::TPolicyPromotionQuantity;
    using Array = model::TPolicyPromotionQuantityArray;
    using Dao = localdb::IPolicyPromotionQuantityFBDao;
    using Service = localdb::TLocalPolicyQuantityService;
    static constexpr const char *Header = "policy_promotion_quantity";
    static constexpr const char *Lines = "promotion_quantity_detail";
    static constexpr const char *No = "promotion_quantity_no";
    static constexpr const char *Applied = "quantity_applied_branch";
    static constexpr const char *CardType = "promotion_quantity_card_type";
    static constexpr const char *DigestSuffix = "_DIGEST";
    static constexpr bool Digest = true, Blank = true, LastEditReadsZero = true;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPolicyPromotionQuantityFBDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PromotionQuantityNo = no;
        p->SystemBookCode = book;
        p->PromotionQuantityDateFrom = D(2024, 6, 1);
        p->PromotionQuantityDateTo = D(2024, 7, 31);
        p->PromotionQuantityCreator = "张三";
        p->PromotionQuantityCreateTime = kCreated;
        p->PromotionQuantityAuditTime = kAudited;
        p->PromotionQuantityType = "单品超量特价";
        (void)p->SetPromotionQuantityState(model::MakeState(3, "制单|审核"));
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetPromotionQuantityDetailArray()->Add();
            line->PromotionQuantityDetailNum = i;
            line->ItemNum = 2000 + i;
            line->PromotionQuantityDetailStdPrice = 10;
            line->PromotionQuantityDetailSpecialPrice = 8;
            line->PromotionQuantityDetailMinAmount = 3;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid)
    {
        (void)r.SetPromotionQuantityState(valid ? model::MakeState(3, "制单|审核")
                                                : model::MakeState(1, "制单"));
    }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PromotionQuantityDateFrom = from;
        r.PromotionQuantityDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.PromotionQuantityAppliedBranch; }
    static std::string &Key(Record &r) { return r.PromotionQuantityNo; }
    static std::string *CardTypeText(Record &r) { return &r.PromotionQuantityCardType; }
    static core::TDateTime &LastEdit(Record &r) { return r.PromotionQuantityLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &dao, const std::string &book)
    {
        return dao.FindMaxLastEditTime(book);
    }
    static int LineCount(Record &r) { return r.GetPromotionQuantityDetailArray()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPromotionQuantityDetailArray(),
                    "?",
                    &model::TPolicyPromotionQuantityDetail::PromotionQuantityNo);
    }
    static void AddTo(model::TSynchBasic &d, std::unique_ptr<Record> r)
    {
        d.GetPolicyPromotionQuantityList()->Add(std::move(r));
    }
};

struct PointKind
{
    using Record = model::TPointPolicy;
    using Array = model::TPointPolicyArray;
    using Dao = localdb::IPointPolicyFBDao;
    using Service = localdb::TLocalPointPolicyService;
    static constexpr const char *Header = "point_policy";
    static constexpr const char *Lines = "point_policy_detail";
    static constexpr const char *No = "point_policy_id";
    static constexpr const char *Applied = "point_policy_applied_branch";
    static constexpr const char *CardType = nullptr;
    static constexpr const char *DigestSuffix = "_DIGEST";
    static constexpr bool Digest = true, Blank = true, LastEditReadsZero = false;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPointPolicyFBDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PointPolicyId = no;
        p->SystemBookCode = book;
        p->PointPolicyName = "积分" + no;
        p->PointPolicyDateFrom = D(2024, 6, 1);
        p->PointPolicyDateTo = D(2024, 7, 31);
        p->PointPolicyCreator = "张三";
        p->PointPolicyStatus = true;
        p->PointPolicyMultiple = 2;
        p->PointPolicyType = "商品积分促销";
        for (int i = 1; i <= lines; ++i)
            p->GetPointPolicyDetails()->Add()->ItemNum = 2000 + i;
        return p;
    }
    static void SetValid(Record &r, bool valid) { r.PointPolicyStatus = valid; }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PointPolicyDateFrom = from;
        r.PointPolicyDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.PointPolicyAppliedBranch; }
    static std::string &Key(Record &r) { return r.PointPolicyId; }
    static std::string *CardTypeText(Record &) { return nullptr; }
    static core::TDateTime &LastEdit(Record &r) { return r.PointPolicyLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &, const std::string &) { return {}; }
    static int LineCount(Record &r) { return r.GetPointPolicyDetails()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPointPolicyDetails(), "?", &model::TPointPolicyDetail::PointPolicyId);
    }
    static void AddTo(model::TSynchBasic &d, std::unique_ptr<Record> r)
    {
        d.GetPointPolicys()->Add(std::move(r));
    }
};

struct TimeslotKind
{
    using Record = model::TPolicyTimeslot;
    using Array = model::TPolicyTimeslotArray;
    using Dao = localdb::IPolicyTimeslotDao;
    using Service = localdb::TLocalPolicyTimeslotService;
    static constexpr const char *Header = "policy_timeslot";
    static constexpr const char *Lines = "policy_timeslot_detail";
    static constexpr const char *No = "policy_timeslot_no";
    static constexpr const char *Applied = "policy_timeslot_applied_branch";
    static constexpr const char *CardType = nullptr;
    static constexpr const char *DigestSuffix = nullptr;
    static constexpr bool Digest = false, Blank = false, LastEditReadsZero = false;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPolicyTimeslotDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PolicyTimeslotNo = no;
        p->SystemBookCode = book;
        p->PolicyTimeslotDateFrom = D(2024, 6, 1);
        p->PolicyTimeslotDateTo = D(2024, 7, 31, 23, 59, 59);
        p->PolicyTimeslotStateCode = 3;
        p->PolicyTimesAuditTime = kAudited;
        p->PolicyTimesCreateTime = kCreated;
        p->PolicyTimeslotWeekActived = "1111100";
        p->PolicyTimeslotPolicyType = "DISCOUNT";
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetPolicyTimeslotDetails()->Add();
            line->PolicyTimeslotDetailNum = i;
            line->ItemNum = 2000 + i;
            line->PolicyTimeslotDetailTimeFrom = D(2024, 6, 1, 9);
            line->PolicyTimeslotDetailTimeTo = D(2024, 6, 1, 11);
            line->PolicyTimeslotDetailDiscountRate = 0.8;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid) { r.PolicyTimeslotStateCode = valid ? 3 : 1; }
    //! The last day counts to its end: the promotion ends at 23:59:59 of it.
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PolicyTimeslotDateFrom = from;
        r.PolicyTimeslotDateTo = core::TDateTime(toDay.Value() + (86399.0 / 86400.0));
    }
    static std::string &AppliedText(Record &r) { return r.PolicyTimeslotAppliedBranch; }
    static std::string &Key(Record &r) { return r.PolicyTimeslotNo; }
    static std::string *CardTypeText(Record &) { return nullptr; }
    static core::TDateTime &LastEdit(Record &r) { return r.PolicyTimesLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &dao, const std::string &book)
    {
        return dao.FindMaxLastEditTime(book);
    }
    static int LineCount(Record &r) { return r.GetPolicyTimeslotDetails()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPolicyTimeslotDetails(), "?", &model::TPolicyTimeslotDetail::PolicyTimeslotNo);
    }
};

struct PackageKind
{
    using Record = model::TPolicyPackage;
    using Array = model::TPolicyPackageArray;
    using Dao = localdb::IPolicyPackageDao;
    using Service = localdb::TLocalPolicyPackageService;
    static constexpr const char *Header = "policy_package";
    static constexpr const char *Lines = "policy_package_detail";
    static constexpr const char *No = "policy_package_no";
    static constexpr const char *Applied = "policy_package_applied_branch";
    static constexpr const char *CardType = nullptr;
    static constexpr const char *DigestSuffix = nullptr;
    static constexpr bool Digest = false, Blank = true, LastEditReadsZero = false;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPolicyPackageDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PolicyPackageNo = no;
        p->SystemBookCode = book;
        p->PolicyPackageDateFrom = D(2024, 6, 1);
        p->PolicyPackageDateTo = D(2024, 7, 31);
        p->PolicyPackageTimeFrom = D(2024, 6, 1, 8);
        p->PolicyPackageTimeTo = D(2024, 6, 1, 22);
        p->PolicyPackageStateCode = 3;
        p->PolicyPackageAuditTime = kAudited;
        p->PolicyPackageType = "PACKAGE_PRICE";
        p->PolicyPackageAssignedType = "ITEM";
        p->PolicyPackageChooseAmount = 3;
        p->PolicyPackagePaymentMoney = 20;
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetPolicyPackageDetails()->Add();
            line->PolicyPackageDetailNum = i;
            line->ItemNum = 2000 + i;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid) { r.PolicyPackageStateCode = valid ? 3 : 1; }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PolicyPackageDateFrom = from;
        r.PolicyPackageDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.PolicyPackageAppliedBranch; }
    static std::string &Key(Record &r) { return r.PolicyPackageNo; }
    static std::string *CardTypeText(Record &) { return nullptr; }
    static core::TDateTime &LastEdit(Record &r) { return r.PolicyPackageLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &dao, const std::string &book)
    {
        return dao.FindMaxLastEditTime(book);
    }
    static int LineCount(Record &r) { return r.GetPolicyPackageDetails()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPolicyPackageDetails(), "?", &model::TPolicyPackageDetail::PolicyPackageNo);
    }
};

struct DiscountKind
{
    using Record = model::TPolicyDiscount;
    using Array = model::TPolicyDiscountArray;
    using Dao = localdb::IPolicyDiscountDao;
    using Service = localdb::TLocalPolicyDiscountService;
    static constexpr const char *Header = "policy_discount";
    static constexpr const char *Lines = "policy_discount_detail";
    static constexpr const char *No = "policy_discount_no";
    static constexpr const char *Applied = "policy_discount_applied_branch";
    static constexpr const char *CardType = nullptr;
    static constexpr const char *DigestSuffix = "_DIGEST";
    static constexpr bool Digest = true, Blank = true, LastEditReadsZero = true;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoPolicyDiscountDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->PolicyDiscountNo = no;
        p->SystemBookCode = book;
        p->PolicyDiscountDateFrom = D(2024, 6, 1);
        p->PolicyDiscountDateTo = D(2024, 7, 31);
        p->PolicyDiscountTimeFrom = D(2024, 6, 1, 8);
        p->PolicyDiscountTimeTo = D(2024, 6, 1, 22);
        p->PolicyDiscountCreator = "张三";
        p->PolicyDiscountCreateTime = kCreated;
        p->PolicyDiscountAuditTime = kAudited;
        p->PolicyDiscountBillMoney = 200;
        p->PolicyDiscountDiscount = 0.9;
        (void)p->SetPolicyDiscountState(model::MakeState(3, "制单|审核"));
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetPolicyDiscountDetailArray()->Add();
            line->PolicyDiscountDetailNum = i;
            line->ItemNum = 2000 + i;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid)
    {
        (void)r.SetPolicyDiscountState(valid ? model::MakeState(3, "制单|审核") : model::MakeState(1, "制单"));
    }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.PolicyDiscountDateFrom = from;
        r.PolicyDiscountDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.PolicyDiscountAppliedBranch; }
    static std::string &Key(Record &r) { return r.PolicyDiscountNo; }
    static std::string *CardTypeText(Record &) { return nullptr; }
    static core::TDateTime &LastEdit(Record &r) { return r.PolicyDiscountLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &dao, const std::string &book)
    {
        return dao.FindLastEditTimeByBook(book);
    }
    static int LineCount(Record &r) { return r.GetPolicyDiscountDetailArray()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekPolicyDiscountDetailArray(), "?", &model::TPolicyDiscountDetail::PolicyDiscountNo);
    }
    static void AddTo(model::TSynchBasic &d, std::unique_ptr<Record> r)
    {
        d.GetPolicyDiscountList()->Add(std::move(r));
    }
};

struct DiscountCodeKind
{
    using Record = model::TDiscountCode;
    using Array = model::TDiscountCodeArray;
    using Dao = localdb::IDiscountCodeFBDao;
    using Service = localdb::TLocalDiscountCodeService;
    static constexpr const char *Header = "discount_code";
    static constexpr const char *Lines = "discount_code_detail";
    static constexpr const char *No = "discount_code_no";
    static constexpr const char *Applied = "discount_code_applied_branch";
    static constexpr const char *CardType = nullptr;
    static constexpr const char *DigestSuffix = "_DIGEST";
    static constexpr bool Digest = true, Blank = false, LastEditReadsZero = false;

    static std::shared_ptr<Dao> Create(soci::session &s, std::shared_ptr<const core::IClock> c)
    {
        return localdb::CoDiscountCodeFBDao::Create(s, "Firebird", std::move(c));
    }
    static std::unique_ptr<Record> Make(const std::string &no, int lines, const std::string &book)
    {
        auto p = std::make_unique<Record>();
        p->DiscountCodeNo = no;
        p->SystemBookCode = book;
        p->DiscountCodeName = "折扣码" + no;
        p->DiscountCodeBarcode = "B" + no;
        p->DiscountCodeDateFrom = D(2024, 6, 1);
        p->DiscountCodeDateTo = D(2024, 7, 31);
        p->DiscountCodeTimeFrom = D(2024, 6, 1, 8);
        p->DiscountCodeTimeTo = D(2024, 6, 1, 22);
        p->DiscountCodeStatus = 1;
        p->DiscountCodeDiscountType = "特价";
        for (int i = 1; i <= lines; ++i) {
            auto *line = p->GetDiscountCodeDetails()->Add();
            line->SystemBookCode = book;
            line->ItemNum = 2000 + i;
            line->SpecialPrice = 5;
        }
        return p;
    }
    static void SetValid(Record &r, bool valid) { r.DiscountCodeStatus = valid ? 1 : 0; }
    static void SetPeriod(Record &r, core::TDateTime from, core::TDateTime toDay)
    {
        r.DiscountCodeDateFrom = from;
        r.DiscountCodeDateTo = toDay;
    }
    static std::string &AppliedText(Record &r) { return r.DiscountCodeAppliedBranch; }
    static std::string &Key(Record &r) { return r.DiscountCodeNo; }
    static std::string *CardTypeText(Record &) { return nullptr; }
    static core::TDateTime &LastEdit(Record &r) { return r.DiscountCodeLastEditTime; }
    static core::TDateTime MaxLastEdit(Dao &, const std::string &) { return {}; }
    static int LineCount(Record &r) { return r.GetDiscountCodeDetails()->Count(); }
    static void MisnumberLines(Record &r)
    {
        NumberLines(r.PeekDiscountCodeDetails(), "?", &model::TDiscountCodeDetail::DiscountCodeNo);
    }
    static void AddTo(model::TSynchBasic &d, std::unique_ptr<Record> r)
    {
        d.GetDiscountCodes()->Add(std::move(r));
    }
};

} // namespace promotionstest
