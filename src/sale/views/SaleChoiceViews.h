// The client account choice ("选择客户") of the sale screen, and the POS machine registration
// dialog ("POS机注册"), opened by the shell when the till has no POS machine record yet.
#pragma once

#include "sale/dialogs/PosClientChoiceModel.h"
#include "sale/dialogs/PosMachineRegistrationModel.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace sale {

//! The search box searches on Enter, "查找" or a tap (the input dialog); OK (F2) or a tap on a
//! row keeps the client and closes; cancel (F12) closes without one.
class TPosClientChoiceDialog final : public QDialog
{
public:
    TPosClientChoiceDialog(TPosClientChoiceModel &model, QWidget *parent = nullptr);

    void Search();
    //! OK on the row: closes when the model kept its client.
    void Choose(int row);
    QLineEdit *SearchBox() const { return m_search; }
    QTableWidget *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Refill();

    TPosClientChoiceModel &m_model;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_grid = nullptr;
};

//! The name and the storehouse of the model, the terminal read-only; OK (F2) registers and
//! closes, or moves the focus to what the refusal asks for; cancel (F12) closes.
class TPosMachineRegistrationDialog final : public QDialog
{
public:
    //! The model is shown already.
    TPosMachineRegistrationDialog(TPosMachineRegistrationModel &model, QWidget *parent = nullptr);

    void PressOk();
    QLineEdit *NameBox() const { return m_name; }
    QComboBox *StorehouseBox() const { return m_storehouse; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TPosMachineRegistrationModel &m_model;
    QLineEdit *m_name = nullptr;
    QComboBox *m_storehouse = nullptr;
};

//! Shows the dialog over its model; true when the machine was registered. With no record
//! given, the one the dialog created is handed back in `created`.
bool RegisterPosMachine(TPosMachineRegistrationEnv env,
                               model::TPosMachine *given,
                               std::unique_ptr<model::TPosMachine> *created,
                               QWidget *parent = nullptr);

} // namespace sale
