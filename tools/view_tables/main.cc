// qm_view_tables OUTPUT: lists the tables the views of views.registry make
// at Create (modules/sample/view_tables.h), by running each view's Create
// on a scratch company. The build runs it after linking the view libraries.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/client/client.h"
#include "host/services/trace.h"
#include "host/signon/company_setup.h"
#include "host/signon/sign_on.h"
#include "modules/sample/sample_company.h"
#include "modules/sample/view_tables.h"

namespace {

namespace fs = std::filesystem;

bool List(const std::string& company, ViewTables* out, std::string* error) {
  if (host::signon::NewCompany(company, {}, error) != 0) return false;
  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions so;
  so.company = company;
  so.trace = trace;
  so.durable = false;
  std::unique_ptr<host::signon::SignOn> on;
  if (host::signon::SignOn::Open(so, &on, error) != 0) return false;
  host::client::Client client(on->session(), on->link(), trace);
  return ListViewTables(client, on->database(), RegisteredRotoIds(), out, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qm_view_tables OUTPUT\n");
    return 2;
  }
  // Only the libraries that ship (views.registry beside the runtime).
  ::unsetenv("QM_VIEW_REGISTRY");
  std::string scratch = (fs::temp_directory_path() / "qm_view_tables.XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) {
    std::perror("qm_view_tables: scratch directory");
    return 1;
  }
  ViewTables list;
  std::string error;
  const bool ok = List(scratch + "/company.db", &list, &error) &&
                  WriteViewTables(argv[1], list, &error);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (!ok) {
    std::fprintf(stderr, "qm_view_tables: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
