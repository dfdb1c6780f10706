// Every element and attribute name the reader of the tenants' stored report documents relies
// on, in one place: docs/report-templates.md ("Stored report documents") lists the same table,
// so that correcting a name is one row here and one there.
#pragma once

namespace reports::fr3 {

// Elements.
inline constexpr const char *kRoot = "TfrxReport";
inline constexpr const char *kReportPage = "TfrxReportPage";
inline constexpr const char *kDataPage = "TfrxDataPage";
inline constexpr const char *kDatasets = "Datasets";
inline constexpr const char *kVariables = "Variables";
inline constexpr const char *kStyle = "Style";
inline constexpr const char *kStyles = "Styles";

inline constexpr const char *kReportTitle = "TfrxReportTitle";
inline constexpr const char *kPageHeader = "TfrxPageHeader";
inline constexpr const char *kHeader = "TfrxHeader";
inline constexpr const char *kMasterData = "TfrxMasterData";
inline constexpr const char *kDetailData = "TfrxDetailData";
inline constexpr const char *kFooter = "TfrxFooter";
inline constexpr const char *kSummary = "TfrxReportSummary";
inline constexpr const char *kPageFooter = "TfrxPageFooter";
inline constexpr const char *kChild = "TfrxChild";
//! The data set of the tag print form: its master data band keeps its objects' places.
inline constexpr const char *kPositionedDataSet = "frxsrdtstTag";

inline constexpr const char *kMemo = "TfrxMemoView";
inline constexpr const char *kSysMemo = "TfrxSysMemoView";
inline constexpr const char *kLine = "TfrxLineView";
inline constexpr const char *kBarcode = "TfrxBarCodeView";
inline constexpr const char *kBarcode2D = "TfrxBarcode2DView";
inline constexpr const char *kPicture = "TfrxPictureView";
inline constexpr const char *kShape = "TfrxShapeView";
inline constexpr const char *kGradient = "TfrxGradientView";
inline constexpr const char *kSubreport = "TfrxSubreport";
inline constexpr const char *kCross = "TfrxCrossView";
inline constexpr const char *kDbCross = "TfrxDBCrossView";
inline constexpr const char *kChart = "TfrxChartView";
inline constexpr const char *kRich = "TfrxRichView";
//! A text object's list of display formats (one item per expression).
inline constexpr const char *kFormats = "Formats";
inline constexpr const char *kFormatItem = "item";
inline constexpr const char *kHighlights = "Highlights";

// Report attributes.
inline constexpr const char *kScript = "ScriptText.Text";
inline constexpr const char *kCopies = "PrintOptions.Copies";
inline constexpr const char *kPrinter = "PrintOptions.Printer";
//! The printer value that means "the default printer".
inline constexpr const char *kDefaultPrinter = "Default";
//! Every attribute with this prefix names an event handler of the script.
inline constexpr const char *kEventPrefix = "On";

// Page attributes (paper and margins in mm).
inline constexpr const char *kPaperWidth = "PaperWidth";
inline constexpr const char *kPaperHeight = "PaperHeight";
inline constexpr const char *kLeftMargin = "LeftMargin";
inline constexpr const char *kRightMargin = "RightMargin";
inline constexpr const char *kTopMargin = "TopMargin";
inline constexpr const char *kBottomMargin = "BottomMargin";
inline constexpr const char *kOrientation = "Orientation";
inline constexpr const char *kPortrait = "poPortrait";
inline constexpr const char *kEndless = "EndlessHeight";
inline constexpr const char *kPageColumns = "Columns";
//! The till's own: the text columns of the roll, when the template sets them.
inline constexpr const char *kTextColumns = "TextColumns";

// Band and object attributes (positions and sizes in screen pixels, 96 a inch).
inline constexpr const char *kName = "Name";
inline constexpr const char *kLeft = "Left";
inline constexpr const char *kTop = "Top";
inline constexpr const char *kWidth = "Width";
inline constexpr const char *kHeight = "Height";
inline constexpr const char *kVisible = "Visible";
inline constexpr const char *kPrintable = "Printable";
inline constexpr const char *kDataSetName = "DataSetName";
inline constexpr const char *kDataSet = "DataSet";
inline constexpr const char *kDataField = "DataField";
inline constexpr const char *kRowCount = "RowCount";
inline constexpr const char *kFilter = "Filter";
inline constexpr const char *kChildBand = "Child";

// Text objects.
inline constexpr const char *kText = "Text";
inline constexpr const char *kMemoUtf8W = "Memo.UTF8W";
inline constexpr const char *kMemoUtf8 = "Memo.UTF8";
inline constexpr const char *kMemoText = "Memo.Text";
inline constexpr const char *kHAlign = "HAlign";
inline constexpr const char *kAlignRight = "haRight";
inline constexpr const char *kAlignCenter = "haCenter";
inline constexpr const char *kWordWrap = "WordWrap";
inline constexpr const char *kFontStyle = "Font.Style";
inline constexpr const char *kFontHeight = "Font.Height";
inline constexpr const char *kFontName = "Font.Name";
inline constexpr const char *kFontColor = "Font.Color";
inline constexpr const char *kFormatStr = "DisplayFormat.FormatStr";
inline constexpr const char *kFormatKind = "DisplayFormat.Kind";
inline constexpr const char *kFormatStrItem = "FormatStr";
inline constexpr const char *kFormatKindItem = "Kind";
inline constexpr const char *kKindNumeric = "fkNumeric";
inline constexpr const char *kKindDate = "fkDateTime";
inline constexpr const char *kKindText = "fkText";
inline constexpr const char *kHideZeros = "HideZeros";
inline constexpr const char *kSuppressRepeated = "SuppressRepeated";
inline constexpr const char *kHighlightCondition = "Highlight.Condition";
inline constexpr const char *kAllowExpressions = "AllowExpressions";
inline constexpr const char *kDelimiters = "ExpressionDelimiters";

// Decoration (dropped with one INFO line per kind).
inline constexpr const char *kFrameType = "Frame.Typ";
inline constexpr const char *kColor = "Color";
inline constexpr const char *kFillBack = "Fill.BackColor";

// Barcodes and pictures.
inline constexpr const char *kBarType = "BarType";
inline constexpr const char *kExpression = "Expression";
inline constexpr const char *kPictureData = "Picture.PropData";

} // namespace reports::fr3
