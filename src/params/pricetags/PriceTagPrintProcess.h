// The print engine of price tags: an abstract engine with its ten operations in their order,
// and the report-engine implementation, which answers the template's field names for a tag
// (GetVariableValue) and prints a tag list in the first of its formats (PrintItems).
#pragma once

#include "model/items.h"
#include "params/pricetags/PosItemEx.h"

#include <memory>
#include <string>

namespace params {

class TPriceTagPrintProcess
{
public:
    virtual ~TPriceTagPrintProcess() = default;

    virtual int ReservedA(int a, int b, int c, int d) = 0;
    virtual int ReservedB(int a, int b, int c, int d, const std::string &text) = 0;
    virtual int ReservedC() = 0;
    virtual int ReservedD() = 0;
    virtual int ReservedE() = 0;
    //! The field name the template asks for; `outValue`, when given, is set.
    virtual std::string MapFieldName(const std::string &fieldName, int further, int *outValue) = 0;
    virtual bool ReservedCheck() = 0;
    virtual void ReservedF() = 0;
    //! Prints the items; answers the number of tags handed to the printer.
    virtual int PrintItems(const model::TBarcodePrinterSetting &printer,
                           int further,
                           const model::TPriceTagArray &formats,
                           const TPosItemExList &items) = 0;
    virtual void ReservedG() = 0;
};

class TFRPriceTagPrintProcess final : public TPriceTagPrintProcess
{
public:
    //! The till's book code and branch, from the session by whoever creates the process.
    TFRPriceTagPrintProcess(std::string bookCode, int branchNum);

    int ReservedA(int, int, int, int) override { return 0; }
    int ReservedB(int, int, int, int, const std::string &) override { return 0; }
    int ReservedC() override { return 0; }
    int ReservedD() override { return 0; }
    int ReservedE() override { return 0; }
    //! The name unchanged; the out-value, when given, 0.
    std::string MapFieldName(const std::string &fieldName, int further, int *outValue) override;
    bool ReservedCheck() override { return true; }
    void ReservedF() override {}
    //! A new list with `Copies` clones of each item in order (none for 0 or less), printed with
    //! the first format through the registered tag printing; 0 without a format.
    int PrintItems(const model::TBarcodePrinterSetting &printer,
                   int further,
                   const model::TPriceTagArray &formats,
                   const TPosItemExList &items) override;
    void ReservedG() override {}

    //! The text of the template field `name` for the tag (see PriceTagVariables.h).
    std::string GetVariableValue(const std::string &name, const TPosItemEx &item) const;

    std::string BookCode;
    int BranchNum = 0;
};

//! A process for the session's book code and branch.
std::unique_ptr<TFRPriceTagPrintProcess> CreatePriceTagPrintProcess();

//! `Copies` clones of each item in order; none for an item of 0 or fewer copies.
TPosItemExList ExpandPriceTagCopies(const TPosItemExList &items);

} // namespace params
