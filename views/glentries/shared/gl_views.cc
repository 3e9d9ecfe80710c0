// The options read the G/L entry views and the transfer share.
#include "gl_views.h"

#include "framework/status_rules.h"

namespace qm::glentries {

using framework::IsError;

host::Status ReadOptions(QmViewHandle view) {
  host::Status s = SvInit(view);
  if (!IsError(s)) s = SvPut(view, options::OPTIONID, "QM01", 4, 0);
  if (!IsError(s)) s = SvRead(view);
  return s;
}

}  // namespace qm::glentries
