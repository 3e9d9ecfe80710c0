/*
 * Prepares a finder for G/L account fields by setting the view searched, the columns listed and
 * the field returned.
 */
#include "gl_account_finder.h"

#include "modules/gl_layout.h"

namespace screens::setup {

void FindGLAccounts(host::ui::Finder& finder) {
  namespace GL0001 = host::modules::GL0001;
  finder.ViewID = GL0001::kRotoId;
  finder.DisplayFieldIDs = {GL0001::ACCTFMTTD, GL0001::ACCTDESC, GL0001::ACTIVESW, 4};
  finder.ReturnFieldIDs = {GL0001::ACCTID};
}

}  // namespace screens::setup
