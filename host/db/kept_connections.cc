#include "kept_connections.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "sql_engine.h"

namespace host::db {

namespace {

// A few screens of one company open at once give back at most this many.
constexpr std::size_t kMostKept = 4;

struct Kept {
  std::unique_ptr<engine::Connection> connection;
  PreparedStatements prepared;  // destroyed before the connection
  ConnectionLayouts layouts;
  dev_t device = 0;
  ino_t inode = 0;
};

struct CompanyConnections {
  int open = 0;  // Databases of the key open in the process
  std::vector<Kept> kept;
};

std::mutex kept_mutex;
pid_t kept_owner = 0;

std::map<std::string, CompanyConnections>& Companies() {
  // Never destroyed: a Database closed by another static's destructor at
  // exit still finds it.
  static auto* companies = new std::map<std::string, CompanyConnections>();
  return *companies;
}

// The companies of this process. A child made by fork() forgets the
// parent's kept connections without closing them: they are the parent's.
std::map<std::string, CompanyConnections>& Owned() {
  auto& companies = Companies();
  if (kept_owner != ::getpid()) {
    for (auto& [key, company] : companies)
      for (Kept& k : company.kept) {
        for (auto& [sql, statement] : k.prepared) statement.release();
        k.connection.release();
      }
    companies.clear();
    kept_owner = ::getpid();
  }
  return companies;
}

bool FileOf(const std::string& path, dev_t* device, ino_t* inode) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *device = st.st_dev;
  *inode = st.st_ino;
  return true;
}

void Close(Kept& k) {
  k.prepared.clear();
  k.connection.reset();
}

}  // namespace

std::string KeptConnectionKey(const std::string& path, const engine::Options& options) {
  return path + '\n' + (options.durable ? "durable" : "not durable") + '\n' +
         std::to_string(options.busy_timeout.count());
}

bool TakeKeptConnection(const std::string& key, const std::string& path,
                        std::unique_ptr<engine::Connection>* connection,
                        PreparedStatements* prepared, ConnectionLayouts* layouts) {
  dev_t device = 0;
  ino_t inode = 0;
  if (!FileOf(path, &device, &inode)) return false;
  std::vector<Kept> stale;
  bool taken = false;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    auto it = Owned().find(key);
    if (it == Owned().end()) return false;
    std::vector<Kept>& kept = it->second.kept;
    // Kept on a file the path no longer names: closed.
    for (auto k = kept.begin(); k != kept.end();) {
      if (k->device != device || k->inode != inode) {
        stale.push_back(std::move(*k));
        k = kept.erase(k);
      } else {
        ++k;
      }
    }
    if (!kept.empty()) {
      *connection = std::move(kept.back().connection);
      *prepared = std::move(kept.back().prepared);
      *layouts = std::move(kept.back().layouts);
      kept.pop_back();
      taken = true;
    }
  }
  for (Kept& k : stale) Close(k);
  return taken;
}

void NoteDatabaseOpened(const std::string& key) {
  std::lock_guard<std::mutex> lock(kept_mutex);
  ++Owned()[key].open;
}

void GiveBackConnection(const std::string& key, const std::string& path,
                        std::unique_ptr<engine::Connection> connection,
                        PreparedStatements prepared, ConnectionLayouts layouts) {
  Kept given{std::move(connection), std::move(prepared), std::move(layouts)};
  const bool idle = given.connection != nullptr && given.connection->ReadyForReuse() &&
                    FileOf(path, &given.device, &given.inode);
  std::vector<Kept> closed;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    auto& companies = Owned();
    auto it = companies.find(key);
    if (it != companies.end()) {
      CompanyConnections& company = it->second;
      if (--company.open > 0) {
        if (idle && company.kept.size() < kMostKept) {
          company.kept.push_back(std::move(given));
        }
      } else {
        closed = std::move(company.kept);
        companies.erase(it);
      }
    }
  }
  // Closed outside the lock: closing the last connection of a file
  // checkpoints its log.
  for (Kept& k : closed) Close(k);
  Close(given);
}

}  // namespace host::db
