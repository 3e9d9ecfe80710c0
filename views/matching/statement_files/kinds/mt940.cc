// MT940 files: lines typed by a leading ":TAG:"; ":61:" is a transaction,
// ":86:" continues it, and every statement closes with a ":62F:" or
// ":62M:" balance.
#include "../reader_run.h"

namespace qm::matching::statements::detail {
namespace {

class Mt940Structure final : public StructureCheck {
 public:
  void Record(const Run& r) override {
    const std::string_view l = r.line;
    if (l.rfind(":61:", 0) == 0) open_ = true;
    if (l.rfind(":62F:", 0) == 0 || l.rfind(":62M:", 0) == 0) open_ = false;
  }
  std::string AtEnd(const Run&) const override {
    if (!open_) return {};
    return "The MT940 file is incomplete: its last statement has no closing balance (:62F:) "
           "after its last transaction (:61:).";
  }

 private:
  bool open_ = false;
};

}  // namespace

std::unique_ptr<StructureCheck> MakeMt940Structure() { return std::make_unique<Mt940Structure>(); }

namespace mt940 {

std::string CleanAmount(std::string_view text, int* first, int* kept) {
  std::string out;
  bool dot = false;
  *first = 0;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const char c = text[i];
    if (IsDigit(c) || c == '-' || c == '.') {
      if (out.empty()) *first = i;
      out.push_back(c);
      if (c == '.') dot = true;
    } else if (dot) {
      break;
    }
  }
  *kept = static_cast<int>(out.size());
  return out;
}

// The reference of a ":86:" record: with the row's offset 4 the text after
// up to four "/", with offset 5 the text between the fifth "/" and the next.
std::string Reference86(const Run& r) {
  std::string ref = r.TakeTrimmed(r.row.ref.offset, r.row.ref.length);
  const int steps = r.row.ref.offset == 4 ? 4 : r.row.ref.offset == 5 ? 5 : 0;
  for (int i = 0; i < steps; ++i) {
    const std::size_t slash = ref.find('/');
    if (slash == std::string::npos) break;
    ref = ref.substr(slash + 1);
  }
  if (steps == 5) ref = ref.substr(0, ref.find('/'));
  return ref;
}

void FormatTail(std::string* text) {
  if (text->find("CASH CHQ:") == std::string::npos) return;
  *text = StripLeadingZeros(text->size() > 9 ? text->substr(9, 9) : std::string());
}

}  // namespace mt940
}  // namespace qm::matching::statements::detail
