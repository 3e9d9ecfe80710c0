// The published wrappers and their collections over controls of a form.
#include <gtest/gtest.h>

#include "host/ui/field_edit.h"
#include "host/ui/script.h"
#include "screens/framework/wrappers.h"

namespace screens::framework {
namespace {

namespace ui = host::ui;

// The members are built in the order of declaration, each from the one before: the form needs the
// desktop and the errors belong to the form. Wrappers report failures into that error state, so
// the tests read errors_ after a call that does not throw.
class Wrappers : public ::testing::Test {
 protected:
  ui::Desktop desktop_;
  ui::Form& form_ = desktop_.NewForm("frmScreen", ui::ControlKind::kUserControl);
  ui::ErrorState& errors_ = form_.errors();
};

TEST_F(Wrappers, FourFlagsAreAndedOnTheControl) {
  ui::Control& button = form_.Add(ui::ControlKind::kCommandButton, "cmdGo");
  ACCPACControls controls(errors_);
  ACCPACControl* w = controls.Add(&button);
  ASSERT_NE(w, nullptr);
  ACCPACCustCtls custom(errors_);
  // The customizing wrapper is made from the first wrapper and not from the button, so both work
  // on one set of flags for the same control.
  ACCPACCustCtl* c = custom.Add(w);
  ASSERT_NE(c, nullptr);

  // Each row: a flag change and the control's Enabled and Visible after it.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool enabled, visible;
  };
  // The rows build on one another and cannot be reordered. After "customize hides" a visible flag
  // of another party changes nothing, since the flags are ANDed. When customize turns its flag on
  // again the template's is off, so the button shows only after the row that follows.
  const Step steps[] = {
      {"UI enabled off", [&] { w->SetUIEnabledFlag(false); }, false, true},
      {"macro enabled on keeps it off", [&] { w->SetMacroEnabledFlag(true); }, false, true},
      {"UI enabled on enables", [&] { w->SetUIEnabledFlag(true); }, true, true},
      {"customize hides", [&] { c->SetVisibleFlag(false); }, true, false},
      {"UI visible on keeps it hidden", [&] { w->SetUIVisibleFlag(true); }, true, false},
      {"template visible off", [&] { w->SetVisibleFlag(Party::kTmpl, false); }, true, false},
      {"customize shows, template still off", [&] { c->SetVisibleFlag(true); }, true, false},
      {"template on shows", [&] { w->SetVisibleFlag(Party::kTmpl, true); }, true, true},
      {"direct Enabled is overwritten at the next change",
       [&] {
         // The direct change does not touch a flag. The next flag call works out Enabled from the
         // flags again, and as they are all on the button is enabled, whatever was set here.
         button.Set("Enabled", false);
         w->SetMacroEnabledFlag(true);
       },
       true, true},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(button.Get("Enabled").Bool(), s.enabled) << s.what;
    EXPECT_EQ(button.Get("Visible").Bool(), s.visible) << s.what;
    EXPECT_EQ(w->Enabled(), s.enabled) << s.what;
  }
  // This is the customize flag alone, not the control's visible state.
  EXPECT_TRUE(c->VisibleFlag());
  EXPECT_FALSE(errors_.current().set());
}

TEST_F(Wrappers, AWrapperWithoutControlIgnoresSetsAndAnswersFalse) {
  ACCPACControl w(errors_);
  // There is no control to keep the flag for, so the set is lost without an error and the get
  // below answers false.
  w.SetMacroVisibleFlag(true);
  EXPECT_FALSE(w.MacroVisibleFlag());
  EXPECT_EQ(w.Name(), "");
  EXPECT_FALSE(errors_.current().set());
  ACCPACDSControl ds(errors_);
  EXPECT_TRUE(ds.Invoke("Fetch").empty());
  EXPECT_FALSE(errors_.current().set());
}

TEST_F(Wrappers, CaptionOfAFieldEditControlByControlType) {
  auto& fec = form_.Make<ui::FieldEditControl>("fecCode", ui::kNoIndex, nullptr);
  ACCPACControl w(errors_);
  w.SetWrappedControl(&fec);
  struct Case {
    int type;
    const char* text;
    const char* left;
    const char* right;
    const char* caption;
  };
  // Types 2 and 6 give the Text even when a left label is set. Type 1 prefers its left label to
  // the Text and takes the right one if the left is empty. Without labels the Text of type 0 is
  // used, and with nothing filled in the caption is empty.
  const Case cases[] = {
      {2, "T", "L", "", "T"}, {3, "", "L", "R", "L"}, {6, "T", "L", "R", "T"},
      {1, "T", "L", "", "L"}, {1, "T", "", "R", "R"}, {0, "T", "", "", "T"},
      {1, "", "", "", ""},
  };
  for (const Case& c : cases) {
    fec.Set("ControlType", c.type);
    fec.Set("Text", c.text);
    fec.Set("LeftLabel", c.left);
    fec.Set("RightLabel", c.right);
    EXPECT_EQ(w.Caption(), c.caption) << c.type << c.text << c.left << c.right;
  }
  // The last row left the other texts empty, so "Own" can come from the Caption property alone.
  fec.Set("Caption", "Own");
  EXPECT_EQ(w.Caption(), "Own");
}

TEST_F(Wrappers, TabStopValueAndNameByKind) {
  ui::Control& label = form_.Add(ui::ControlKind::kLabel, "lblA");
  ui::Control& text = form_.Add(ui::ControlKind::kTextBox, "txtA");
  ui::Control& check = form_.Add(ui::ControlKind::kCheckBox, "chkA");
  ui::Control& element = form_.Add(ui::ControlKind::kOptionButton, "optA", 2);
  ACCPACControls controls(errors_);
  ACCPACControl* l = controls.Add(&label);
  ACCPACControl* t = controls.Add(&text);
  ACCPACControl* c = controls.Add(&check);
  ACCPACControl* e = controls.Add(&element);

  EXPECT_FALSE(l->TabStop());
  EXPECT_FALSE(errors_.current().set());  // a label has none: no report
  EXPECT_TRUE(t->TabStop());

  text.Set("Text", "typed");
  check.Set("Value", 1);
  // The wrapper picks the property by kind: Text for a text box, Value for a check box.
  EXPECT_EQ(t->GetValue().Text(), "typed");
  EXPECT_EQ(c->GetValue().Int(), 1);

  // An element of a control array carries its index in its name, and the collection uses that full
  // name as the key.
  EXPECT_EQ(e->Name(), "optA(2)");
  EXPECT_EQ(l->Name(), "lblA");
  EXPECT_EQ(&controls.Item(Value("OPTA(2)")), e);  // keys ignore case
  // A number is a position counted from 1 in the order of adding: the label is 1 and the text box
  // 2.
  EXPECT_EQ(&controls.Item(Value(2)), t);

  // A failing get is reported in the wrapper's form and answers neutral.
  EXPECT_EQ(t->Caption(), "");
  ASSERT_TRUE(errors_.current().set());
  // The 49 characters compared reach just past "[Property (Get)", so the member name and the text
  // after it are left open.
  EXPECT_EQ(errors_.current().description.substr(0, 49),
            "Error #438 - txtA (ACCPACControl) [Property (Get)");
}

TEST_F(Wrappers, ItemOfAnUnknownKeyRaisesWithTheCollectionLines) {
  ACCPACDSControls sources(errors_);
  try {
    sources.Item(Value("MISSING"));
    ADD_FAILURE() << "no raise";
  } catch (const ui::UiException& e) {
    const std::string& d = e.error().description;
    // The collection's own three lines end at the first empty line; the part before it is compared
    // exactly.
    EXPECT_EQ(d.substr(0, d.find("\r\n\r\n")),
              "Collection Class: ACCPACDSControls\r\nProperty: (Get) Item\r\n"
              "Argument: vntIndexKey = \"MISSING\"");
    EXPECT_NE(d.find("\r\n\r\n") + 4, d.size());  // the collection's own description follows
  }
}

TEST_F(Wrappers, ADuplicateNameFailsTheAddWithTheHelperDescription) {
  ui::Control& a = form_.Add(ui::ControlKind::kLabel, "lblSame");
  ACCPACControls controls(errors_);
  ASSERT_NE(controls.Add(&a), nullptr);
  // The second wrapper would get the name of the first as its key. Add reports this in the error
  // state and answers null instead of throwing, so a caller has to check the pointer.
  EXPECT_EQ(controls.Add(&a), nullptr);
  ASSERT_TRUE(errors_.current().set());
  EXPECT_EQ(errors_.current().number, ui::kErrKeyInUse);
  EXPECT_EQ(errors_.current().description.substr(0, 108),
            "  Collection Class: ACCPACControls\r\n  Function: AddHelper (does the work for "
            "\"Add\")\r\n  Argument Signature: B");
}

TEST_F(Wrappers, ASecondAttachKeepsTheFirst) {
  auto& one = form_.Make<ui::DataSource>("dsOne", ui::kNoIndex, nullptr);
  auto& two = form_.Make<ui::DataSource>("dsTwo", ui::kNoIndex, nullptr);
  ACCPACDSControl w(errors_);
  w.SetupInstance(&one);
  // The second attach is ignored without an error; a caller that wants another control needs a new
  // wrapper.
  w.SetupInstance(&two);
  EXPECT_EQ(w.GetControl(), &one);
  EXPECT_EQ(w.Name(), "dsOne");
}

TEST_F(Wrappers, ALinkAddedWithoutKeyIsNotFoundByKey) {
  // The collection design of ACCPACDBLinks, with any element.
  ACCPACCollection<ACCPACControl> links("ACCPACDBLinks");
  auto first = std::make_shared<ACCPACControl>(errors_);
  auto second = std::make_shared<ACCPACControl>(errors_);
  // An empty key means added without a key: the element counts and has a position, but no name
  // leads to it.
  links.AddKeyed(first, "");
  EXPECT_EQ(links.Count(), 1);
  EXPECT_EQ(links.Find("mDBLinkCmpRW"), nullptr);
  // Find answers null for a key it does not know, where Item throws.
  EXPECT_THROW(links.Item(Value("mDBLinkCmpRW")), ui::UiException);
  links.AddKeyed(second, "mDBLinkCmpRW");
  EXPECT_EQ(&links.Item(Value("MDBLINKCMPRW")), second.get());
  try {
    // The key differs from the one in use by letter case alone and is still refused. AddKeyed
    // throws here, unlike Add of ACCPACControls, which answers null.
    links.AddKeyed(std::make_shared<ACCPACControl>(errors_), "mdblinkcmprw");
    ADD_FAILURE() << "a key in use was taken";
  } catch (const ui::UiException& e) {
    EXPECT_EQ(e.error().number, ui::kErrKeyInUse);
  }
}

}  // namespace
}  // namespace screens::framework
