// What the document report forms share: data sets that answer an English name and a Chinese
// alias without regard to case, the texts of dates, variants, branches and storehouses, the
// cost-price right, the printing user and the amount in capital figures. Every value is read
// from the document the caller lent and the till's cached lists; nothing is written back.
#pragma once

#include "core/TDateTime.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/state.h"
#include "reports/engine/DataSet.h"

#include <functional>
#include <memory>
#include <string>

namespace reports {

inline constexpr const char *kCostPriceResource = "商品成本价格查看";
inline constexpr const char *kCostPriceAction = "查询";

//! A data set of a document form. Names match without regard to case.
class DocumentDataSet : public FieldDataSet
{
public:
    DocumentDataSet(std::string name, std::function<int()> rowCount);

    //! The English name answered, the Chinese alias answered and declared for the designer.
    DocumentDataSet &Aliased(const char *name, const char *alias, Getter getter);
    //! A name answered and declared.
    DocumentDataSet &Listed(const char *name, Getter getter);
    //! A name answered but not declared.
    DocumentDataSet &Unlisted(const char *name, Getter getter);
    //! A name declared for the designer that answers nothing.
    DocumentDataSet &ListedEmpty(const char *name);
};

//! "YYYY-MM-DD HH:MM:SS" for a date with a time of day, "YYYY-MM-DD" for one without.
std::string DocumentDateText(core::TDateTime value);
//! The date-time when it is set (not 0), else nothing.
ReportValue DateTimeOrEmpty(core::TDateTime value);
//! "yyyy-mm-dd" when the date is set (not 0), else an empty text.
std::string DayTextOrEmpty(core::TDateTime value);

//! The item of a document line and the variant it names (both may be null).
struct LineItem
{
    std::shared_ptr<const model::TPosItem> item;
    std::shared_ptr<const model::TItemMatrix> variant;
};
//! The cached item and the variant of that number (none for variant 0).
LineItem FindLineItem(int itemNum, int variantNum);
//! The name followed by "(", the variant's text and ")" when there is a variant.
std::string NameWithVariant(const std::string &name, const model::TItemMatrix *variant);
//! Adds "ItemMatrixBarCode", "ItemMatrixCode" and "ItemMatrix01" to "ItemMatrix06" by the
//! variant rule: the variant's fields, else the item's first barcode and code (the attributes
//! give nothing without a variant).
void AddVariantFields(DocumentDataSet &set, std::function<LineItem(int row)> lineItem, bool declared);
//! Declares the variant rule's names for a form whose lines carry no variant: they answer
//! nothing.
void AddEmptyVariantFields(DocumentDataSet &set);

//! Whether the logged-in user may see cost prices.
bool HoldsCostPriceRight();
//! The price, or 0 for a user without the cost-price right.
ReportValue CostPrice(double price);
//! The logged-in user's name; empty when nobody is logged in.
std::string PrintingUserName();
//! The amount in capital money figures; a negative amount is "负" and the figures of its
//! absolute value.
std::string MoneyInCapitals(double amount);

//! The document's tenant, or the till's when the document names none.
std::string DocumentBook(const std::string &bookCode);
//! The cached branch; null when it is not cached.
const model::TBranch *FindDocumentBranch(const std::string &bookCode, int branchNum);
//! The cached branch's name; empty when it is not cached.
std::string DocumentBranchName(const std::string &bookCode, int branchNum);
//! "<number>|<name>", or "未知分店" as the cached lists answer.
std::string BranchNumberAndName(const std::string &bookCode, int branchNum);
//! The cached storehouse's name; empty when it is not cached.
std::string StorehouseNameOrEmpty(int storehouseNum);

//! The number of lines of a document's list; 0 without one.
template <class TArray>
int LineCount(const TArray *lines)
{
    return lines ? lines->Count() : 0;
}

//! What every design entry of the document forms does: the till has no report designer, so
//! it says "报表设计器不可用" and answers 0.
int RefuseDocumentDesign();

//! The state's code and name; 0 and empty without a state.
ReportValue StateCode(const model::TState *state);
ReportValue StateName(const model::TState *state);

} // namespace reports
