// The names of the properties and events that screens and the UI model name
// most, as constants: a misspelt constant fails to compile, where a misspelt
// text raises 438 (or fires an event nobody handles) at run time. Property
// and event names still compare without regard to case; these are spelt as
// the model lists them.
#pragma once

namespace host::ui {

// Properties.
namespace props {
// Each constant is a char array with its terminator, so sizeof(kCaption) is 8 for seven letters.
// Using == on two of these compares addresses, and strcmp heeds case, so neither matches names the
// way the model does. Being inline, each has one definition shared by every source that includes
// this header.
inline constexpr char kCaption[] = "Caption";
inline constexpr char kText[] = "Text";
inline constexpr char kValue[] = "Value";
inline constexpr char kEnabled[] = "Enabled";
inline constexpr char kVisible[] = "Visible";
// The tab manager files a control with a window under the slot of this number, so the tab order
// follows it and not the order of the list passed in.
inline constexpr char kTabIndex[] = "TabIndex";
inline constexpr char kTabStop[] = "TabStop";
inline constexpr char kTag[] = "Tag";
inline constexpr char kToolTipText[] = "ToolTipText";
inline constexpr char kHelpContextID[] = "HelpContextID";
inline constexpr char kListIndex[] = "ListIndex";
// The layout manager works in twips but the splitter tracks pixels, so a pixel figure needs
// converting before it is set beside a twip one: at 15 twips per pixel, 10 pixels are 150 twips.
inline constexpr char kLeft[] = "Left";
inline constexpr char kTop[] = "Top";
inline constexpr char kWidth[] = "Width";
inline constexpr char kHeight[] = "Height";
inline constexpr char kForeColor[] = "ForeColor";
inline constexpr char kBackColor[] = "BackColor";
inline constexpr char kBackStyle[] = "BackStyle";
inline constexpr char kBorderStyle[] = "BorderStyle";
inline constexpr char kScaleWidth[] = "ScaleWidth";
inline constexpr char kScaleHeight[] = "ScaleHeight";
// Tab and Tabs are separate names one letter apart; taking the wrong constant still compiles, as
// the compiler guards only the spelling.
inline constexpr char kTab[] = "Tab";
inline constexpr char kTabs[] = "Tabs";
inline constexpr char kDefault[] = "Default";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kLocked[] = "Locked";
inline constexpr char kInterval[] = "Interval";
inline constexpr char kSorted[] = "Sorted";
inline constexpr char kRightToLeft[] = "RightToLeft";
inline constexpr char kMaskColor[] = "MaskColor";
inline constexpr char kMax[] = "Max";
inline constexpr char kMin[] = "Min";
inline constexpr char kCheckboxes[] = "Checkboxes";
inline constexpr char kChecked[] = "Checked";
// The small first letter follows the model's listing; a lookup that ignores case finds HWND just
// as well.
inline constexpr char kHWnd[] = "hWnd";
inline constexpr char kMousePointer[] = "MousePointer";
inline constexpr char kPasswordChar[] = "PasswordChar";
inline constexpr char kStyle[] = "Style";
inline constexpr char kActive[] = "Active";
inline constexpr char kViewID[] = "ViewID";
inline constexpr char kProgramName[] = "ProgramName";
inline constexpr char kOrder[] = "Order";
inline constexpr char kBrowseFilter[] = "BrowseFilter";
inline constexpr char kBrowseAscending[] = "BrowseAscending";
// This and the next three are the names of the matching events with Fire in front:
// FireOnKeyChanged against OnKeyChanged. The former belong in property calls, the latter in event
// calls.
inline constexpr char kFireOnKeyChanged[] = "FireOnKeyChanged";
inline constexpr char kFireOnKeyChanging[] = "FireOnKeyChanging";
inline constexpr char kFireOnRecordChanged[] = "FireOnRecordChanged";
inline constexpr char kFireOnRecordChanging[] = "FireOnRecordChanging";
// Rows, Row and TopRow are three distinct properties, easily swapped without a compile error.
inline constexpr char kRows[] = "Rows";
inline constexpr char kRow[] = "Row";
inline constexpr char kCol[] = "Col";
inline constexpr char kTopRow[] = "TopRow";
inline constexpr char kRedraw[] = "Redraw";
inline constexpr char kAllowAdd[] = "AllowAdd";
inline constexpr char kReadOnly[] = "ReadOnly";
inline constexpr char kSystemAccess[] = "SystemAccess";
// Switches the screens set by number and the model only stores: the data
// source's 246 (put False before activation) and the view list's 73 (put
// True at start-up).
inline constexpr char kSwitch246[] = "Switch246";
// The digits are part of the text that is looked up, not an index or a value.
inline constexpr char kSwitch73[] = "Switch73";
}  // namespace props

// Events.
namespace events {
// Event constants have the same kind of type as the property ones, so the compiler accepts one in
// place of the other; only the namespace at the point of use tells them apart.
inline constexpr char kClick[] = "Click";
inline constexpr char kDblClick[] = "DblClick";
inline constexpr char kChange[] = "Change";
inline constexpr char kGotFocus[] = "GotFocus";
inline constexpr char kLostFocus[] = "LostFocus";
inline constexpr char kKeyDown[] = "KeyDown";
inline constexpr char kLoad[] = "Load";
inline constexpr char kUnload[] = "Unload";
inline constexpr char kQueryUnload[] = "QueryUnload";
// Activate, OnActivate and the property Active are three different texts, and none stands in for
// another.
inline constexpr char kActivate[] = "Activate";
inline constexpr char kResize[] = "Resize";
inline constexpr char kTimer[] = "Timer";
inline constexpr char kInitialize[] = "Initialize";
inline constexpr char kTerminate[] = "Terminate";
inline constexpr char kError[] = "Error";
inline constexpr char kButtonClick[] = "ButtonClick";
inline constexpr char kZoom[] = "Zoom";
inline constexpr char kRowChanged[] = "RowChanged";
inline constexpr char kNodeCheck[] = "NodeCheck";
inline constexpr char kMouseDown[] = "MouseDown";
inline constexpr char kMouseUp[] = "MouseUp";
inline constexpr char kMouseMove[] = "MouseMove";
inline constexpr char kCellText[] = "CellText";
inline constexpr char kCellFormat[] = "CellFormat";
inline constexpr char kCellClick[] = "CellClick";
inline constexpr char kCanEdit[] = "CanEdit";
inline constexpr char kValueChanging[] = "ValueChanging";
inline constexpr char kKeyPress[] = "KeyPress";
inline constexpr char kBeforeFinder[] = "BeforeFinder";
inline constexpr char kCellEdited[] = "CellEdited";
// CellButtonClick, CellClick, ButtonClick and Click differ as whole names, so a handler under one
// name is not a handler under the others.
inline constexpr char kCellButtonClick[] = "CellButtonClick";
inline constexpr char kCellControl[] = "CellControl";
inline constexpr char kOnActivate[] = "OnActivate";
inline constexpr char kOnKeyChanged[] = "OnKeyChanged";
inline constexpr char kOnKeyChanging[] = "OnKeyChanging";
inline constexpr char kOnRecordChanged[] = "OnRecordChanged";
inline constexpr char kOnRecordChanging[] = "OnRecordChanging";
}  // namespace events

}  // namespace host::ui
