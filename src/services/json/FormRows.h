// One key table for the several forms of a converter. Each row names the forms
// it belongs to (bits the converter defines), and every form's converter
// definition is cut from the same table, so a key that changes is one line
// however many forms carry it.
#pragma once

#include "services/json/JsonConverter.h"

#include <vector>

namespace services::json {

struct TFormRow
{
    unsigned Forms = 0;
    TJsonKeyRow Row;
};

//! The rows of the given forms: written when the row belongs to one of
//! writeForms, read when it belongs to one of readForms, left out otherwise.
inline std::vector<TJsonKeyRow> SelectRows(const std::vector<TFormRow> &rows,
                                           unsigned writeForms,
                                           unsigned readForms)
{
    std::vector<TJsonKeyRow> out;
    for (const TFormRow &row : rows) {
        const bool write = (row.Forms & writeForms) != 0 && row.Row.Write;
        const bool read = (row.Forms & readForms) != 0 && row.Row.Read;
        if (!write && !read)
            continue;
        TJsonKeyRow copy = row.Row;
        copy.Write = write;
        copy.Read = read;
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace services::json
