// The print form of the sales receipt (also of the online-order and client-order receipts):
// the order (not owned), the print lines, the present-ticket summary and the card payments as
// owned copies, the online-order discounts (not owned), and the seven data sets over them. Its
// built-in receipt is 32 characters wide; before the pictures "ZCode" and "ZItemCode" print,
// their files are loaded from the program folder when they exist.
#pragma once

#include "reports/receipt/ReceiptDataSets.h"
#include "reports/receipt/ReceiptLines.h"
#include "reports/templates/PrintForm.h"

#include <filesystem>
#include <string>
#include <vector>

namespace reports {

class IReceiptLookups;

class TFrmRptRetailPosOrder final : public PrintForm
{
public:
    TFrmRptRetailPosOrder(const model::TPosOrder &order,
                          IReceiptLookups &lookups,
                          std::string kind,
                          std::filesystem::path programDir);

    ReceiptContext &Context() { return m_context; }
    //! Fills the print lines by the sale parameters' merge setting.
    void BuildReceiptLines();
    void BuildPresentTicketSummary();
    void BuildCardPayments();
    //! The online-order discounts of PrintOmsOrderReceipt (not owned; null: none).
    void SetOmsDiscounts(const std::vector<OmsDiscount> *discounts) { m_omsDiscounts = discounts; }

    const RecordList<model::TPosOrderDetail> &PrintLines() const { return m_lines; }
    const RecordList<model::TTicketSendDetail> &TicketSummary() const { return m_tickets; }
    const RecordList<model::TPayment> &CardPayments() const { return m_cardPayments; }
    //! The data sets in the order the designer lists them.
    std::vector<IReportDataSet *> DataSetsInOrder();

    //! The variables of the built-in receipt.
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;
    void BeforeObjectPrint(const std::string &name, PrintObject &object) override;

private:
    ReceiptContext m_context;
    std::filesystem::path m_programDir;
    RecordList<model::TPosOrderDetail> m_lines;
    RecordList<model::TTicketSendDetail> m_tickets;
    RecordList<model::TPayment> m_cardPayments;
    const std::vector<OmsDiscount> *m_omsDiscounts = nullptr;
    OrderDataSet m_order;
    OrderDetailDataSet m_detail;
    PaymentDataSet m_payment;
    CardPaymentDataSet m_cardPayment;
    PresentTicketDataSet m_presentTicket;
    TicketSumDataSet m_ticketSum;
    OmsDiscountDataSet m_omsDiscount;
};

//! The title of the built-in receipt: "盘点单存根", "配货单", "核销单" or "欢迎光临".
std::string ReceiptTitle(const std::string &orderNo);

//! The short electronic receipt: the order and one data set frxUserDataSet1 with one row;
//! the QR picture "ZTicket.bmp" and its line are hidden when the picture cannot be loaded.
class TFrmRptPosOrder final : public PrintForm
{
public:
    TFrmRptPosOrder(const model::TPosOrder &order,
                    IReceiptLookups &lookups,
                    std::string tillBranchName,
                    std::filesystem::path programDir);

    IReportDataSet &DataSet() { return m_set; }

protected:
    std::string BuiltInTemplateText() const override;
    void BeforeObjectPrint(const std::string &name, PrintObject &object) override;

private:
    const model::TPosOrder &m_orderRecord;
    std::filesystem::path m_programDir;
    FieldDataSet m_set;
};

} // namespace reports
