/*
 * Runs the box in which a user picks a working profile and ticks the screen controls that profile
 * shows. The constructor builds the form and attaches its handlers; InitCustomizeBox then loads
 * the texts and fills the profile lists and the control tree, and if it fails it unloads the form,
 * after which Show does nothing. A tick changes the live control at once, but reaches the
 * preference store through SaveProfile. The working profile is held in working_ and description_
 * and kept out of the list of other profiles. Unloading the form leads to Release, which drops the
 * controls and the session.
 */
#include "customize_box.h"

#include <algorithm>
#include <utility>

#include "host/core/text.h"
#include "host/ui/data_source.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::ControlKind;

namespace {

// Texts of the template library.
constexpr std::int32_t kWarningTitle = 101, kErrorTitle = 102, kPromptOpen = 2201,
                       kPromptClose = 2202, kSaveCaption = 2203, kCancelButtonCaption = 2204,
                       kOKCaption = 2205, kFormCaption = 2206, kDescriptionLabel = 2207,
                       kOtherProfilesLabel = 2208, kShowLabel = 2209, kWorkingLabel = 2210,
                       kNoWorkingProfile = 2211, kErrorText = 2212;
// The form's size list and control property list.
constexpr std::int32_t kSizeList = 2201, kPropertyList = 2202;
// Help context for the message shown when no resources were given; the other messages use
// kHelpContext.
constexpr std::int32_t kNoResourcesHelp = 10000;
constexpr char kProfileScreen[] = "AS8001";

// Profile IDs and control names are compared without regard to case, so "clerk" and "CLERK" are
// one profile.
bool SameText(std::string_view a, std::string_view b) { return ui::Upper(a) == ui::Upper(b); }

// One row of the form's layout. The name is also the key that the handlers and the text loading
// pass to Item, so renaming a control here means changing those literals too.
struct Placed {
  const char* name;
  ControlKind kind;
  double left, top, width, height;
};
// The form's controls and where they stand (twips); the ones made by class
// (tree and list) come first.
constexpr Placed kTreeRow{"tvwShow", ControlKind::kTreeView, 120, 1680, 3600, 3000};
constexpr Placed kListRow{"lvwOtherProfiles", ControlKind::kListView, 3840, 1680, 2760, 3000};
// Right edges meet at 6600: the description at 1680 + 4920, the save button at 5400 + 1200 and the
// list of other profiles at 3840 + 2760. In a form 6840 wide that leaves 240 at the right.
constexpr Placed kPlaced[] = {
    {"lblWorking", ControlKind::kLabel, 120, 165, 1500, 285},
    {"cboWorkingProfile", ControlKind::kComboBox, 1680, 120, 3300, 315},
    {"cmdNewProfile", ControlKind::kCommandButton, 5040, 120, 375, 315},
    {"lblDescription", ControlKind::kLabel, 120, 585, 1500, 285},
    {"txtWPDesc", ControlKind::kTextBox, 1680, 540, 4920, 315},
    {"lblShow", ControlKind::kLabel, 120, 1320, 3600, 285},
    {"lblOtherProfiles", ControlKind::kLabel, 3840, 1320, 2760, 285},
    {"cmdOK", ControlKind::kCommandButton, 120, 4860, 1200, 375},
    {"cmdCancel", ControlKind::kCommandButton, 1440, 4860, 1200, 375},
    {"cmdSave", ControlKind::kCommandButton, 5400, 4860, 1200, 375},
};

}  // namespace

CustomizeBox::CustomizeBox(ui::Desktop& desktop, std::string help_file)
    : desktop_(desktop), help_file_(std::move(help_file)) {
  Load();
}

CustomizeBox::~CustomizeBox() {
  // The form's handlers capture this object, so the form must not outlive it. The desktop made the
  // form and also destroys it.
  if (form_ != nullptr) desktop_.DestroyForm(*form_);
}

