// What a company needs before a statement is imported, as a qm script: the
// statement matching tables created, the statement format catalogue loaded
// (the formats view's Process) and a rules view opened as "d" for the rule
// rows that follow. Used by the benchmarks and the browser tests that build
// their own rules templates (modules/sample/statement.qms does the same for
// its GENERIC template and imports the sample statement).
#pragma once

#include <string>

namespace qm::sample {

inline std::string StatementMatchingSetupScript() {
  std::string script;
  for (const char* table : {"QM0042", "QM0049", "QM0062", "QM0050", "QM0051", "QM0405", "QM0406",
                            "QM0407", "QM0408", "QM0070", "QM0090", "QM0069", "BK0870"})
    script += std::string("create ") + table + "\n";
  return script +
         "open f QM0049\nopen r QM0062\ncompose f r -\ncompose r f\nprocess f\nexpect 0\n"
         "open d QM0051\n";
}

}  // namespace qm::sample
