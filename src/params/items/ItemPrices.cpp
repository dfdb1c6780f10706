/*
 * Works out one price by starting from a fallback and replacing it with more specific prices that
 * are set. GetItemLevelPrice answers for the till's branch and splits into a path without a grade
 * and one with a grade; GetItemLevelPriceAtBranch takes the branch from the caller and runs both
 * parts in one pass. In each, the order of the steps is the priority rule, so moving a step
 * changes prices. Levels are normalised first, and the helpers rely on that.
 */
#include "params/items/ItemPrices.h"

#include "core/RetailRules.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemRules.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

namespace params {

namespace {

constexpr double kPriceSet = 0.001;
constexpr double kRateSet = 0.0001;

// A price of exactly 0.001, zero or a negative one counts as not set, and the search keeps its
// fallback.
bool Set(double price)
{
    return price > kPriceSet;
}

//! Levels from 0 up that are not 2, 3 or 4 read as the regular price.
int Normalised(int level)
{
    // 0, 1 and 7 become 1, 3 stays 3, and negative levels pass through unchanged for the later
    // tests against -1 and -2.
    return level >= 0 && level != 2 && level != 3 && level != 4 ? 1 : level;
}

// Speaks of the till's current branch; false while that branch is not known.
bool OwnBranchPricesActive()
{
    std::shared_ptr<model::TBranch> branch = CurrentBranch();
    return branch && branch->BranchMatrixPriceActived;
}

//! The branch's grade price: true when a set price of the record ended the search.
bool BranchGradePrice(const model::TBranchItemGrade &record, int level, double &price)
{
    // The regular price is written even when it is not set, and even when the method then returns
    // false. Callers therefore test price again: with a regular price of 12 and no level 2 price,
    // level 2 returns false with price at 12.
    if (level >= 0)
        price = record.ItemGradeRegularPrice;
    const double candidates[] = {record.ItemGradeRegularPrice,
                                 record.ItemGradeLevel2Price,
                                 record.ItemGradeLevel3Price,
                                 record.ItemGradeLevel4Price};
    // The range test comes first because level - 1 is the index into the four candidates.
    if (level >= 1 && level <= 4 && Set(candidates[level - 1])) {
        price = candidates[level - 1];
        return true;
    }
    // For the minimum and maximum, price stays untouched unless the record has that price set.
    if (level == -1 && Set(record.ItemGradeMinPrice)) {
        price = record.ItemGradeMinPrice;
        return true;
    }
    if (level == -2 && Set(record.ItemGradeMaxPrice)) {
        price = record.ItemGradeMaxPrice;
        return true;
    }
    return false;
}

double ItemLevelPrice(const model::TPosItem &item, int level)
{
    switch (level) {
    case 2:
        return item.ItemLevel2Price;
    case 3:
        return item.ItemLevel3Price;
    case 4:
        return item.ItemLevel4Price;
    default:
        return item.ItemRegularPrice;
    }
}

// Takes the item's price first and then lets the branch's attributes replace it. Minimum and
// maximum are taken from the item even when they are 0, while a level price that is not set leaves
// the regular price.
double PriceWithoutGrade(const model::TPosItem &item, int level)
{
    double price = level >= 0 ? item.ItemRegularPrice : 0;
    if ((level == 2 || level == 3 || level == 4) && Set(ItemLevelPrice(item, level)))
        price = ItemLevelPrice(item, level);
    else if (level == -1)
        price = item.ItemMinPrice;
    else if (level == -2)
        price = item.ItemMaxPrice;

    // Graded items do not take the branch attributes here.
    if (!OwnBranchPricesActive() || core::IsGradedItemType(item.ItemType))
        return price;
    ISessionState &session = Session();
    TStoreMatrixPtr m = FindStoreMatrix(session.BookCode(), session.BranchNum(), item.ItemNum);
    if (!m || !m->StoreMatrixPriceEnabled)
        return price;
    // The branch's regular price replaces an item's level price too. With item prices 10 regular
    // and 8 at level 2, and a branch regular price of 9, level 2 gives 9 unless the branch has its
    // own level 2 price.
    if (level >= 0 && Set(m->StoreMatrixRegularPrice))
        price = m->StoreMatrixRegularPrice;
    if (level == 2 && Set(m->StoreMatrixLevel2Price))
        price = m->StoreMatrixLevel2Price;
    else if (level == 3 && Set(m->StoreMatrixLevel3Price))
        price = m->StoreMatrixLevel3Price;
    else if (level == 4 && Set(m->StoreMatrixLevel4Price))
        price = m->StoreMatrixLevel4Price;
    else if (level == -1 && Set(m->StoreMatrixMinPrice))
        price = m->StoreMatrixMinPrice;
    else if (level == -2 && Set(m->StoreMatrixMaxPrice))
        price = m->StoreMatrixMaxPrice;
    return price;
}

// Tries the branch's price of the grade, then the grade's own prices, and last the item's price
// multiplied by the grade rate.
double PriceWithGrade(const model::TPosItem &item, int level, std::int64_t gradeNum)
{
    double price = level >= 0 ? item.ItemRegularPrice : 0;
    if (OwnBranchPricesActive())
        if (TBranchItemGradePtr record = FindBranchItemGrade(item.ItemNum, gradeNum)) {
            if (BranchGradePrice(*record, level, price))
                return price;
            // A regular price from the record is good enough for every level from 0 up, so the
            // grade itself is not consulted then.
            if (Set(price))
                return price;
        }

    if (level == -1)
        price = item.ItemMinPrice;
    else if (level == -2)
        price = item.ItemMaxPrice;
    const model::TPosItemGrade *grade = FindItemGrade(item, gradeNum);
    double rate = 1;
    // Stays true for an unknown grade number, so the step that applies the rate to regular and
    // level prices is skipped.
    bool ownPrice = true;
    if (grade) {
        // A rate that is not set reads as 1; multiplying by it as stored would bring the price
        // down to about zero.
        rate = grade->ItemGradeRate > kRateSet ? grade->ItemGradeRate : 1;
        if (level >= 0 && Set(grade->ItemGradeRegularPrice))
            price = grade->ItemGradeRegularPrice;
        ownPrice = grade->ItemGradeRegularPrice >= kRateSet;
        const double levels[] = {grade->ItemGradeRegularPrice,
                                 grade->ItemGradeLevel2Price,
                                 grade->ItemGradeLevel3Price,
                                 grade->ItemGradeLevel4Price};
        if (level >= 1 && level <= 4 && Set(levels[level - 1]))
            return levels[level - 1];
        if (level == -1 && Set(grade->ItemGradeMinPrice))
            return grade->ItemGradeMinPrice;
        if (level == -2 && Set(grade->ItemGradeMaxPrice))
            return grade->ItemGradeMaxPrice;
    }

    // With a rate of 1.2, an item price of 10 and a level 2 price of 8, a grade without prices
    // costs 12 at level 1 and 9.6 at level 2. A grade with its own regular price is not scaled.
    if (!ownPrice) {
        if (level >= 0)
            price = rate * item.ItemRegularPrice;
        if ((level == 2 || level == 3 || level == 4) && Set(ItemLevelPrice(item, level)))
            price = rate * ItemLevelPrice(item, level);
    }
    // The item's minimum and maximum are scaled whether or not the grade has its own regular
    // price.
    if (level == -1)
        price = rate * item.ItemMinPrice;
    else if (level == -2)
        price = rate * item.ItemMaxPrice;
    return price;
}

} // namespace

double GetItemLevelPrice(const model::TPosItem &item, int level, std::int64_t gradeNum)
{
    level = Normalised(level);
    return gradeNum == 0 ? PriceWithoutGrade(item, level) : PriceWithGrade(item, level, gradeNum);
}

double GetItemLevelPriceAtBranch(const std::string &bookCode,
                                 int branchNum,
                                 const model::TPosItem &item,
                                 std::int64_t gradeNum,
                                 bool takeZero,
                                 int level)
{
    level = Normalised(level);
    // Decides whether a zero may replace the fallback. For level 2 with a level price of 0 and a
    // regular price of 10, takeZero gives 0, otherwise the price stays 10.
    auto counts = [takeZero](double value) { return takeZero || Set(value); };

    double price = item.ItemRegularPrice;
    if (level == 2 && counts(item.ItemLevel2Price))
        price = item.ItemLevel2Price;
    else if (level == 3 && counts(item.ItemLevel3Price))
        price = item.ItemLevel3Price;
    else if (level == 4 && counts(item.ItemLevel4Price))
        price = item.ItemLevel4Price;
    else if (level == -1)
        price = item.ItemMinPrice;

    TCachedLists *lists = Session().CachedLists();
    // Without cached lists or with an unknown branch, the price so far comes from the item alone.
    const model::TBranch *branch = lists ? lists->FindCacheBranch(bookCode, branchNum) : nullptr;
    if (branch && branch->BranchMatrixPriceActived)
        if (TStoreMatrixPtr m = FindStoreMatrix(bookCode, branchNum, item.ItemNum);
            m && m->StoreMatrixPriceEnabled) {
            // The branch's regular price becomes the fallback only when it is set, whatever
            // takeZero says; the chain below may then put the price of the requested level over
            // it, zero included.
            if (level != -1 && Set(m->StoreMatrixRegularPrice))
                price = m->StoreMatrixRegularPrice;
            if (level == 1 && counts(m->StoreMatrixRegularPrice))
                price = m->StoreMatrixRegularPrice;
            else if (level == 2 && counts(m->StoreMatrixLevel2Price))
                price = m->StoreMatrixLevel2Price;
            else if (level == 3 && counts(m->StoreMatrixLevel3Price))
                price = m->StoreMatrixLevel3Price;
            else if (level == 4 && counts(m->StoreMatrixLevel4Price))
                price = m->StoreMatrixLevel4Price;
            else if (level == -1 && counts(m->StoreMatrixMinPrice))
                price = m->StoreMatrixMinPrice;
        }

    if (gradeNum == 0)
        return price;
    if (OwnBranchPricesActive())
        if (TBranchItemGradePtr record = FindBranchItemGrade(item.ItemNum, gradeNum)) {
            // The record ends the search with its own level price or with any set price left in
            // price.
            if (BranchGradePrice(*record, level, price) || Set(price))
                return price;
        }
    if (const model::TPosItemGrade *grade = FindItemGrade(item, gradeNum)) {
        // Regular price first, level price second, so a set level price wins. A grade without set
        // prices leaves price as it was.
        if (level >= 0 && Set(grade->ItemGradeRegularPrice))
            price = grade->ItemGradeRegularPrice;
        const double levels[] = {grade->ItemGradeRegularPrice,
                                 grade->ItemGradeLevel2Price,
                                 grade->ItemGradeLevel3Price,
                                 grade->ItemGradeLevel4Price};
        if (level >= 1 && level <= 4 && Set(levels[level - 1]))
            price = levels[level - 1];
    }
    return price;
}

} // namespace params