void CustomizeBox::Load() {
  ui::Form& f = desktop_.NewForm(kFormName);
  form_ = &f;
  auto place = [&](ui::Control& c, const Placed& p) { c.Move(p.left, p.top, p.width, p.height); };
  // Made by class so that tree_ and list_ keep the item interface; the controls added from the
  // table are reached as plain controls by name.
  tree_ = &f.Make<ui::ItemView>(kTreeRow.name, ui::kNoIndex, nullptr, kTreeRow.kind);
  list_ = &f.Make<ui::ItemView>(kListRow.name, ui::kNoIndex, nullptr, kListRow.kind);
  place(*tree_, kTreeRow);
  place(*list_, kListRow);
  for (const Placed& p : kPlaced) place(f.Add(p.kind, p.name), p);
  f.Move(0, 0, 6840, 5760);
  combo_ = &f.Item("cboWorkingProfile");

  // Caption and labels blank; nothing can be chosen before the box is
  // prepared.
  f.Set(ui::props::kCaption, std::string());
  combo_->Set(ui::props::kStyle, 2);  // a drop-down list
  combo_->Set(ui::props::kSorted, true);
  // The combo and the new-profile button stay disabled until InitCustomizeBox has got through all
  // its steps.
  combo_->Set(ui::props::kEnabled, false);
  f.Item("txtWPDesc").Set(ui::props::kLocked, true);
  f.Item("cmdNewProfile").Set(ui::props::kEnabled, false);
  f.Item("cmdOK").Set(ui::props::kDefault, true);
  f.Item("cmdOK").Set(ui::props::kEnabled, false);
  f.Item("cmdSave").Set(ui::props::kEnabled, false);
  f.Item("cmdCancel").Set(ui::props::kCancel, true);
  tree_->Set(ui::props::kCheckboxes, true);
  list_->Set(ui::props::kCheckboxes, true);
  list_->Set(ui::props::kSorted, true);

  // Every handler traps its own failure: it goes to the standard handler
  // and the box goes on.
  auto guarded = [this](std::function<void()> step) {
    // The step is moved into the returned handler, which lives on with the form after Load has
    // returned.
    return [this, step = std::move(step)](ui::Event&) {
      try {
        step();
      } catch (...) {
        // Until InitCustomizeBox has set the screen there is no error object to report to, so the
        // failure ends here.
        if (screen_.screen == nullptr) return;
        screen_.screen->errors().Catch(std::current_exception());
        // The session is null once Release has run, so its error list is passed only while it is
        // there.
        StdACCPACErrorHandler(*screen_.screen, session_ ? &session_->Errors() : nullptr,
                              resources_.get(), true, true);
      }
    };
  };
  f.On(ui::events::kActivate, guarded([this] {
         if (form_->shown() && combo_->CanTakeFocus()) form_->SetFocus(*combo_);
       }));
  // Hung on the unload event so that OK, Cancel and a failed InitCustomizeBox all reach the same
  // cleanup through Unload.
  f.On(ui::events::kUnload, [this](ui::Event&) { Release(); });
  combo_->On(ui::events::kClick, guarded([this] { WorkingProfileClick(); }));
  // The node's key arrives with the event, which a guarded step does not see. It is copied out
  // first and the guarded step is made for each event; guarded is captured by copy because it is a
  // local of Load.
  tree_->On(ui::events::kNodeCheck, [this, guarded](ui::Event& e) {
    const std::string key = e.args.empty() ? std::string() : e.args[0].Text();
    guarded([this, key] { NodeCheck(key); })(e);
  });
  f.Item("cmdSave").On(ui::events::kClick, guarded([this] {
                         SaveProfile();
                         if (combo_->CanTakeFocus()) form_->SetFocus(*combo_);
                       }));
  // A store failure is reported inside SaveProfile, which then returns, so the box still closes.
  // An exception goes to the guard instead, skips the unload and leaves the box open.
  f.Item("cmdOK").On(ui::events::kClick, guarded([this] {
                       if (!working_.empty()) {
                         SaveProfile();
                       } else {
                         ErrorText(Text(kNoWorkingProfile),
                                   ui::kBoxExclamation | ui::kBoxHelpButton, Text(kWarningTitle));
                       }
                       Unload();
                     }));
  // Closes without SaveProfile, so ticks changed since the last save do not reach the store.
  f.Item("cmdCancel").On(ui::events::kClick, guarded([this] { Unload(); }));
  f.Item("cmdNewProfile").On(ui::events::kClick, guarded([this] { NewProfile(); }));
  // Loaded last, when the controls, their starting states and the handlers are in place.
  f.Load();
}

