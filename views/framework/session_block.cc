/*
 * Fills the instance's session block with which applications the company has, its profile fields,
 * and the user, date and language of the session. Three loaders each write their own part of that
 * one block and need a live session. SessionBlockLoad runs them in a fixed order, while
 * SessionBlockOpen picks the loaders that the view's traits ask for. A loader that fails leaves
 * what earlier ones wrote in place.
 */
#include "framework/session_block.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "framework/view_traits.h"
#include "host/db/table_def.h"
#include "host/runtime/runtime_status.h"
#include "host/services/company_profile.h"
#include "host/core/text.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kDataVersion = "67A";
constexpr std::string_view kYpTable = "QMYPMISC";

// Blank-pads short text and cuts long text at N, with no terminating NUL: "ABC" in a field of 5
// becomes "ABC" and two blanks.
template <std::size_t N>
void PutText(std::string_view text, FixedText<N>* out) {
  out->fill(' ');
  std::memcpy(out->data(), text.data(), std::min(text.size(), N));
}

template <std::size_t N>
void PutImage(const host::services::ProfileImage& image, host::services::ProfileImageField field,
              FixedText<N>* out) {
  // Positions count from 1, so position 1 is byte 0 of the image. Nothing is padded: a field
  // narrower than N leaves the rest of the target as it was.
  std::memcpy(out->data(), image.data() + field.position - 1, std::min(field.width, N));
}

// The switch of the first rule the application meets, or null.
std::int32_t* SwitchOf(SessionBlock& b, std::string_view code, std::string_view version) {
  struct Rule {
    std::string_view code;
    std::int32_t SessionBlock::*flag;
  };
  static constexpr Rule kExact[] = {{"AR", &SessionBlock::app_ar}, {"AP", &SessionBlock::app_ap},
                                    {"GL", &SessionBlock::app_gl}, {"PM", &SessionBlock::app_pm},
                                    {"YP", &SessionBlock::app_yp}};
  // These codes need the very same version: "AR" at "68A" gets no switch.
  for (const Rule& r : kExact)
    if (code == r.code && version == kDataVersion) return &(b.*r.flag);
  // Payroll counts from the data version on.
  if ((code == "UP" || code == "CP") && version >= kDataVersion) return &b.app_payroll;
  return nullptr;
}

}  // namespace

// Every failure to describe the table, like a missing database, reads as false.
bool TableExists(const Instance& in, std::string_view name) {
  host::db::TableDef def;
  return Own(in).database != nullptr &&
         Own(in).database->DescribeTable(name, &def) == host::status::kOk;
}

Status AppsInstalledCheck(Instance& in) {
  host::services::Session* session = SessionOf(in);
  if (session == nullptr) return host::runtime::kBadHandle;
  std::vector<host::services::Application> apps;
  const Status s = session->data().Applications(&apps);
  if (s != host::status::kOk) {
    PostHostError(session, "The company's applications could not be read.");
    return DbHandBack(in, s);
  }
  SessionBlock& b = Own(in).support.session_block;
  // Both texts are trimmed first because SwitchOf compares whole strings, and a trailing blank
  // would defeat the match. Applications without a rule change nothing.
  for (const auto& app : apps)
    if (std::int32_t* flag = SwitchOf(b, host::core::TrimTrailingBlanksAndNuls(app.code), host::core::TrimTrailingBlanksAndNuls(app.version))) *flag = 1;
  // The EFT application works on its own table, which an older company lacks.
  if (b.app_yp != 0 && !TableExists(in, kYpTable)) b.app_yp = 0;
  return 0;
}

Status CompanyProfileLoad(Instance& in) {
  host::services::Session* session = SessionOf(in);
  if (session == nullptr) return host::runtime::kBadHandle;
  host::services::ProfileImage image;
  const Status s = host::services::LoadProfileImage(*session, &image);
  if (s != host::status::kOk) return s;
  SessionBlock& b = Own(in).support.session_block;
  PutImage(image, host::services::kProfileCompanyId, &b.company_id);
  PutImage(image, host::services::kProfileName, &b.company_name);
  PutImage(image, host::services::kProfileHomeCurrency, &b.home_currency);
  std::int16_t indicator = 0;
  // Copied bytewise, since the two-byte number may lie at an unaligned place in the image.
  std::memcpy(&indicator, image.data() + host::services::kProfileMulticurrency.position - 1,
              sizeof indicator);
  b.multicurrency = indicator;
  PutImage(image, host::services::kProfileRateType, &b.rate_type);
  return 0;
}

Status SessionInfoLoad(Instance& in) {
  host::services::Session* session = SessionOf(in);
  if (session == nullptr) return host::runtime::kBadHandle;
  SessionBlock& b = Own(in).support.session_block;
  b.session_date = session->date();
  PutText(session->user_id(), &b.user_id);
  b.security = session->application_security() ? 1 : 0;
  PutText(session->language(), &b.language);
  return 0;
}

Status SessionBlockLoad(Instance& in) {
  Status s = AppsInstalledCheck(in);
  // Any nonzero status, not just an error, stops the remaining loaders.
  if (s == 0) s = CompanyProfileLoad(in);
  if (s == 0) s = SessionInfoLoad(in);
  return s;
}

Status SessionBlockOpen(Instance& in) {
  switch (TraitsOf(in).loaders) {
    case SessionLoaders::kAll:
      return SessionBlockLoad(in);
    case SessionLoaders::kAppsAndProfile: {
      const Status s = AppsInstalledCheck(in);
      return s != 0 ? s : CompanyProfileLoad(in);
    }
    case SessionLoaders::kApps:
      return AppsInstalledCheck(in);
    case SessionLoaders::kNone:
      // Answers 0 without looking for a session.
      break;
  }
  return 0;
}

}  // namespace qm::framework
