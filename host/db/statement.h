// A prepared statement of the store's engine owned by one object (freed
// with it), and the scope that resets it after one use so that no
// statement stays active between calls: an active statement would pin its
// read snapshot and keep the connection in a read transaction.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "sql_engine.h"

namespace host::db {

class Statement {
 public:
  // The engine's answer; on failure *this stays empty.
  engine::Result Prepare(engine::Connection& db, std::string_view sql) {
    stmt_.reset();
    return db.Prepare(sql, &stmt_);
  }
  // Prepared anew (engine::Connection::PrepareNew).
  engine::Result PrepareNew(engine::Connection& db, std::string_view sql) {
    stmt_.reset();
    return db.PrepareNew(sql, &stmt_);
  }
  engine::Statement* get() const { return stmt_.get(); }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  std::unique_ptr<engine::Statement> stmt_;
};

// Resets the statement when the scope ends, whatever path leaves it.
class StatementUse {
 public:
  explicit StatementUse(engine::Statement* stmt) : stmt_(stmt) {}
  ~StatementUse() { stmt_->Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  engine::Statement* get() const { return stmt_; }

 private:
  engine::Statement* stmt_;
};

}  // namespace host::db
