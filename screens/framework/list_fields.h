// Combo boxes that show a list field of a data source: the view's
// presentation strings as the items, the record's value as the item shown,
// and the item picked or typed put back as the field's value.
#pragma once

#include <string>

#include "host/ui/control.h"
#include "host/ui/data_source.h"

namespace screens::framework {

// The field's presentation strings as the combo's items.
void FillListField(host::ui::Control& combo, host::ui::DataSource& ds, const std::string& field);
// The item of the record's value shown (ListIndex and Text); a value the
// list lacks leaves the combo as it is. Nothing while `ds` is not active.
void ShowListField(host::ui::Control& combo, host::ui::DataSource& ds, const std::string& field);
// Puts the value whose caption the combo shows, verified. False when the
// view refused it (its messages are on the session's list); a caption
// that is none of the list's puts nothing and answers true.
bool PutListField(host::ui::Control& combo, host::ui::DataSource& ds, const std::string& field);

}  // namespace screens::framework
