// A view's field named by a screen through the view's layout.h:
// QM_FIELD(qm::setup::QMSRCE, SRCECODE) is "SRCECODE". The constant must
// exist, so a misspelt or removed field fails the build rather than the
// screen at run time; the view's layout test checks that each constant's
// name is the name the running view gives its number, so the text is the
// one the data source, its events and the control names answer to.
#pragma once

#define QM_FIELD(layout, field) (static_cast<void>(layout::field), #field)