void CustomizeBox::Release() {
  // The lists go hidden and empty; the references go.
  if (form_ != nullptr && form_->loaded()) {
    for (ui::Control* c : {combo_, static_cast<ui::Control*>(tree_), static_cast<ui::Control*>(list_)})
      c->Set(ui::props::kVisible, false);
    combo_->items().clear();
    tree_->Clear();
    list_->Clear();
  }
  // The other methods test these two for null and return early, so a call after the unload does
  // not reach a screen or session that may be gone. working_ and description_ keep their values.
  controls_ = nullptr;
  session_ = nullptr;
}

std::string CustomizeBox::Text(std::int32_t number) const {
  // Resource strings come in Windows code page 1252 and the UI is given UTF-8. Without resources
  // every text is empty.
  return resources_ ? host::core::Cp1252ToUtf8(resources_->GetResString(number)) : std::string();
}

void CustomizeBox::LoadCustomizeTexts() {
  // Set before the captions, so that ErrorText already has its heading if a later step of the
  // preparation fails.
  prompt_ = Text(kPromptOpen) + Text(kFormCaption) + Text(kPromptClose);
  form_->Set(ui::props::kCaption, Text(kFormCaption));
  const std::pair<const char*, std::int32_t> captions[] = {
      {"lblDescription", kDescriptionLabel}, {"lblOtherProfiles", kOtherProfilesLabel},
      {"lblShow", kShowLabel},               {"lblWorking", kWorkingLabel},
      {"cmdOK", kOKCaption},                 {"cmdCancel", kCancelButtonCaption},
      {"cmdSave", kSaveCaption}};
  for (const auto& [name, number] : captions) form_->Item(name).Set(ui::props::kCaption, Text(number));
}

void CustomizeBox::SizeCustomizeBox() {
  // The inside size is passed in and overwritten by the size list. Only the difference is added to
  // the outer size, which keeps the room for title bar and borders: an inside height of 5000 that
  // becomes 5600 makes the form 600 higher. Zero, negative or unchanged values leave the form
  // alone.
  float height = static_cast<float>(form_->Get(ui::props::kScaleHeight).Number());
  float width = static_cast<float>(form_->Get(ui::props::kScaleWidth).Number());
  const float was_height = height, was_width = width;
  if (ApplySizeList(resources_.get(), kSizeList, &height, &width)) {
    // The form grows or shrinks by the difference of its inside.
    if (height > 0 && height != was_height)
      form_->Set(ui::props::kHeight, form_->Height() + (height - was_height));
    if (width > 0 && width != was_width) form_->Set(ui::props::kWidth, form_->Width() + (width - was_width));
  }
  ApplyPropertyList(resources_.get(), *form_, kPropertyList);
  ApplyFontList(resources_.get(), *form_, true);
}

void CustomizeBox::ErrorText(const std::string& text, int style, const std::string& title) {
  ui::BoxRequest box;
  box.prompt = prompt_ + kTwoLineBreaks + text;
  box.title = title;
  box.style = ui::kBoxOk | style;
  box.help_file = help_file_;
  box.help_context = kHelpContext;
  desktop_.MsgBox(box);
}

bool CustomizeBox::InitCustomizeBox(ACCPACCustCtls* controls, host::desktop::UiSession* session,
                                    CustomizeTarget screen,
                                    std::shared_ptr<const host::services::Localizer> resources,
                                    std::string working_profile) {
  // Stored before anything else because Text reads from it, also for the message in the catch
  // below.
  resources_ = std::move(resources);
  if (!resources_) {
    ui::BoxRequest box;
    // This message uses fixed texts, since without resources there is no text to look up.
    box.prompt = std::string("[\"Customize\" Box]") + kTwoLineBreaks + kNoResourcesText;
    box.title = "Error";
    box.style = ui::kBoxOk | ui::kBoxCritical | ui::kBoxHelpButton;
    box.help_file = help_file_;
    box.help_context = kNoResourcesHelp;
    desktop_.MsgBox(box);
    working_.clear();
    description_.clear();
    Unload();
    return false;
  }
  try {
    LoadCustomizeTexts();
    SizeCustomizeBox();
    controls_ = controls;
    session_ = session;
    screen_ = std::move(screen);
    // Must be set before FillProfileLists, which looks this ID up in the store's list and replaces
    // it with the stored spelling, or clears it when it is not there.
    working_ = std::move(working_profile);
    FillProfileLists();
    // The nodes must exist before ShowProfileInTree, which only ticks and unticks the ones it
    // finds.
    FillControlTree();
    ShowProfileInTree();
    combo_->Set(ui::props::kEnabled, true);
    form_->Item("cmdNewProfile").Set(ui::props::kEnabled, true);
    return true;
  } catch (...) {
    // One message stands for a failure in any preparation step. The unload that follows drops the
    // references just set.
    ErrorText(Text(kErrorText), ui::kBoxCritical | ui::kBoxHelpButton, Text(kErrorTitle));
    Unload();
    return false;
  }
}

