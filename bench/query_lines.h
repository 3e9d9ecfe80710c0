// The plain side of the report benchmarks: a query's rows written as text
// lines, the columns separated by one blank (texts as their bytes, numbers
// in decimal). Answers the rows written.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/db/query.h"

namespace qm::bench {

inline int WriteQueryLines(host::db::Query& q, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return 0;
  int rows = 0;
  while (q.Next() == 0) {
    ++rows;
    for (int c = 0; c < q.columns(); ++c) {
      const host::db::QueryValue v = q.Value(c);
      if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
        std::fwrite(b->data(), 1, b->size(), f);
      else if (const auto* i = std::get_if<std::int64_t>(&v))
        std::fprintf(f, "%lld", static_cast<long long>(*i));
      std::fputc(c + 1 < q.columns() ? ' ' : '\n', f);
    }
  }
  std::fclose(f);
  return rows;
}

}  // namespace qm::bench
