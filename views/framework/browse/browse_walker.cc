/*
 * Hands the fetch loop its records by forwarding each walk step to the instance's table cursor,
 * passing the cursor's status back unchanged. WalkerOf supplies the walker, building this
 * cursor-backed one only when the instance holds none. The walk's position lives in the cursor,
 * not here, so other code that moves the same cursor also moves the walk.
 */
#include "framework/browse/browse_walker.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// The non-revisioned walk: the instance's own table cursor. It reads the
// cursor through the instance on every call, so it never outlives it.
class CursorWalker final : public BrowseWalker {
 public:
  explicit CursorWalker(Instance& in) : in_(in) {}

  Status Read(int key, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->Read(key, record, lock);
  }
  Status First(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->First(key, fixed, record, lock);
  }
  Status Last(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->Last(key, fixed, record, lock);
  }
  // Differs from First only in the trailing true passed to the cursor; LastFromBound pairs with
  // Last likewise.
  Status FirstFromBound(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->First(key, fixed, record, lock, true);
  }
  Status LastFromBound(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->Last(key, fixed, record, lock, true);
  }
  Status FirstInRange(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->FirstInRange(key, fixed, record, lock);
  }
  Status LastInRange(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->LastInRange(key, fixed, record, lock);
  }
  Status Next(std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->Next(record, lock);
  }
  Status Previous(std::uint8_t* record, bool lock) override {
    return Own(in_).cursor->Previous(record, lock);
  }
  // The compiled filter goes unused because the cursor takes only the SQL clause, which may be
  // empty when nothing could be translated.
  Status SetServerFilter(const host::db::Filter&, const host::db::SqlClause& where,
                         int read_ahead) override {
    Own(in_).cursor->SetWhere(where);
    Own(in_).cursor->SetReadAhead(read_ahead);
    return 0;
  }

 private:
  Instance& in_;
};

}  // namespace

// A walker already set is kept, so a different kind must be installed before the first call here.
BrowseWalker& WalkerOf(Instance& in) {
  if (Own(in).walker == nullptr) Own(in).walker = std::make_shared<CursorWalker>(in);
  return *Own(in).walker;
}

}  // namespace qm::framework