void CustomizeBox::Show(ui::Form* owner) {
  // After a failed preparation the form is no longer loaded, so the call has no effect.
  if (form_->loaded()) form_->Show(true, owner);
}

void CustomizeBox::Unload() {
  if (form_->loaded()) form_->Unload();
}

// The operation is a participle that completes the sentence, as in "The profiles could not be
// read." The failure is reported and not thrown, so callers go on after it.
void CustomizeBox::StoreFailed(const char* operation, host::Status status) {
  if (screen_.screen == nullptr) return;
  screen_.screen->errors().Set({ui::kErrViewBase + status, kFormName,
                                std::string("The profiles could not be ") + operation + ".",
                                help_file_, kHelpContext});
  StdACCPACErrorHandler(*screen_.screen, session_ ? &session_->Errors() : nullptr,
                        resources_.get(), true, true);
}

void CustomizeBox::FillProfileLists() {
  if (session_ == nullptr) return;
  std::vector<host::desktop::UiProfile> profiles;
  // After a failed read the method goes on with the profiles it has. With none, the working
  // profile is not found below and is cleared.
  if (const host::Status s = session_->desktop().preferences().Profiles(&profiles);
      s != host::status::kOk) {
    StoreFailed("read", s);
  }
  std::vector<std::string>& items = combo_->items();
  for (const host::desktop::UiProfile& p : profiles) {
    // The drop-down list is sorted as the list is: by text, case ignored.
    const std::string upper = ui::Upper(p.id);
    // The search stops at the first entry that sorts later: "beta" put into "Alpha", "Gamma" stops
    // at "Gamma" and lands between them. Entries that compare equal keep their order of arrival.
    items.insert(std::find_if(items.begin(), items.end(),
                              [&](const std::string& i) { return ui::Upper(i) > upper; }),
                 p.id);
    if (list_->FindItem(p.id) == nullptr) list_->AddItem(p.id, p.id).tag = p.description;
  }
  // The working profile is never among the other profiles.
  const auto& all = list_->item_list();
  const auto found = std::find_if(all.begin(), all.end(),
                                  [&](const ui::ItemView::Item& i) { return SameText(i.key, working_); });
  // A profile that is not in the store counts as no working profile, and ShowProfileInTree then
  // disables the editing controls.
  if (working_.empty() || found == all.end()) {
    working_.clear();
    description_.clear();
    combo_->Set(ui::props::kListIndex, -1);
    combo_->Set(ui::props::kText, std::string());
  } else {
    // The profile as the store lists it (its hidden controls are stored
    // under that ID).
    working_ = found->key;
    // Both values are copied before RemoveItem, because found points into the list that the
    // removal changes.
    description_ = found->tag;
    list_->RemoveItem(working_);
    // The combo keeps the working profile among its entries, unlike the list, so its position is
    // looked up and selected.
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (SameText(items[i], working_)) {
        combo_->Set(ui::props::kListIndex, static_cast<std::int32_t>(i));
        combo_->Set(ui::props::kText, items[i]);
        break;
      }
    }
  }
  form_->Item("txtWPDesc").Set(ui::props::kText, description_);
}

