#include "host/testing/layout_check.h"

#include <map>
#include <string_view>

#include "host/runtime/request.h"

namespace host::testing {
namespace {

// The name the view gives `number`, without its blank padding; empty when
// the view answers an error (no such field).
std::string NameOf(client::View& view, std::int32_t number) {
  char name[10] = {};
  QmRequest r{};
  r.operation = QM_OP_FIELD_NAME;
  r.word2 = number;
  r.ptr[0] = name;
  if (!view.Send(r).ok()) return {};
  std::string_view text(name, sizeof name);
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

}  // namespace

std::vector<std::string> LayoutMismatches(client::Client& client,
                                          std::span<const LayoutField> rows, bool create_tables) {
  std::vector<std::string> out;
  std::map<std::string, client::View> views;
  for (const LayoutField& row : rows) views.try_emplace(row.roto_id);
  // Every table first: a view may open the others as its subviews.
  if (create_tables)
    for (const auto& [roto, view] : views)
      if (const client::Outcome o = client.Create(roto); !o.ok())
        out.push_back(roto + ": no tables (" + std::to_string(o.status) + ")");
  for (auto& [roto, view] : views)
    if (const client::Outcome o = client.Open(roto, &view); !o.ok())
      out.push_back(roto + ": does not open (" + std::to_string(o.status) + ")");
  for (const LayoutField& row : rows) {
    client::View& view = views.at(row.roto_id);
    if (!view.is_open()) continue;
    const std::string named = NameOf(view, row.number);
    if (named != row.name)
      out.push_back(std::string(row.roto_id) + " field " + std::to_string(row.number) + ": " +
                    row.name + ", the view says " + (named.empty() ? "no such field" : named));
  }
  for (auto& [roto, view] : views) view.Close();
  return out;
}

}  // namespace host::testing
