// The screen shell: the part of every screen control that is the same in
// every screen. The host properties, the public members the desktop calls,
// the 12 events it listens to, and the life cycle that turns a hosted
// control into an open screen and closes it again: initialise, show (load
// the language resources, wrap the controls, open the session, the company
// link, the data sources, check the rights, apply the profile, start up),
// close, hide and terminate.
//
// A screen derives from ScreenShell, gives its row of the screen table and
// overrides the hooks it needs (the hook contract: hooks.h). The shell does
// the generic work and calls the hooks at fixed points. Everything a screen
// library keeps at module level (session manager, session, company link,
// the three resource objects, the message module, the shared start-up's
// records) is a member here: one set per screen instance.
//
// Failures: every routine traps its own errors and ends in one of three
// epilogues (standard, quiet, adaptive; Epilogue) and goes on. A failed open
// shows its box with a help context and leaves the screen closed behind the
// closed-screen frame, with OnUIAppClosed raised.
//
// Not built: the object-safety interface (IObjectSafety), there being no
// COM here; ReadOdbcServer answers False (no ODBC registry here). Design
// mode is one flag (set_user_mode).
//
// A shell runs on its desktop's UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/desktop_host.h"
#include "host/desktop/session_manager.h"
#include "host/services/language_libraries.h"
#include "host/ui/form.h"
#include "host/ui/layout.h"
#include "hooks.h"
#include "screen_messages.h"
#include "screen_table.h"
#include "startup.h"
#include "screen_services.h"
#include "system_manager.h"
#include "view_access.h"
#include "wrappers.h"

namespace screens::framework {

// The shell's texts, with their fallbacks (loaded from the template
// library, LoadShellCaptions).
struct ShellTexts {
  std::string ErrorTitle = "Error";
  std::string WarningTitle = "Warning";
  std::string BracketTitle;
  std::string ReopenHint =
      "Before reopening the UI, you need to close its host window (or remove the UI from its "
      "host window).";
  std::string InitFailedText = "Failed to initialize the UI.";
  std::string InitFailedMessage;
  std::string SecurityRefusedMessage;
  std::string DataSourcesFailedMessage;
  std::string SecurityErrorMessage;
  std::string DBLinkFailedMessage;
  std::string LayoutFailedMessage;
  std::string ResourceWarningMessage;
  std::string SessionFailedText;
  std::string HelpMissingText;
  std::string Spare[3];
};

// The help contexts of the open sequence's boxes.
enum HelpContext : std::int32_t {
  kHelpResourceWarning = 10000,
  kHelpDBLinkFailed = 10010,
  kHelpDataSourcesFailed = 10020,
  kHelpSecurityError = 10030,
  kHelpSecurityRefused = 10040,
  kHelpLayoutFailed = 10050,
};

// The system colours (button face, button text) as colour values.
inline constexpr std::int32_t kSystemButtonFace = static_cast<std::int32_t>(0x8000000F);
inline constexpr std::int32_t kSystemButtonText = static_cast<std::int32_t>(0x80000012);

// Names the shell gives its own controls.
inline constexpr char kClosedFrame[] = "ACCPACUICLOSED_frame";
inline constexpr char kClosedLabel[] = "ACCPACUICLOSED_lblMsg";
inline constexpr char kCloseButton[] = "APP_Close_Button";
inline constexpr char kSaveButton[] = "APP_Save_Button";
// The context-menu key: its key-up (here its key-down) opens the popup menu.
inline constexpr int kContextMenuKey = 93;
inline constexpr char kCompanyLinkKey[] = "mDBLinkCmpRW";
// The shell's menu items every screen carries, File, Help and the popup.
extern const std::vector<const char*> kShellMenuItems;

using ACCPACDBLinks = ACCPACCollection<host::desktop::DbLink>;

// An entry of the layout table: a control, its anchor flags (1 keep width,
// 2 right edge follows, 4 keep height, 8 bottom edge follows) and its
// recorded margins.
using LayoutTableEntry = host::ui::LayoutEntry;

// What the host keeps of a screen control between sessions (its property
// store): colours and styles by name, the font's members under "Font." +
// member ("Font.Name", "Font.Size", ...), the host properties, and the
// pictures by name ("Picture", "MaskPicture").
struct HostPropertyStore {
  std::map<std::string, host::ui::Value> values;
  std::map<std::string, std::shared_ptr<const host::services::Picture>> pictures;
  bool empty() const { return values.empty() && pictures.empty(); }
};

class ScreenShell : public host::desktop::HostedScreen, public ErrorSite, protected ScreenHooks {
 public:
  // The screen's row (FindScreen), its desktop and the language libraries
  // (the folder the screen library finds its libraries in). Initialise runs
  // here; the screen's own controls are added by the derived screen's
  // constructor, which then calls Initialize().
  ScreenShell(const ScreenRow& row, host::ui::Desktop& desktop,
              const host::services::LanguageLibraries& libraries);
  ~ScreenShell() override;
  ScreenShell(const ScreenShell&) = delete;
  ScreenShell& operator=(const ScreenShell&) = delete;

