// Browse and fetches on a layer. The partner walks its rows with the part of
// the filter that names only its fields; the layer tests every row it
// fetches against the whole filter (own fields answered by the layer, the
// rest by the partner).
//
// Only conditions ANDed at the top level are left out of the partner's
// filter: removing a condition from under an OR would narrow the partner's
// walk and lose rows that the own condition alone lets through, so a filter
// with a top-level OR that names an own field walks every partner row.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "layer/layer_state.h"
#include "host/core/text.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

using host::db::FilterField;

// The partner's exposed fields by index, names and IDs as its FieldByIndex
// gives them, read at the first filter and kept while the partner is open
// (its field count is read once at the open: the list is fixed with it).
const std::vector<LayerState::PartnerName>& PartnerNames(LayerState& st) {
  if (!st.partner_names_read) {
    st.partner_names.clear();
    for (std::int32_t i = 1; i <= st.fields; ++i) {
      char name[kFieldNameSize] = {};
      std::int32_t id = 0;
      if (IsError(SvFieldByIndex(st.partner, i, name, &id))) continue;
      st.partner_names.push_back(
          {host::core::TextGet(reinterpret_cast<const std::uint8_t*>(name), sizeof name), id});
    }
    st.partner_names_read = true;
  }
  return st.partner_names;
}

// A field the filter names: the layer's own first, then the partner's of
// that name, its shape asked of the partner at the compile (a FieldInfo hook
// may shape a field by the record it holds); a partner field whose shape
// cannot be filtered on is passed over as if it were not there.
host::db::FilterLookup Lookup(Instance& in) {
  const LayerLibrary* layer = Own(in).layer->layer;
  LayerState* st = &LayerOf(in);
  return [layer, st](std::string_view name, FilterField* out) {
    const ViewDefinition& d = layer->view.definition;
    for (std::int32_t f : d.exposed) {
      if (!FieldDefined(d, f) || name != FieldOf(d, f).name) continue;
      out->id = LayerFieldId(*layer, f);
      out->shape = FieldOf(d, f).shape();
      return true;
    }
    for (const LayerState::PartnerName& p : PartnerNames(*st)) {
      if (name != p.name) continue;
      std::int16_t info[4] = {};
      if (IsError(SvFieldInfo(st->partner, p.id, info))) continue;
      if (!host::core::FieldTypeValid(info[0]) || info[1] <= 0) continue;
      out->id = p.id;
      out->shape = {static_cast<host::core::FieldType>(info[0]), info[1], info[2]};
      return true;
    }
    return false;
  };
}

bool Keyword(std::string_view text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  auto boundary = [&](std::size_t i) {
    return i >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_');
  };
  return (at == 0 || boundary(at - 1)) && boundary(at + word.size());
}

// The conditions ANDed at the top level; *has_or when an OR sits there too.
std::vector<std::string_view> Conjuncts(std::string_view text, bool* has_or) {
  std::vector<std::string_view> parts;
  *has_or = false;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && Keyword(text, i, "OR")) *has_or = true;
    else if (depth == 0 && Keyword(text, i, "AND")) {
      parts.push_back(text.substr(start, i - start));
      start = i + 3;
      i += 2;
    }
  }
  parts.push_back(text.substr(start));
  for (std::string_view& part : parts) {
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
  }
  return parts;
}

// The partner's filter: the top-level conditions that name no own field.
std::string PartnerText(const LayerLibrary& layer, std::string_view text,
                        const host::db::FilterLookup& lookup, const host::db::Filter& whole) {
  if (!LayerFilterNamesOwn(layer, whole)) return std::string(text);
  bool has_or = false;
  const std::vector<std::string_view> parts = Conjuncts(text, &has_or);
  std::string out;
  if (has_or) return out;
  for (std::string_view part : parts) {
    host::db::Filter f;
    if (host::db::Filter::Compile(part, lookup, &f) != 0 || LayerFilterNamesOwn(layer, f)) continue;
    if (!out.empty()) out += " AND ";
    out += part;
  }
  return out;
}

}  // namespace

bool LayerFilterNamesOwn(const LayerLibrary& layer, const host::db::Filter& f) {
  for (const FilterField& field : f.fields())
    if (LayerOwnField(layer, field.id) != 0) return true;
  return false;
}

