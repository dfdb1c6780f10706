/*
 * Turns a value into text by sorting its mask into one of four kinds and handing the work to the
 * matching core formatter. Whenever mask and value do not suit each other, the value falls back to
 * its plain form, so a mismatch still prints something.
 */
#include "reports/engine/DisplayFormat.h"

#include "core/Format.h"
#include "core/DisplayDate.h"
#include "core/FormatFloat.h"

namespace reports {

namespace {

enum class MaskKind { None, Printf, Number, Date };

// The order of the tests matters: "%.0f" contains a 0 and would be taken for a number pattern if
// the percent sign were not tested first. Whatever is left, such as "mm-dd", counts as a date
// pattern.
MaskKind KindOf(std::string_view mask)
{
    if (mask.empty())
        return MaskKind::None;
    if (mask.front() == '%')
        return MaskKind::Printf;
    if (mask.find_first_of("0#") != std::string_view::npos)
        return MaskKind::Number;
    return MaskKind::Date;
}

std::string Plain(const ReportValue &value)
{
    struct Visitor
    {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string &text) const { return text; }
        std::string operator()(double number) const { return core::FloatToStr(number); }
        std::string operator()(std::int64_t number) const { return core::IntToStr(number); }
        std::string operator()(bool flag) const { return flag ? "True" : "False"; }
        std::string operator()(core::TDateTime time) const
        {
            return core::DisplayDateTime("yyyy-mm-dd hh:nn:ss", time);
        }
    };
    return std::visit(Visitor{}, value);
}

//! The number a value stands for; false for empty, a text that is no number, and Booleans.
bool AsNumber(const ReportValue &value, double &number)
{
    if (const auto *d = std::get_if<double>(&value)) {
        number = *d;
        return true;
    }
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        number = static_cast<double>(*i);
        return true;
    }
    if (const auto *t = std::get_if<core::TDateTime>(&value)) {
        number = t->Value();
        return true;
    }
    if (const auto *s = std::get_if<std::string>(&value))
        return core::TryStrToFloat(*s, number);
    // Reached by empty values and Booleans; the caller then prints the plain form, so true under
    // "0.00" shows "True".
    return false;
}

} // namespace

std::string FormatValue(const ReportValue &value, std::string_view mask)
{
    // Comes before the mask is looked at, so a missing value prints as nothing and not as "0.00".
    if (std::holds_alternative<std::monostate>(value))
        return {};
    const MaskKind kind = KindOf(mask);
    if (kind == MaskKind::None)
        return Plain(value);
    if (kind == MaskKind::Date) {
        if (const auto *time = std::get_if<core::TDateTime>(&value))
            return core::DisplayDateTime(mask, *time);
        return Plain(value);
    }
    double number = 0;
    if (!AsNumber(value, number))
        return Plain(value);
    if (kind == MaskKind::Number)
        return core::FormatFloat(mask, number);
    try {
        // An integer is passed on in its own type, not as the double that AsNumber made of it, so
        // the mask's conversion sees an integer argument.
        if (const auto *i = std::get_if<std::int64_t>(&value))
            return core::Format(mask, *i);
        return core::Format(mask, number);
    } catch (const std::exception &) {
        // A mask the format refuses (a stored template's slip) shows the plain value.
        return Plain(value);
    }
}

} // namespace reports