void CustomizeBox::FillControlTree() {
  if (controls_ == nullptr) return;
  int n = 0;
  for (ACCPACCustCtl* c : controls_->Elements()) {
    const std::string name = c->Name();
    // A control without a readable name cannot be customized: the box
    // cannot be prepared.
    if (name.empty()) ui::Raise(ui::kErrInvalidCall, kFormName, "A customizable control has no name.");
    // Reading a caption can leave an error in the screen's error object instead of throwing. It is
    // cleared here so that it is not taken for a failure of a later step.
    std::string caption = c->Caption();
    if (screen_.screen != nullptr && screen_.screen->errors().current().set()) {
      screen_.screen->errors().Clear();  // an unreadable caption shows empty
      caption.clear();
    }
    // Keys are numbered N1, N2 and so on, apart from the control names. The name goes into the
    // tag, through which ControlOfNode and SaveProfile get back to the control.
    ui::ItemView::Item& node =
        tree_->AddItem("N" + std::to_string(++n), "[" + name + "]    \"" + caption + "\"");
    node.tag = name;
  }
}

ACCPACCustCtl* CustomizeBox::ControlOfNode(const std::string& key) const {
  if (controls_ == nullptr) return nullptr;
  const ui::ItemView::Item* node = tree_->FindItem(key);
  return node != nullptr ? controls_->Find(node->tag) : nullptr;
}

void CustomizeBox::EnableProfileEditing(bool on) {
  // The combo and the new-profile button are not among these, so a profile can still be chosen or
  // made while editing is off.
  for (ui::Control* c : {static_cast<ui::Control*>(tree_), static_cast<ui::Control*>(list_),
                         &form_->Item("cmdSave"), &form_->Item("cmdOK")})
    c->Set(ui::props::kEnabled, on);
}

void CustomizeBox::ShowProfileInTree() {
  if (controls_ == nullptr || session_ == nullptr) {
    EnableProfileEditing(false);
    return;
  }
  tree_->Set(ui::props::kVisible, false);
  // All controls are first shown and enabled again, so that what the previous working profile hid
  // does not carry over into this one.
  for (ACCPACCustCtl* c : controls_->Elements()) {
    if (!(c->VisibleFlag() && c->EnabledFlag())) {
      c->SetVisibleFlag(true);
      c->SetEnabledFlag(true);
    }
  }
  std::vector<std::string> hidden;
  if (!working_.empty()) {
    const host::Status s = session_->desktop().preferences().HiddenControls(
        working_, screen_.screen_key, &hidden);
    // Not found means that nothing is stored for this profile and screen, which hides nothing and
    // is no error. After other failures the list is emptied too, so every control is shown.
    if (s != host::status::kOk && s != host::status::kNotFound) {
      StoreFailed("read", s);
      hidden.clear();
    }
  }
  // Every node ticked, then the ones the profile hides unticked (their
  // controls hidden and disabled).
  for (const ui::ItemView::Item& item : tree_->item_list()) {
    // The item list is read-only here, so the node to change is fetched by its key.
    ui::ItemView::Item& node = *tree_->FindItem(item.key);
    // With nothing hidden the test holds for every node and all are ticked. A stored "CMDPOST"
    // unticks the node of a control named "cmdPost", because case is ignored.
    node.checked = std::none_of(hidden.begin(), hidden.end(),
                                [&](const std::string& h) { return SameText(h, node.tag); });
    if (!node.checked) {
      if (ACCPACCustCtl* c = controls_->Find(node.tag); c != nullptr) {
        c->SetVisibleFlag(false);
        c->SetEnabledFlag(false);
      }
    }
  }
  EnableProfileEditing(!working_.empty());
  tree_->Set(ui::props::kVisible, true);
}

void CustomizeBox::NodeCheck(const std::string& key) {
  const ui::ItemView::Item* node = tree_->FindItem(key);
  ACCPACCustCtl* c = ControlOfNode(key);
  if (node == nullptr || c == nullptr) return;
  // A tick shows the control on the screen at once.
  if (node->checked) {
    // The order is mirrored in the two branches: enabled before shown, hidden before disabled. A
    // control being switched is thus not seen disabled in between.
    c->SetEnabledFlag(true);
    c->SetVisibleFlag(true);
  } else {
    c->SetVisibleFlag(false);
    c->SetEnabledFlag(false);
  }
}

void CustomizeBox::ClearListTicks() {
  list_->Set(ui::props::kVisible, false);
  for (const ui::ItemView::Item& item : list_->item_list()) list_->FindItem(item.key)->checked = false;
  list_->Set(ui::props::kVisible, true);
}

