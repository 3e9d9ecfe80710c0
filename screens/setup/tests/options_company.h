// What the sample company lacks for its options record to be saved: the
// source codes the record names (AP, AR, PR) and a cash book bank for its
// default bank. Made through the views (the setup views hold their inserts
// until Post); the tests of the Options screen and qmdesk's browser test
// share it.
#pragma once

#include <string>

#include "host/client/client.h"
#include "host/runtime/request.h"

namespace screens::setup::testing {

inline constexpr char kOptionsBank[] = "TDBANK";

// False with *why when a step fails.
inline bool PrepareOptionsCompany(host::client::Client& client, std::string* why) {
  auto fail = [&](const char* step) {
    *why = step;
    return false;
  };
  host::client::View source, bank;
  if (!client.Open("QM0004", &source).ok()) return fail("open QM0004");
  for (const char* code : {"AP", "AR", "PR", "BK", "VD"}) {
    if (!source.Run(QM_OP_INIT).ok() || !source.Put("SRCECODE", code, true).ok() ||
        !source.Run(QM_OP_INSERT).ok()) {
      return fail("source code");
    }
  }
  if (!source.Run(QM_OP_POST).ok()) return fail("post source codes");
  if (!client.Open("QM0003", &bank).ok()) return fail("open QM0003");
  if (!bank.Put("PROCESSCMD", "2", true).ok() || !bank.Run(QM_OP_PROCESS).ok() ||
      !bank.Run(QM_OP_INIT).ok() || !bank.Put("BANKCODE", kOptionsBank, true).ok() ||
      !bank.Put("GLSOURCE", "BK", true).ok() || !bank.Put("VDSOURCE", "VD", true).ok() ||
      !bank.Run(QM_OP_INSERT).ok() || !bank.Run(QM_OP_POST).ok()) {
    return fail("bank");
  }
  return true;
}

}  // namespace screens::setup::testing