  const ScreenRow& row() const { return row_; }
  host::ui::Form& control() const { return control_; }
  // The screen's data source control `name`.
  host::ui::DataSource& ds(const char* name) const;

  // ---- Host properties
  void SetSessionID(std::int32_t id) override { SessionID = id; }
  void SetObjectHandle(std::string handle) override { ObjectHandle = std::move(handle); }
  void SetObjectKey(std::string key) override { ObjectKey = std::move(key); }
  void SetServerName(std::string name) override { ServerName = std::move(name); }
  std::string ReturnValue() const override { return return_value_; }
  bool UIAppIsOpen() const override { return ui_app_is_open_; }
  std::string UIName() const override { return ui_name_; }
  const std::string& CompanyID() const { return company_id_; }
  host::desktop::UiSession* UISession() const { return session_.get(); }
  ACCPACDBLinks& UIDBLinks() { return *db_links_; }
  ACCPACDSControls& UIDSControls() { return *ds_controls_; }
  ACCPACControls& UIAppControls() { return *app_controls_; }
  // Shows or hides a control of the screen as the screen's own choice (the
  // UI party's flag of its wrapper), which the template's showing of the
  // screen's controls does not undo; a control without a wrapper gets
  // Visible directly; no such control: nothing.
  void SetShown(std::string_view name, bool shown);
  // Enables or disables a control the same way (the UI party's enabled
  // flag of its wrapper, else Enabled directly).
  void SetEnabledFlag(std::string_view name, bool enabled);
  ACCPACCustCtls& CustomizableControls() { return *cust_controls_; }
  float MinimumWidth() const { return design_width_; }
  float MinimumHeight() const { return design_height_; }
  bool Resizable() const { return row_.resizable; }
  const std::shared_ptr<const host::services::Picture>& UIIcon() const { return ui_icon_; }

  // Appearance. A let passes the value on to the contained controls (the
  // colour of a control inside a tab control is the system's, inside a
  // frame or picture box its container's); a failing control is skipped.
  std::int32_t BackColor() const;
  void SetBackColor(std::int32_t colour);
  std::int32_t ForeColor() const;
  void SetForeColor(std::int32_t colour);
  std::int16_t BackStyle() const;
  void SetBackStyle(std::int16_t style);
  std::int16_t BorderStyle() const;
  void SetBorderStyle(std::int16_t style);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool RightToLeft() const;
  void SetRightToLeft(bool right_to_left);
  // Set copies the font into the control's and gives it to every contained
  // control that has a font (a view list also as its heading font).
  const host::ui::Font& Font() const { return *control_.font(); }
  void SetFont(const host::ui::Font& font);
  // The control's own pictures (none by default). A failing set is
  // reported as "Picture = (StdPicture Object)" (or "MaskPicture = ...")
  // and the set goes on.
  std::int32_t MaskColor() const;
  void SetMaskColor(std::int32_t colour);
  const std::shared_ptr<const host::services::Picture>& Picture() const { return picture_; }
  void SetPicture(std::shared_ptr<const host::services::Picture> picture);
  const std::shared_ptr<const host::services::Picture>& MaskPicture() const {
    return mask_picture_;
  }
  void SetMaskPicture(std::shared_ptr<const host::services::Picture> picture);
  // Whether a let marked an appearance property changed (for the host's
  // property store).
  bool property_changed() const { return property_changed_; }
  // Read properties: each from the host's store (absent: its design-time
  // default); a failing one goes to the quiet epilogue, the next follows.
  void ReadProperties(const HostPropertyStore& store);
  // Write properties: the appearance properties that differ from their
  // design-time defaults (the host properties are not written).
  HostPropertyStore WriteProperties() const;

