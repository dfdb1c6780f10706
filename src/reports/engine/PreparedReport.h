// What the band engine makes of a template and its data: the ordered output items of one
// printout with the page settings, ready for the text and picture renderers.
#pragma once

#include "reports/engine/TemplateModel.h"

#include <string>
#include <vector>

namespace reports {

//! A piece of a text line: the text starts at `column` (counted in GBK bytes).
struct TextSpan
{
    int column = 0;
    std::string text;
    bool bold = false;
    //! False: exported as text, not drawn.
    bool printable = true;
};

struct OutputItem
{
    enum class Kind { Text, Barcode, Qr, Picture } kind = Kind::Text;
    //! Text: the whole laid-out line (UTF-8), blanks between the cells.
    std::string line;
    std::vector<TextSpan> spans;
    //! Barcode and QR: the value to encode.
    std::string value;
    BarcodeKind barcode = BarcodeKind::Code128;
    //! Barcode and picture height, QR side, in mm (0: the renderer's default).
    double sizeMm = 0;
    //! Picture: the object name and the file (relative to the program folder, or absolute).
    std::string name;
    std::string file;
    //! Where the object sits on the line, in text columns.
    int column = 0;
    int width = 0;
    Align align = Align::Left;
    //! False: left out of the picture output.
    bool printable = true;
};

struct PreparedReport
{
    PageSettings page;
    int copies = 1;
    std::string printerName;
    std::vector<OutputItem> items;
};

} // namespace reports
