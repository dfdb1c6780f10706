// What the band engine makes of a template and its data: the ordered output items of one
// printout with the page settings, ready for the text and picture renderers.
#pragma once

#include "reports/engine/TemplateModel.h"

#include <memory>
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
    //! Band: one record of a positioned band; the placed items after it sit in it.
    enum class Kind { Text, Barcode, Qr, Picture, Band } kind = Kind::Text;
    //! Text: the whole laid-out line (UTF-8), blanks between the cells; a placed text: its
    //! text after references and masks.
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

    //! An object of a positioned band: its box in mm from the band's top left corner (a band:
    //! `heightMm` is its height), the text's font size in points (0: the page's), weight and
    //! wrapping.
    bool placed = false;
    double leftMm = 0;
    double topMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    double fontSize = 0;
    bool bold = false;
    bool wrap = false;
    //! A placed picture: the file's bytes as they were when the object printed (a picture
    //! rewritten for every record shows each record's own); null when it could not be read.
    std::shared_ptr<const std::string> pictureData;
};

struct PreparedReport
{
    PageSettings page;
    int copies = 1;
    std::string printerName;
    std::vector<OutputItem> items;
    //! A positioned template: it prints as a picture only.
    bool positioned = false;
};

} // namespace reports