void CustomizeBox::WorkingProfileClick() {
  const std::string chosen = combo_->Get(ui::props::kText).Text();
  // Choosing the same profile again must not rebuild the tree, which would throw away ticks that
  // are not saved yet.
  if (SameText(chosen, working_)) {
    if (working_.empty()) EnableProfileEditing(false);
    return;
  }
  // The previous working profile goes back among the other profiles.
  if (!working_.empty() && list_->FindItem(working_) == nullptr)
    list_->AddItem(working_, working_).tag = description_;
  // Going from A to B, A has just returned to the list with its description. B is then looked up
  // there, gives its stored spelling and description, and is removed.
  working_ = chosen;
  description_.clear();
  const auto& all = list_->item_list();
  const auto found = std::find_if(all.begin(), all.end(),
                                  [&](const ui::ItemView::Item& i) { return SameText(i.key, working_); });
  if (found != all.end()) {
    working_ = found->key;
    description_ = found->tag;
    list_->RemoveItem(working_);
  }
  form_->Item("txtWPDesc").Set(ui::props::kText, description_);
  // Ticks on other profiles ask for them to be saved along with the working one, so they must not
  // carry over to the newly chosen profile.
  ClearListTicks();
  ShowProfileInTree();
}

void CustomizeBox::SaveProfile() {
  if (working_.empty() || session_ == nullptr) {
    EnableProfileEditing(false);
    return;
  }
  // The working profile and the ticked other profiles, in list order. A
  // profile ID never holds "," (the store refuses one), so no ID is split.
  std::vector<std::string> profiles{working_};
  for (const ui::ItemView::Item& item : list_->item_list())
    if (item.checked) profiles.push_back(item.key);
  // The controls of the unticked nodes, in tree order.
  std::vector<std::string> hidden;
  // Collected once and saved for all the chosen profiles: with A as working profile, C ticked and
  // two nodes unticked, both A and C get the same two hidden controls.
  for (const ui::ItemView::Item& node : tree_->item_list())
    if (!node.checked) hidden.push_back(node.tag);
  if (const host::Status s = session_->desktop().preferences().SaveHiddenControls(
          profiles, screen_.screen_key, hidden);
      s != host::status::kOk) {
    StoreFailed("saved", s);
  }
  // Reached after a failed save as well, so the user can try again.
  EnableProfileEditing(true);
}

void CustomizeBox::NewProfile() {
  if (session_ == nullptr) return;
  ui::Control& button = form_->Item("cmdNewProfile");
  // Disabled while the profile screen runs, so a second one cannot be started from this button.
  button.Set(ui::props::kEnabled, false);
  // Enables the button again on every way out, including the early return and an exception.
  struct Reenable {
    ui::Control& b;
    ~Reenable() { b.Set(ui::props::kEnabled, true); }
  } reenable{button};
  std::string target, handle, code_base;
  host::desktop::Launcher* launcher = session_->desktop().launcher();
  if (launcher == nullptr ||
      !session_->GetLaunchInfo(kProfileScreen, KVBuildList({"SUPPRESS_CUSTOMIZE"}, {"YES"}),
                               &target, &handle, &code_base)) {
    return;
  }
  const std::string answer = launcher->RunModal(handle, form_->window());
  // A profile screen closed without making a profile leaves the working
  // profile as it was.
  std::string id;
  // The new ID becomes the working profile before the lists are refilled, so FillProfileLists
  // selects it and takes it out of the other profiles.
  if (FindKeyValue(answer, "PROFILEID", &id) && !id.empty()) working_ = id;

  for (ui::Control* c : {combo_, static_cast<ui::Control*>(list_)}) c->Set(ui::props::kVisible, false);
  // FillProfileLists inserts into what is already there, so without this clearing the combo would
  // show each profile twice. The tree is kept, since the screen's controls have not changed.
  combo_->items().clear();
  combo_->Set(ui::props::kListIndex, -1);
  list_->Clear();
  description_.clear();
  form_->Item("txtWPDesc").Set(ui::props::kText, std::string());
  FillProfileLists();
  ClearListTicks();
  // Ticks the tree anew even when no profile was made, so the working profile's stored state is
  // shown again.
  ShowProfileInTree();
  for (ui::Control* c : {combo_, static_cast<ui::Control*>(list_)}) c->Set(ui::props::kVisible, true);
  if (combo_->CanTakeFocus()) form_->SetFocus(*combo_);
}

}  // namespace screens::framework