  std::int32_t SessionID = 0;
  std::string ObjectHandle;
  std::string ObjectKey;
  std::string ServerName;

  // ---- Public methods and entry points
  bool QueryCloseUIApp() override;
  void CloseUIApp() override;
  void Show() override;
  void Hide() override;
  void Terminate() override;
  void SetListener(host::desktop::ScreenListener* listener) override { listener_ = listener; }
  host::ui::Form* form() override { return &control_; }
  // The Close button's path (also File > Close).
  void CloseButton();
  // The start-up every screen's StartUIApp begins with: in run mode the
  // shared start-up (InitTarnwellBlocks); false when the screen is not to go
  // on (not in run mode, or the start-up failed: the screen is then closed).
  bool SharedStart();
  // In run mode with the screen open (and a popup menu in the screen's
  // table): the popup menu, File and Help; the item chosen, or null.
  host::ui::Control* ShowMenus();
  // Focus entering and leaving the control: handed to the tab manager.
  void EnterFocus();
  void ExitFocus();
  // The deferred-open routine (no shell step calls it): a pass of the
  // message loop, then in run mode with the screen open DeferredOpenHook.
  void DeferredOpen();
  host::ui::TabManager* tab_manager() const { return tab_manager_.get(); }

  void FireAfterCtlClick(const std::string& form, const std::string& control);
  void FireBeforeCtlClick(const std::string& form, const std::string& control,
                          std::int32_t* status);
  void FireCloseSplashScreen();
  void FireOnLaunchObject(const std::string& target_class, const std::string& code_base,
                          const std::string& object_handle);
  void FireOnLaunchURL(const std::string& url);
  void FireOnPopupClosed(const std::string& name);
  // The popup's data sources and controls travel as their names; the
  // caption and picture name come back as the listener left them.
  void FireOnPopupOpened(const std::string& name, std::string* data_sources,
                         std::string* controls, std::string* caption, std::string* icon);

  // ---- Menus, commands and window size (menus.cc). Each does nothing
  // outside run mode or with the screen closed; a failure goes to the
  // standard epilogue and the screen stays open.
  // File > Print: MayCloseCheck, BeforeCtlClick (status 1 stops), RunDoPrint,
  // AfterCtlClick.
  void PrintCommand();
  // File > Print Setup (nothing in a remote session): the printer dialog;
  // a confirmed choice is kept as the user's preference under the program
  // ID and "PRINTSETUP " + GetPrintSetupId (PrintSetupChoice reads it).
  void PrintSetupCommand();
  // File > Customize (the administrator only): the Customize box over the
  // customizable controls; the working profile it closes on is applied.
  void ShowCustomizeBox();
  std::string PrintSetupChoice() const;
  // Help > Contents: the help book's contents page, else (no book, or no
  // page) the box HelpMissingText titled UIName. F1 (ContextHelp): the page
  // of the help context of the control with the focus, else the screen's
  // own page (its program ID's), else the same box. Help > Using Help: the
  // desktop's help address (OnLaunchURL) when the screen has a help file,
  // else the same box. Help > About: the about box over the three resource
  // objects.
  void HelpContents();
  void ContextHelp(std::int32_t help_context);
  void UsingHelp();
  void About();
  // The Save button: a pass of the message loop, then RunDoSave.
  void SaveButton();
  void RunDoPrint();
  // The report of one screen, for DoPrint hooks that print one report: the
  // report GetReportName names under GetPrintSetupId and the program ID,
  // the destination dialog when the report asks for one, the screen's
  // SetScreenReportParams, then the print (and the viewer for a preview).
  // The hourglass shows meanwhile; errors go to the standard epilogue, and
  // a report that cannot be opened or printed shows the session's errors.
  void PrintScreenReport();
  // The host resized the control: below the design size it is forced back
  // (OnUIForceSize), else the anchored controls follow.
  void Resize();
  void SetMenuHelpIds();
  // Every control of the screen but its menus and its Close and Save buttons
  // gets `help_context` (a screen whose topic follows its mode sets it again).
  void SetControlHelpIds(std::int32_t help_context);