Status LayerFilterCompile(Instance& in, std::string_view text, host::db::Filter* filter,
                          host::db::FilterLookup* lookup) {
  *lookup = Lookup(in);
  // The layer's texts come from a few patterns with new values each time (a
  // document's line looked up by its numbers): each pattern compiles once.
  // The names are asked again at each compile, as the partner may shape a
  // field by its record.
  LayerState& st = LayerOf(in);
  if (st.shapes == nullptr) st.shapes = std::make_unique<host::db::FilterShapes>(true);
  host::db::FilterError error;
  const Status compiled = st.shapes->Compile(text, *lookup, filter, &error);
  if (host::FilterSucceeded(compiled)) return 0;
  PostHostError(SessionOf(in), std::string(in.constants().source_name) +
                                   ": the filter cannot be used: " + error.message);
  return DbHandBack(in, compiled);
}

Status LayerBrowse(Instance& in, const char* text, bool ascending, std::int32_t mode) {
  LayerState& st = LayerOf(in);
  const std::string_view whole_text = text != nullptr ? text : "";
  host::db::FilterLookup lookup;
  host::db::Filter filter;
  if (const Status c = LayerFilterCompile(in, whole_text, &filter, &lookup); c != 0) {
    st.browse_open = false;
    return c;
  }
  const std::string partner_text = PartnerText(*st.layer, whole_text, lookup, filter);
  Status s;
  if (PartnerAtLeast(st, "50A")) {
    // Bit 0 the direction; bit 1 as the caller gave it (set for a plain Browse).
    const std::int32_t word = (ascending ? 1 : 0) | (mode < 0 ? 2 : (mode & 2));
    s = SvFilterSelect(st.partner, st.order, partner_text.c_str(), word);
  } else {
    s = SvBrowse(st.partner, partner_text.c_str(), ascending ? 1 : 0);
  }
  if (IsError(s)) return s;
  st.filter = filter;
  st.browse_open = true;
  st.first_fetch = true;
  st.browse_text = std::string(whole_text);
  st.browse_ascending = ascending;
  st.browse_mode = mode;
  return s;
}

Status LayerFetch(Instance& in, std::int32_t operation, bool lock) {
  LayerState& st = LayerOf(in);
  const host::db::FilterReader read = [&](const FilterField& f, std::uint8_t* out) -> Status {
    const Status s = LayerGet(in, f.id, out, f.shape.size);
    return IsError(s) ? s : 0;
  };
  for (;;) {
    Status s;
    std::int32_t step;
    if (st.first_fetch && PartnerAtLeast(st, "50A")) {
      // A filtered fetch goes on from the record the partner stands on and
      // never gives that record again; the first row of a new browse may be
      // that very record (the one the last browse ended on), so the partner
      // stands on none first.
      step = QM_OP_RECORD_CLEAR;
      s = SvRecordClear(st.partner);
      if (IsError(s)) return HandBack(step, s);
      step = QM_OP_FILTER_FETCH;
      s = SvFilterFetch(st.partner, lock ? 1 : 0);
    } else {
      if (st.first_fetch && IsError(s = SvInit(st.partner))) return HandBack(QM_OP_INIT, s);
      step = lock ? QM_OP_FETCH_LOCK : QM_OP_FETCH;
      s = lock ? SvFetchLock(st.partner) : SvFetch(st.partner);
    }
    st.first_fetch = false;
    if (IsError(s)) return HandBack(step, s);
    // The row is the layer's record now: its own fields follow it.
    Own(in).exists = Own(in).positioned = true;
    CleanRecord(in);
    if (in.hooks().calc_fields != nullptr) {
      const Status c = HandBack(operation, in.hooks().calc_fields(in));
      if (IsError(c)) return c;
    }
    if (!st.browse_open) return HandBack(QM_OP_GET, s);
    const Status m = st.filter.Match(read);
    if (m == host::db::kFilterMatch) return HandBack(QM_OP_GET, s);
    if (m != host::db::kFilterNoMatch) return HandBack(QM_OP_GET, m);
  }
}

}  // namespace qm::framework
