#include "model/ModelRegistration.h"

#include "model/ERemoteException.h"
#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/runtime/TRORegistry.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/state.h"
#include "model/sync.h"
#include "model/wholesale.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace model {

namespace {

struct FamilyClasses
{
    const TROClassInfo *const *classes;
    const int &count;
};

// The counts are defined in the generated units; the table refers to them.
const FamilyClasses kFamilies[] = {
    {kStateClasses, kStateClassCount},         {kOrganisationClasses, kOrganisationClassCount},
    {kSettingsClasses, kSettingsClassCount},   {kSyncClasses, kSyncClassCount},
    {kItemdataClasses, kItemdataClassCount},   {kItemsClasses, kItemsClassCount},
    {kSalesClasses, kSalesClassCount},         {kCardsClasses, kCardsClassCount},
    {kPromotionsClasses, kPromotionsClassCount}, {kLogisticsClasses, kLogisticsClassCount},
    {kWholesaleClasses, kWholesaleClassCount}, {kReportsClasses, kReportsClassCount},
    {kMemberdtoClasses, kMemberdtoClassCount},
};

// The model's declaration order opens and closes with these records; the order
// of the rest is the order of the schema families. No lookup depends on it.
constexpr std::string_view kFirst[] = {"TCustCouponAction", "TCustCouponActionDetail",
                                       "TCustCouponDeposit", "TCardChange", "TBranchItem"};
constexpr std::string_view kLast[] = {"TPolicyTimeslot", "TPolicyTimeslotDetail"};

void MoveTo(std::vector<const TROClassInfo *> &classes, std::string_view name, std::size_t position)
{
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const TROClassInfo *cls) { return name == cls->Name; });
    if (it == classes.end())
        return;
    const TROClassInfo *cls = *it;
    classes.erase(it);
    classes.insert(classes.begin() + static_cast<std::ptrdiff_t>(std::min(position, classes.size())), cls);
}

} // namespace

std::vector<const TROClassInfo *> ModelRecordClasses()
{
    std::vector<const TROClassInfo *> records;
    for (const FamilyClasses &family : kFamilies) {
        for (const TROClassInfo *cls : std::span(family.classes, family.count)) {
            if (!cls->IsArray())
                records.push_back(cls);
        }
    }
    for (std::size_t i = 0; i < std::size(kFirst); ++i)
        MoveTo(records, kFirst[i], i);
    for (std::string_view name : kLast)
        MoveTo(records, name, records.size());
    return records;
}

std::vector<const TROClassInfo *> ModelArrayClasses()
{
    std::vector<const TROClassInfo *> arrays;
    for (const FamilyClasses &family : kFamilies) {
        for (const TROClassInfo *cls : std::span(family.classes, family.count)) {
            if (cls->IsArray())
                arrays.push_back(cls);
        }
    }
    std::sort(arrays.begin(), arrays.end(), [](const TROClassInfo *a, const TROClassInfo *b) {
        return CompareNames(a->Name, b->Name) < 0;
    });
    return arrays;
}

void RegisterModelClasses()
{
    for (const TROClassInfo *cls : ModelRecordClasses())
        RegisterROClass(*cls);
    for (const TROClassInfo *cls : ModelArrayClasses())
        RegisterROClass(*cls);
    RegisterExceptionClass(kERemoteExceptionClass);
    RegisterExceptionClass(kEROSessionNotFoundClass);
}

void UnregisterModelClasses()
{
    for (const TROClassInfo *cls : ModelRecordClasses())
        UnregisterROClass(*cls);
    for (const TROClassInfo *cls : ModelArrayClasses())
        UnregisterROClass(*cls);
    UnregisterExceptionClass(kERemoteExceptionClass);
    UnregisterExceptionClass(kEROSessionNotFoundClass);
}

} // namespace model
