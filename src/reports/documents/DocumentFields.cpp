/*
 * Supplies the pieces that document forms are built from: a data set whose fields can answer to
 * two names, and functions that turn dates, items, branches, users, prices and states into
 * printable values. The functions keep no state of their own and look things up when called, so a
 * getter that uses them shows what holds at that moment. A missing item, branch, storehouse or
 * state becomes an empty value, 0 or a fixed text rather than an error.
 */
#include "reports/documents/DocumentFields.h"

#include "core/ChineseMoney.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "reports/templates/ReportDesign.h"
#include "reports/templates/ReportPrinting.h"
#include "core/prompt/IPrompt.h"

#include <cmath>
#include <cstdint>

namespace reports {

namespace {

using V = ReportValue;

} // namespace

DocumentDataSet::DocumentDataSet(std::string name, std::function<int()> rowCount)
    : FieldDataSet(std::move(name), std::move(rowCount), NameRule::CaseInsensitive)
{}

DocumentDataSet &DocumentDataSet::Aliased(const char *name, const char *alias, Getter getter)
{
    // The getter is copied for the alias before it is moved into the English name; the other order
    // would register the alias with an emptied getter.
    Field(alias, getter, true);
    Field(name, std::move(getter), false);
    return *this;
}

DocumentDataSet &DocumentDataSet::Listed(const char *name, Getter getter)
{
    Field(name, std::move(getter), true);
    return *this;
}

DocumentDataSet &DocumentDataSet::Unlisted(const char *name, Getter getter)
{
    Field(name, std::move(getter), false);
    return *this;
}

DocumentDataSet &DocumentDataSet::ListedEmpty(const char *name)
{
    Field(name, [](int) { return V(); }, true);
    return *this;
}

std::string DocumentDateText(core::TDateTime value)
{
    // Any part that is not zero counts as a time of day. Exactly midnight therefore prints as a
    // plain day, while half a second past midnight prints with "00:00:00".
    const core::TimeParts time = core::DecodeTime(value);
    const bool hasTime = time.hour != 0 || time.minute != 0 || time.second != 0 || time.millisecond != 0;
    return core::FormatDateTime(hasTime ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd", value);
}

ReportValue DateTimeOrEmpty(core::TDateTime value)
{
    return value.Value() != 0 ? V(value) : V();
}

std::string DayTextOrEmpty(core::TDateTime value)
{
    return value.Value() != 0 ? core::FormatDateTime("yyyy-mm-dd", value) : std::string();
}

LineItem FindLineItem(int itemNum, int variantNum)
{
    LineItem found;
    found.item = params::FindPosItemByNum(itemNum);
    // A variant is searched only after its item was found, so a line can have an item without a
    // variant but not a variant without an item.
    if (found.item && variantNum != 0)
        found.variant = params::FindItemMatrix(itemNum, variantNum);
    return found;
}

std::string NameWithVariant(const std::string &name, const model::TItemMatrix *variant)
{
    if (variant == nullptr)
        return name;
    return name + "(" + params::FormatItemMatrixName(variant) + ")";
}

void AddVariantFields(DocumentDataSet &set, std::function<LineItem(int row)> lineItem, bool declared)
{
    // This helper holds the set by reference and is used only during the call. The getters below
    // outlive the call, so they keep their own copies of lineItem.
    auto field = [&set, declared](const char *name, DocumentDataSet::Getter getter) {
        if (declared)
            set.Listed(name, std::move(getter));
        else
            set.Unlisted(name, std::move(getter));
    };
    field("ItemMatrixBarCode", [lineItem](int row) {
        // A variant wins even when its barcode is empty; the item's first barcode serves only
        // without a variant, and with neither the field gives nothing.
        const LineItem line = lineItem(row);
        if (line.variant)
            return V(line.variant->ItemMatrixBarCode);
        return line.item ? V(params::GetItemFirstBarcode(*line.item)) : V();
    });
    field("ItemMatrixCode", [lineItem](int row) {
        const LineItem line = lineItem(row);
        if (line.variant)
            return V(line.variant->ItemMatrixCode);
        return line.item ? V(line.item->ItemCode) : V();
    });
    using Attribute = std::string model::TItemMatrix::*;
    static const std::pair<const char *, Attribute> attributes[] = {
        {"ItemMatrix01", &model::TItemMatrix::ItemMatrix01}, {"ItemMatrix02", &model::TItemMatrix::ItemMatrix02},
        {"ItemMatrix03", &model::TItemMatrix::ItemMatrix03}, {"ItemMatrix04", &model::TItemMatrix::ItemMatrix04},
        {"ItemMatrix05", &model::TItemMatrix::ItemMatrix05}, {"ItemMatrix06", &model::TItemMatrix::ItemMatrix06},
    };
    // Each getter copies its member pointer, so one table yields six fields that differ only in
    // the attribute read.
    for (const auto &[name, attribute] : attributes)
        field(name, [lineItem, attribute = attribute](int row) {
            const LineItem line = lineItem(row);
            return line.variant ? V((*line.variant).*attribute) : V();
        });
}

void AddEmptyVariantFields(DocumentDataSet &set)
{
    for (const char *name : {"ItemMatrixBarCode", "ItemMatrixCode", "ItemMatrix01", "ItemMatrix02", "ItemMatrix03",
                             "ItemMatrix04", "ItemMatrix05", "ItemMatrix06"})
        set.ListedEmpty(name);
}

bool HoldsCostPriceRight()
{
    return params::Session().HasPrivilege(kCostPriceResource, kCostPriceAction);
}

ReportValue CostPrice(double price)
{
    // The right is asked again for each value. Without it a price of 12.5 prints as 0, not as a
    // blank.
    return V(HoldsCostPriceRight() ? price : 0.0);
}

std::string PrintingUserName()
{
    const auto user = params::Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

std::string MoneyInCapitals(double amount)
{
    // The sign is written apart and the conversion gets the absolute value: -12.5 gives "负" and
    // the figures for 12.5.
    if (amount < 0)
        return "负" + core::MoneyToChineseCapital(std::fabs(amount));
    return core::MoneyToChineseCapital(amount);
}

std::string DocumentBook(const std::string &bookCode)
{
    return bookCode.empty() ? params::Session().BookCode() : bookCode;
}

const model::TBranch *FindDocumentBranch(const std::string &bookCode, int branchNum)
{
    params::TCachedLists *lists = params::Session().CachedLists();
    // Null means either that the session has no cached lists or that the branch is not in them, so
    // callers must test it.
    return lists ? lists->FindCacheBranch(DocumentBook(bookCode), branchNum) : nullptr;
}

std::string DocumentBranchName(const std::string &bookCode, int branchNum)
{
    const model::TBranch *branch = FindDocumentBranch(bookCode, branchNum);
    return branch ? branch->BranchName : std::string();
}

std::string BranchNumberAndName(const std::string &bookCode, int branchNum)
{
    params::TCachedLists *lists = params::Session().CachedLists();
    return lists ? lists->GetBranchName(DocumentBook(bookCode), branchNum) : std::string("未知分店");
}

std::string StorehouseNameOrEmpty(int storehouseNum)
{
    const model::TStorehouse *storehouse = params::FindStorehouseByNum(storehouseNum);
    return storehouse ? storehouse->StorehouseName : std::string();
}

int RefuseDocumentDesign()
{
    // Without a prompt no message can be shown, and the answer is 0 at once.
    if (core::IPrompt *prompt = Environment().prompt)
        return RefuseReportDesign(*prompt);
    return 0;
}

ReportValue StateCode(const model::TState *state)
{
    return V(static_cast<std::int64_t>(state ? state->Code : 0));
}

ReportValue StateName(const model::TState *state)
{
    return V(state ? state->Name : std::string());
}

} // namespace reports