  // ---- What screens and sub-forms call
  void RaiseUIAppClosed();
  bool HasSecurity(std::string_view resource);
  bool MayCloseCheck();
  bool RunDoSave();
  // The three epilogues of a failing routine.
  enum class Epilogue { kStandard, kQuiet, kAdaptive, kStandardNoShow };
  void ShellOnError(Epilogue form);
  bool ReadOdbcServer(std::string* server) { (void)server; return false; }
  void set_user_mode(bool run_mode) { user_mode_ = run_mode; }
  bool user_mode() const { return user_mode_; }

  // ---- State a screen and its tests read
  bool open_settled() const { return open_settled_; }
  bool customize_allowed() const { return customize_allowed_; }
  bool layout_ready() const { return layout_ready_; }
  const std::string& loaded_language() const { return loaded_language_; }
  const std::string& resource_lib_name() const { return resource_lib_name_; }
  const std::string& help_file() const { return help_file_; }
  const ShellTexts& texts() const { return texts_; }
  MessageModule& messages() { return messages_; }
  SharedModule& main() { return main_; }
  std::vector<LayoutTableEntry>& layout_table() { return layout_; }
  std::shared_ptr<const host::services::Localizer> screen_resources() const { return screen_res_; }
  std::shared_ptr<const host::services::Localizer> message_resources() const { return message_res_; }
  std::shared_ptr<const host::services::Localizer> template_resources() const { return template_res_; }
  host::desktop::DbLink* company_link() const { return db_link_.get(); }
  // What the shared routines reach through (locks, small forms, the view
  // access wrapper); its members are null while the session is closed.
  ScreenServices services();

  // ErrorSite.
  host::ui::ErrorState& errors() override { return control_.errors(); }
  host::ui::Desktop& desktop() override { return desktop_; }
  void FireCloseSplash() override { FireCloseSplashScreen(); }

 protected:
  // Runs initialise (the derived screen calls it once its controls exist).
  void Initialize();
  void set_return_value(std::string value) { return_value_ = std::move(value); }
  // UIName, also the title of the screen's host window.
  void set_ui_name(std::string name) {
    ui_name_ = std::move(name);
    control_.window_title = ui_name_;
  }
  void set_customize_allowed(bool allowed) { customize_allowed_ = allowed; }
  void set_layout_ready(bool ready) { layout_ready_ = ready; }
  // A screen that drops part of its form shrinks its design size with it,
  // so that a resize does not give the form its old size back.
  void set_design_size(float width, float height) {
    design_width_ = width;
    design_height_ = height;
  }
  // For InitLayoutTable: adds the control to the layout table with its
  // anchor flags (host::ui::kLayout...); the shell records the margins
  // after the hook.
  void AnchorControl(host::ui::Control& control, std::int32_t flags) {
    layout_.push_back({&control, flags});
  }
  // The host launch: the session's launch data for the program with the
  // screen's own object key, then OnLaunchObject to the desktop. Nothing
  // without a session or launch data.
  void HostLaunch(const std::string& program_id);
  // The File menu's Print, Print Setup, Import and Export items and their
  // popup twins: captions from the template (1004, 1005, 1007, 1008 and
  // 1016, 1017, 1019, 1020), or blanked.
  void LocalizeFileMenuItems();
  void ClearFileMenuItemCaptions();
  const ShellTexts& fallback_texts() const { return fallback_; }
  ShellTexts& mutable_texts() { return texts_; }

  // ---- Shell routines of the hooks' contract (hooks.cc)
  // For a screen's OpenDataSources that failed: its own state reset and
  // every data source closed (failures on the way ignored), so that the
  // caller can pass its failure on to the open.
  void CleanUpFailedOpen();
  void BuildControlCollections();
  void ReleaseControlCollections();
  void CloseDBLinks();
  void ClearFieldEditControls();
  void ResetControlFlags();
  void ApplyCustomProfile();
  void SetTmplControlsState(ACCPACCollection<ACCPACControl>& collection, bool on);
  void SetTmplControlState(ACCPACControl& wrapper, bool on);
  void SetDataSourcePrograms();
  void ClearLayoutTable();
  // A screen's version may release what it holds too (it runs at
  // initialise, on a failed open and when the screen closes).
  virtual void ResetCustomizeState() { customize_allowed_ = false; }
  void InitUIIcon() { ui_icon_.reset(); }
  void RefreshUserControl();
  void LayoutFailed();
  std::vector<host::ui::DataSource*> DataSources() const;

