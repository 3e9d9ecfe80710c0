// One atomic change of the store's own (a table and its dictionary entry
// together): a write transaction of its own when none is open (BEGIN
// IMMEDIATE), else a savepoint inside the caller's transaction. Rolled back
// unless Commit succeeds.
#pragma once

#include "host/core/status.h"

namespace host::db {

class Database;

class WriteScope {
 public:
  explicit WriteScope(Database& db);
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;

  // The result of beginning; nothing may be written unless it is 0.
  Status status() const { return status_; }
  Status Commit();

 private:
  Database& db_;
  bool outer_ = false;
  bool open_ = false;
  Status status_ = 0;
};

}  // namespace host::db
