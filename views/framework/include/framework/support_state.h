// What an instance of a first-generation view keeps for the support routines
// beside the template's state: its progress meter, the stand-alone subview
// slots and the session block its OpenHook fills.
//
// All of it belongs to the instance and goes with it: a meter still open
// when the instance is freed is dropped unseen, and stand-alone slots still
// open are closed (standalone_slots.h), so a view that forgets its
// SubviewsClose leaks nothing. The routines that fill these are in
// meters.h, standalone_slots.h and session_block.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/date_time.h"
#include "host/meter/meter.h"
#include "host/runtime/request.h"

namespace qm::framework {

// One slot of the stand-alone form: the view opened for one entry of the
// subview list, opened when the view's own code first needs it.
struct StandaloneSlot {
  QmViewHandle pair{0, 0};     // runtime library handle, instance handle
  bool opened = false;
  bool stub = false;           // the subview is a generated stub ("CA-GENSTUB")
  bool lazy = false;           // opened in one load-and-open call (entry flag 2)
  bool registered = false;     // our notification routine is registered with it
  std::uint16_t own_link = 0;  // a database link opened for this subview alone, or 0
};

// The slots of one instance, one per subview-list entry, made on first use.
// Slots still open when the instance is freed are closed here.
struct StandaloneSlots {
  std::vector<StandaloneSlot> slots;

  StandaloneSlots() = default;
  StandaloneSlots(const StandaloneSlots&) = delete;
  StandaloneSlots& operator=(const StandaloneSlots&) = delete;
  ~StandaloneSlots();
};

// Fixed-length texts of the session block: blank-padded, not terminated.
template <std::size_t N>
using FixedText = std::array<char, N>;

// The session block: company and session values read once at Open. The
// fields of a loader the view does not run stay cleared (zero).
struct SessionBlock {
  // SessionInfoLoad.
  host::core::Date session_date;
  FixedText<8> user_id{};              // what the audit field AUDTUSER takes
  std::int32_t security = 0;           // 1: application security is on for the company
  FixedText<3> language{};             // the session's 3-character value
  // CompanyProfileLoad.
  FixedText<6> company_id{};           // first part of every named resource
  FixedText<60> company_name{};
  FixedText<3> home_currency{};
  std::int32_t multicurrency = 0;      // profile indicator: 1 on
  FixedText<2> rate_type{};            // profile code: the default rate type
  // AppsInstalledCheck: 1 when the company has the application as the
  // rules of session_block.h ask.
  std::int32_t app_ar = 0, app_ap = 0, app_gl = 0, app_pm = 0;
  std::int32_t app_yp = 0;             // also needs the table QMYPMISC
  std::int32_t app_payroll = 0;        // UP or CP
};

struct SupportState {
  std::unique_ptr<host::meter::Meter> meter;  // null: no meter open
  StandaloneSlots subviews;
  SessionBlock session_block;
};

}  // namespace qm::framework
