// The choice among several coupon types one platform type id maps to ("消费券类型选择"): a grid
// of the types (name, sale price, face value) with whole-row selection and sorting by header,
// Up and Down within the rows, Enter or "确定（F2）" on a row to choose. Esc does nothing: the
// dialog is left by choosing only.
#pragma once

#include <QDialog>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace ui {

class TFrmTouchThirdCoupon final : public QDialog
{
public:
    static constexpr const char *kCaption = "消费券类型选择";

    //! Rows of name, price and value texts.
    TFrmTouchThirdCoupon(const std::vector<std::array<std::string, 3>> &rows, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QPushButton *OkButton() const { return m_ok; }
    //! The chosen row as given (sorting does not change it); nothing before a choice.
    const std::optional<std::size_t> &Chosen() const { return m_chosen; }
    void PressOk();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool HandleKey(QKeyEvent *event);

    QTableWidget *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    std::optional<std::size_t> m_chosen;
};

//! Runs the dialog modally; the chosen row, nothing when the rows are empty.
std::optional<std::size_t> RunThirdCouponPick(const std::vector<std::array<std::string, 3>> &rows, QWidget *parent);

} // namespace ui
