// The table store's write observer: a process-wide hook that a test
// installs to watch, or stop, a process at a given change of a company file.
//
// The store calls the observer just before each change it is about to make
// to a company database through any connection of the process: a record
// inserted, rewritten or deleted through a cursor (the record cache's Post
// writes through one too), a set of records deleted or updated, each
// statement of a table restructure, and the commit of an outermost
// transaction (a Database commit or the store's own atomic change). The
// host's file services (host/services/files.h) call it too, through the
// change note SetWriteObserver installs in them, with kFile and the file's
// path, before each change of a file they make: a create, a write, a patch
// or truncate, a rename. Nothing of that change has happened when the observer runs, so
// an observer that kills the process at its n-th call leaves the file as
// the first n-1 changes left it, which the company's transactions then
// reduce to its last outer commit.
//
// Crash tests fork a child, install an observer in it that SIGKILLs the
// child at its n-th write, run the work and check in the parent that the
// company holds either all of it or none. No shipped program installs one.
//
// Threads: set it before the work starts, from the thread that does it; the
// observer runs on the writing thread. With none installed the cost is one
// atomic load per write.
#pragma once

#include <string_view>

namespace host::db {

// kSchema: a table's SQL or its dictionary entry changed by a restructure.
enum class WriteKind { kInsert, kRewrite, kDelete, kDeleteSet, kUpdateSet, kCommit, kFile, kSchema };

// `table` is the table written (empty for a commit; the path for kFile).
using WriteObserver = void (*)(WriteKind kind, std::string_view table, void* context);

// Installs `observer` with its context (null: none); replaces the one before.
void SetWriteObserver(WriteObserver observer, void* context = nullptr);

// Called by the store before each change (above).
void NoteWriteFor(WriteKind kind, std::string_view table);

}  // namespace host::db
