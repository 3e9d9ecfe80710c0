// The hooks: the contract between the screen shell and a screen's own code.
//
// The shell (shell.h) runs the same life cycle in every screen and calls
// these at fixed points. ScreenShell overrides each with the body every
// screen has unless it says otherwise (the generic forms, in hooks.cc); a
// screen overrides what it does differently.
//
// | Hook                | Run by                                 | Expected                              |
// |---------------------|----------------------------------------|---------------------------------------|
// | InitHook            | end of initialise                      | anything at creation                  |
// | InitUIDefaults      | initialise                             | fallback title and texts, blank shell |
// |                     |                                        | captions, then ClearScreenCaptions    |
// | ClearScreenCaptions | end of InitUIDefaults                  | blank optional File items, own buttons|
// | LinkFieldControls   | initialise                             | tie dependent field edit controls     |
// | CloseDataSources    | initialise, close, failed open, end    | every data source inactive            |
// | ResetScreenState    | initialise, before fields are cleared, | the screen's own state reset          |
// |                     | a failed open after the data sources   |                                       |
// | AfterClearFields    | end of ClearFieldEditControls          |                                       |
// | InitLayoutTable     | show, while the layout is not ready    | the anchored controls; LayoutReady    |
// | AfterSessionOpen    | open, after CompanyID was read         |                                       |
// | OpenDataSources     | open stage 2                           | every data source active; a failure   |
// |                     |                                        | (thrown) fails the open               |
// | CheckBeforeDataSources | open, after the company link        | False fails the open; the screen has  |
// |                     |                                        | shown its own box (no data-source box)|
// | CheckUISecurity     | open stage 3                           | True to go on; CustomizeAllowed       |
// | InitControlStates   | end of ResetControlFlags               | starting UI flags of own controls     |
// | AfterUIAppOpen      | open, after the controls were shown    |                                       |
// | StartUIApp          | show, after the open (either way)      | shared start-up, then ScreenStartUp,  |
// |                     |                                        | else close by the Close button's path |
// |                     | older shell: open, right after the     |                                       |
// |                     | stages, before the controls are shown  |                                       |
// | AfterOlderShellOpen | older shell: show, in place of         | what the screen does once shown       |
// |                     | StartUIApp (errors ignored)            |                                       |
// | ScreenStartUp       | StartUIApp when the start-up succeeded | the screen's own start-up (ObjectKey) |
// | LocalizeUIControls  | end of LoadShellCaptions               | the screen's own captions             |
// | SavePending         | MayCloseCheck                          | True while work is not saved          |
// | ScreenMayClose      | older shell: MayCloseCheck in place of | True when the screen may close        |
// |                     | the row's form (no SavePending)        |                                       |
// | SaveChangesPrompt   | MayCloseCheck of ask-to-save screens   | True keeps the screen open; by default|
// |                     |                                        | asks SaveQuestion (Yes, No, Cancel)   |
// | qmDoSave, DoPrint   | the Save button, File > Print          | the screen's save or print            |
// | mnuFile_Import,     | File > Import, File > Export           | the screen's import or export         |
// | mnuFile_Export      |                                        |                                       |
// | GetReportName,      | printing                               | the report and print setup names      |
// | GetPrintSetupId     |                                        |                                       |
// | SetScreenReportParams| PrintScreenReport, before printing    | the screen's own report parameters    |
// | ReleaseUIGlobals    | terminate                              | the shared unload; own references     |
// | DeferredOpenHook    | the deferred-open routine              | work once the screen is painted       |
// | AfterResize         | Resize, after the anchored controls    | controls placed by the screen's rules |
//
// Hooks that may fail throw host::ui::UiException: OpenDataSources and
// CheckUISecurity fail the open stage they run in; the shell sends any other
// hook's failure to its error epilogue and goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screens::framework {

class ReportPrinter;

class ScreenHooks {
 public:
  virtual ~ScreenHooks() = default;

 protected:
  virtual void InitHook() {}
  virtual void InitUIDefaults() {}
  virtual void ClearScreenCaptions() {}
  virtual void LinkFieldControls() {}
  virtual void CloseDataSources() {}
  virtual void ResetScreenState() {}
  virtual void AfterClearFields() {}
  virtual void InitLayoutTable() {}
  virtual void AfterSessionOpen() {}
  virtual void OpenDataSources() {}
  virtual bool CheckBeforeDataSources() { return true; }
  virtual bool CheckUISecurity() { return true; }
  virtual void InitControlStates() {}
  virtual void AfterUIAppOpen() {}
  virtual void StartUIApp() {}
  virtual void AfterOlderShellOpen() {}
  virtual bool ScreenMayClose() { return true; }
  virtual void ScreenStartUp() {}
  virtual void LocalizeUIControls() {}
  virtual bool SavePending() { return false; }
  virtual bool SaveChangesPrompt() { return false; }
  virtual void qmDoSave() {}
  virtual void DoPrint() {}
  // File > Import and File > Export: the screen's own (by convention
  // MayCloseCheck, then BeforeCtlClick and AfterCtlClick around the work).
  virtual void mnuFile_Import() {}
  virtual void mnuFile_Export() {}
  virtual std::string GetReportName() { return {}; }
  virtual std::string GetPrintSetupId() { return "<MENU ID>"; }
  virtual void SetScreenReportParams(ReportPrinter&) {}
  virtual void ReleaseUIGlobals() {}
  virtual void DeferredOpenHook() {}
  virtual void AfterResize() {}
  // The names of the screen's own command buttons whose captions
  // InitUIDefaults blanks (besides the shell's Close button).
  virtual std::vector<std::string> OwnButtons() const { return {}; }
  // The message library's number of the screen's save question (an
  // ask-to-save screen's SaveChangesPrompt asks it), e.g. 25606.
  virtual std::int32_t SaveQuestion() const { return 0; }
};

}  // namespace screens::framework