  // ---- The generic hook bodies (hooks.cc); a screen overrides them.
  void InitUIDefaults() override;
  void ClearScreenCaptions() override;
  void CloseDataSources() override;
  void InitLayoutTable() override;
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  bool SaveChangesPrompt() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void ReleaseUIGlobals() override;

 private:
  // Gives every contained control an appearance property; a failing one is
  // skipped. Marks the property changed.
  void PassOn(const std::function<void(host::ui::Control&)>& set);
  // Runs a step; a failure goes to the epilogue and the next step follows.
  void Step(Epilogue form, const std::function<void()>& step);
  void Raise(int event, std::vector<host::ui::Value> args = {});
  void CreateClosedFrame();
  void ReadUserMode() {}
  // Menus and commands (menus.cc).
  void WireShellCommands();
  bool RunningOpen() const;
  void Guarded(const std::function<void()>& command);
  // Show: the InitLayoutTable hook, then the margins recorded for the
  // current scale size; a failure warns (LayoutFailed).
  void BuildLayoutTable();
  void SaveLayoutMargins(double width, double height);
  bool resizing_ = false;
  // Part of the open sequence.
  void OpenUI();
  bool OpenUIApp();
  void OpenCompanyDBLink();
  void ShowUIAppControls(bool open);
  void ShowUIFailed();
  void ShowResourceDllMissing();
  void FailureDisplay(const std::string& box, const std::string& title, const std::string& label);
  void ResetUI();
  // Session, resources and help (Part of session opening).
  std::unique_ptr<host::desktop::SessionManager> NewSessionManager() const;
  void OpenSession();
  void CloseSession();
  bool LoadLanguageResources();
  void LoadResourceObjects(const std::string& language);
  void ReleaseResources();
  void LoadShellCaptions();
  void SetHelpFile();
  // Shows a page of the help file through the common dialog's ShowHelp;
  // the box HelpMissingText when none can be shown.
  void ShowHelpPage(std::int32_t command, std::int32_t help_context);
  void ApplyLocalizedLayout();
  void ApplyLocalizedFont();
  void RestoreUISize();
  void SaveUISize();
  std::string RegistryLanguage() const;
  void ErrorBox(const std::string& text, std::int32_t help_context, const std::string& title,
                int icon);

  const ScreenRow& row_;
  host::ui::Desktop& desktop_;
  const host::services::LanguageLibraries& libraries_;
  host::ui::Form& control_;
  host::desktop::ScreenListener* listener_ = nullptr;

  // Instance state.
  std::string return_value_;
  std::string company_id_;
  bool ui_app_is_open_ = false;
  bool user_mode_ = true;
  bool open_settled_ = false;
  bool customize_allowed_ = false;
  bool layout_ready_ = false;
  float design_width_ = 0, design_height_ = 0;
  std::string loaded_language_;
  std::string resource_lib_name_;
  std::string profile_name_;
  std::string ui_name_;
  std::shared_ptr<const host::services::Picture> ui_icon_;
  std::shared_ptr<const host::services::Picture> picture_, mask_picture_;
  ShellTexts fallback_;
  ShellTexts texts_;
  std::string help_file_;
  std::unique_ptr<ACCPACDBLinks> db_links_;
  std::unique_ptr<ACCPACDSControls> ds_controls_;
  std::unique_ptr<ACCPACControls> app_controls_;
  std::unique_ptr<ACCPACControls> closed_controls_;
  std::unique_ptr<ACCPACCustCtls> cust_controls_;
  std::vector<LayoutTableEntry> layout_;
  std::unique_ptr<host::ui::TabManager> tab_manager_;
  std::vector<host::ui::Control*> tab_controls_;
  bool terminated_ = false;
  bool property_changed_ = false;

  // Module state of the screen library, per instance.
  std::unique_ptr<host::desktop::SessionManager> manager_;
  std::unique_ptr<host::desktop::UiSession> session_;
  std::shared_ptr<host::desktop::DbLink> db_link_;
  std::shared_ptr<const host::services::Localizer> screen_res_, message_res_, template_res_;
  MessageModule messages_;
  ViewTable views_;  // the views opened through ViewAccess; closed with the session
  SharedModule main_;
};

// The text `number` of the screen's own language library; `fallback` when
// the screen has no library or the library no such text.
inline std::string ScreenLibraryText(const ScreenShell& screen, std::int32_t number,
                                     const char* fallback) {
  const auto library = screen.screen_resources();
  std::string text = library != nullptr ? library->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace screens::framework
