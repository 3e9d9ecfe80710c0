// BAI2 files: delimited records typed by their first field; a "16" record
// is a transaction, the "88" records after it continue its text, and the
// file ends with its "99" trailer.
#include "../reader_run.h"

namespace qm::matching::statements::detail {
namespace {

class Bai2Structure final : public StructureCheck {
 public:
  void Record(const Run& r) override {
    const std::string type = Trim(r.Take(r.fmt.offimprecs, 2));
    if (!type.empty()) last_ = type;
  }
  std::string AtEnd(const Run&) const override {
    if (last_ == "99") return {};
    return "The BAI2 file is incomplete: it does not end with its file trailer (99).";
  }

 private:
  std::string last_;
};

}  // namespace

namespace bai2 {
bool IsContinuation(const Run& r) { return TrimRight(r.cur_type) == kContinuation; }
}  // namespace bai2

std::unique_ptr<StructureCheck> MakeBai2Structure() { return std::make_unique<Bai2Structure>(); }

}  // namespace qm::matching::statements::detail
