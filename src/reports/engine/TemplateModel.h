// The till's template model: a line-flow layout fitted to roll paper and to text-mode
// printing. A template is a page, print options and bands; a band holds rows, a row holds
// cells. A data band may instead be positioned: a fixed height in mm per record with objects
// placed in mm, as shelf tags are laid out; such a template prints only as a picture.
// docs/report-templates.md describes the XML form that stores it.
#pragma once

#include "platform/printing/IPrintableReport.h"

#include <memory>
#include <string>
#include <vector>

namespace reports {

enum class Align { Left, Right, Center };
enum class CellKind { Text, Line, Barcode, Qr, Picture };
enum class BarcodeKind { Code128, Ean13 };

//! One piece of a cell text: literal text, or a reference to a data-set field or a variable.
struct TextPart
{
    enum class Kind { Literal, Field, Variable } kind = Kind::Literal;
    //! The literal text, or the variable's name.
    std::string text;
    //! For a field: the data set and the field.
    std::string dataSet;
    std::string field;
};

//! "[DataSet."Field"]", "[DataSet.Field]" and "[Variable]" references mixed with literal text.
//! A "[" without its "]" is literal.
std::vector<TextPart> ParseReferences(const std::string &text);
//! Where the reference opened by the "[" at `open` closes: the next "]" outside quotes, so that
//! a field name may hold "]"; npos when none closes it.
std::size_t ReferenceEnd(const std::string &text, std::size_t open);
//! A visibility condition: one reference, with or without its brackets.
TextPart ParseCondition(const std::string &text);

struct Cell
{
    CellKind kind = CellKind::Text;
    //! The object name the print form's hooks see ("ZCode" for the traceability picture).
    std::string name;
    //! Text cells: the text with references. Barcode and QR cells: the value (references).
    //! Line cells: the character repeated to the width.
    std::string text;
    //! Width in text columns; 0 means "*": an equal share of the columns left in the row.
    int width = 0;
    Align align = Align::Left;
    //! A display mask applied to every reference of the text ("0.00", "yyyy-mm-dd" ...).
    std::string format;
    bool wrap = false;
    bool bold = false;
    //! False: the text export shows the cell, paper does not (a stored document's object
    //! marked not printable).
    bool printable = true;
    BarcodeKind barcode = BarcodeKind::Code128;
    //! QR side, picture and barcode height in mm (0: the renderer's default).
    double sizeMm = 0;
    //! Picture cells: a file of the program folder (a hook may set or replace it).
    std::string file;
    std::string visibleIf;
    std::string hiddenIf;
    //! Objects of a positioned band: the box in mm from the band's top left corner (the page's
    //! left margin), and for texts the font size in points (0: the page's).
    double leftMm = 0;
    double topMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    double fontSize = 0;

    // Filled by Compile.
    std::vector<TextPart> parts;
    //! Picture cells: the file name's references (a file named by a field).
    std::vector<TextPart> fileParts;
    TextPart visibleRef;
    TextPart hiddenRef;
};

struct Row
{
    std::vector<Cell> cells;
    std::string visibleIf;
    std::string hiddenIf;
    TextPart visibleRef;
    TextPart hiddenRef;
};

struct Band
{
    std::vector<Row> rows;
    //! A positioned band: its height in mm per record (0: a band of rows) and its objects.
    double heightMm = 0;
    std::vector<Cell> objects;
    bool Positioned() const noexcept { return heightMm > 0; }
    bool Empty() const noexcept { return rows.empty() && !Positioned(); }
};

//! A data band: printed once per row of its data set; its detail bands walk their own data set
//! for each of its rows; the footer follows the last row.
struct DataBand
{
    std::string dataSet;
    Band band;
    std::vector<DataBand> details;
    Band footer;
};

//! The page: paper width and height in mm (0 for an endless roll), margins, text columns
//! and the font size of the picture output; the print paths see the same settings.
using PageSettings = platform::printing::ReportPageSettings;

struct ReportTemplate
{
    PageSettings page;
    int copies = 1;
    std::string printerName;
    Band title;
    Band pageHeader;
    std::vector<DataBand> masters;
    Band summary;
    Band pageFooter;

    //! Parses the references and conditions of every cell and row; the engine needs it.
    void Compile();
    //! True when a data band is positioned: the template prints as a picture only.
    bool Positioned() const;
};

} // namespace reports
