// Sealing and opening values kept apart from their records (sealed_values.h).
#include "sealed_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/core/text.h"
#include "host/db/company_address.h"
#include "host/db/cursor.h"
#include "host/db/table.h"

namespace qm::setup::sealed {
namespace {

using host::Status;
namespace status = host::status;

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kMaxValueSize = 255;
constexpr int kMaxRecordSize = 1 + kNonceSize + kTagSize + kMaxValueSize + 255;

using Key = std::array<std::uint8_t, kKeySize>;

// SEALED: length byte, nonce, tag, cipher text (zero-padded to the value size).
int SealedSize(const Table& t) { return 1 + kNonceSize + kTagSize + t.value_size; }
int RecordSize(const Table& t) { return t.key_size + SealedSize(t); }

host::db::TableDef SealedTable(const Table& t) {
  host::db::TableDef def;
  def.name = std::string(t.name);
  def.record_length = RecordSize(t);
  def.fields = {{std::string(t.key_name), 0, t.key_size, host::core::FieldType::kText, 0},
                {"SEALED", t.key_size, SealedSize(t), host::core::FieldType::kBytes, 0}};
  def.keys = {{0, {0}}};
  return def;
}

bool Fits(const Table& t) {
  return t.key_size > 0 && t.key_size <= 255 && t.value_size > 0 && t.value_size <= kMaxValueSize;
}

bool ReadAll(int fd, std::uint8_t* p, int n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<int>(got);
  }
  return true;
}

// Writes a fresh key file whole or not at all: the key goes into a private
// temporary file beside it (mode 0600), is synced, and is then linked to
// the key file's name, which fails when the name exists (another session
// made the key first: its key stands). A kill at any moment leaves either
// no key file or a whole one; the temporary file is removed on every way out
// of this call.
Status MakeKeyFile(host::db::Database& db, const std::string& path) {
  // A server company's key folder is made on its first key, private to the
  // user (mode 0700) when this call makes it.
  const std::filesystem::path keys = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!keys.empty() && !std::filesystem::exists(keys, ec) &&
      std::filesystem::create_directories(keys, ec))
    std::filesystem::permissions(keys, std::filesystem::perms::owner_all, ec);
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return db.Refuse(status::kHostFailure, "the key file " + path + " cannot be made");
  Key fresh;
  bool ok = RAND_bytes(fresh.data(), kKeySize) == 1 && ::fchmod(fd, 0600) == 0 &&
            ::write(fd, fresh.data(), kKeySize) == kKeySize && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  OPENSSL_cleanse(fresh.data(), kKeySize);
  const bool linked = ok && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  if (!linked) return db.Refuse(status::kHostFailure, "the key file " + path + " cannot be made");
  // The directory entry is durable before a seed sealed with the key is.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return status::kOk;
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// The key of a row, blank-padded: also the associated data of its sealed
// value, so that a sealed value moved to another row does not open.
void KeyOf(const Table& t, std::string_view key, std::uint8_t* out) {
  host::core::TextPut(key, out, t.key_size);
}

bool Seal(const Table& t, const Key& key, const std::uint8_t* code, std::string_view seed,
          std::uint8_t* sealed) {
  std::memset(sealed, 0, SealedSize(t));
  sealed[0] = static_cast<std::uint8_t>(seed.size());
  std::uint8_t* nonce = sealed + 1;
  std::uint8_t* tag = nonce + kNonceSize;
  std::uint8_t* text = tag + kTagSize;
  Cipher c(EVP_CIPHER_CTX_new());
  int n = 0;
  return c && RAND_bytes(nonce, kNonceSize) == 1 &&
         EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
         EVP_EncryptUpdate(c.get(), nullptr, &n, code, t.key_size) == 1 &&
         EVP_EncryptUpdate(c.get(), text, &n, reinterpret_cast<const std::uint8_t*>(seed.data()),
                           static_cast<int>(seed.size())) == 1 &&
         EVP_EncryptFinal_ex(c.get(), text + n, &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
}

bool Open(const Table& t, const Key& key, const std::uint8_t* code, const std::uint8_t* sealed,
          std::string* out) {
  const int size = sealed[0];
  if (size > t.value_size) return false;
  const std::uint8_t* nonce = sealed + 1;
  std::uint8_t tag[kTagSize];
  std::memcpy(tag, nonce + kNonceSize, kTagSize);
  const std::uint8_t* text = nonce + kNonceSize + kTagSize;
  std::uint8_t clear[kMaxValueSize];
  Cipher c(EVP_CIPHER_CTX_new());
  int n = 0, tail = 0;
  const bool ok =
      c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(c.get(), nullptr, &n, code, t.key_size) == 1 &&
      EVP_DecryptUpdate(c.get(), clear, &n, text, size) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
      EVP_DecryptFinal_ex(c.get(), clear + n, &tail) == 1;
  if (ok) out->assign(reinterpret_cast<const char*>(clear), size);
  OPENSSL_cleanse(clear, sizeof clear);
  return ok;
}

Status OpenSealedTable(host::db::Database& db, const Table& t, bool create,
                       std::unique_ptr<host::db::Table>* out) {
  const host::db::TableDef def = SealedTable(t);
  if (create) {
    if (const Status s = db.CreateTable(def); s != status::kOk) return s;
  }
  return db.OpenTable(def, out, true);
}

// A server company's check row: a known text sealed with the company's key
// when the key is first used, so that a machine whose key file is missing
// or holds another key is told so by name instead of sealing values that
// the other machines cannot open.
constexpr Table kKeyCheck{"QMSEALKY", "NAME", 8, 16};
constexpr std::string_view kCheckRow = "COMPANY";
constexpr std::string_view kCheckText = "company key";

bool IsServer(const host::db::Database& db) {
  return host::db::EngineOf(db.path()) == host::db::CompanyEngine::kPostgres;
}

// The company's check row: 0 with the record, kNotFound when it has none
// yet, or the store's status.
Status ReadCheck(host::db::Database& db, std::uint8_t* record) {
  std::unique_ptr<host::db::Table> table;
  if (OpenSealedTable(db, kKeyCheck, false, &table) != status::kOk) return status::kNotFound;
  host::db::Cursor cursor(*table);
  KeyOf(kKeyCheck, kCheckRow, record);
  return cursor.Read(0, record);
}

// A server company's key is the one its check row was sealed with; the
// first key used (with `create`) writes the row.
Status CheckServerKey(host::db::Database& db, const std::string& path, const Key& key,
                      bool create) {
  std::uint8_t record[kMaxRecordSize];
  const Status found = ReadCheck(db, record);
  if (found == status::kOk) {
    std::string text;
    if (Open(kKeyCheck, key, record, record + kKeyCheck.key_size, &text) && text == kCheckText)
      return status::kOk;
    return db.Refuse(status::kHostFailure,
                     "the key file " + path + " is not this company's key");
  }
  if (found != status::kNotFound) return found;
  if (!create) return status::kOk;
  KeyOf(kKeyCheck, kCheckRow, record);
  if (!Seal(kKeyCheck, key, record, kCheckText, record + kKeyCheck.key_size))
    return status::kHostFailure;
  std::unique_ptr<host::db::Table> table;
  if (const Status s = OpenSealedTable(db, kKeyCheck, true, &table); s != status::kOk) return s;
  host::db::Cursor cursor(*table);
  return cursor.Insert(record);
}

// The company's key; with `create`, a missing key file is made first (for
// a server company only while the company has no check row: one it has
// was sealed with a key made elsewhere, which must be copied here). A key
// file of another size (an empty one included) is refused by name rather
// than replaced: replacing it would make every stored seed unreadable.
Status LoadKey(host::db::Database& db, bool create, Key* key) {
  const std::string path = KeyFilePath(db.path());
  if (path.empty())
    return db.Refuse(status::kHostFailure,
                     "no folder for the company's key file: set QM_KEY_FOLDER or HOME");
  const bool server = IsServer(db);
  if (create && ::access(path.c_str(), F_OK) != 0) {
    std::uint8_t record[kMaxRecordSize];
    if (server && ReadCheck(db, record) == status::kOk)
      return db.Refuse(status::kHostFailure, "the company's key file " + path +
                                                 " is missing: copy it from a machine that "
                                                 "has the company's key");
    if (Status s = MakeKeyFile(db, path); s != status::kOk) return s;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return db.Refuse(status::kHostFailure, "the company's key file " + path + " is missing");
    return db.Refuse(status::kHostFailure, "the key file " + path + " cannot be read");
  }
  std::uint8_t extra;
  const bool ok = ReadAll(fd, key->data(), kKeySize) && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  if (!ok)
    return db.Refuse(status::kHostFailure, "the key file " + path + " is empty or not " +
                                               std::to_string(kKeySize) + " bytes long");
  if (!server) return status::kOk;
  const Status checked = CheckServerKey(db, path, *key, create);
  if (checked != status::kOk) OPENSSL_cleanse(key->data(), kKeySize);
  return checked;
}

// The folder of the server companies' key files: QM_KEY_FOLDER, else qm/keys
// in the user's configuration folder; empty when neither can be had.
std::string KeyFolder() {
  constexpr struct {
    const char* variable;
    const char* below;
  } kFolders[] = {
      {"QM_KEY_FOLDER", ""}, {"XDG_CONFIG_HOME", "/qm/keys"}, {"HOME", "/.config/qm/keys"}};
  for (const auto& f : kFolders)
    if (const char* value = std::getenv(f.variable); value != nullptr && *value != '\0')
      return std::string(value) + f.below;
  return "";
}

}  // namespace

std::string KeyFilePath(std::string_view company) {
  if (host::db::EngineOf(company) == host::db::CompanyEngine::kSqlite)
    return std::string(company) + ".key";
  const std::string folder = KeyFolder();
  const std::string name = host::db::CompanyServerName(company);
  if (folder.empty() || name.empty()) return "";
  return folder + "/" + name + ".key";
}

Status Store(host::db::Database& db, const Table& t, std::string_view row_key,
             std::string_view value) {
  if (value.empty()) return Remove(db, t, row_key);
  if (!Fits(t) || value.size() > static_cast<std::size_t>(t.value_size))
    return status::kInvalidValue;
  Key key;
  if (LoadKey(db, true, &key) != status::kOk) return status::kHostFailure;
  std::uint8_t record[kMaxRecordSize];
  KeyOf(t, row_key, record);
  const bool sealed = Seal(t, key, record, value, record + t.key_size);
  OPENSSL_cleanse(key.data(), kKeySize);
  if (!sealed) return status::kHostFailure;
  std::unique_ptr<host::db::Table> table;
  if (const Status s = OpenSealedTable(db, t, true, &table); s != status::kOk) return s;
  host::db::Cursor cursor(*table);
  std::uint8_t old[kMaxRecordSize];
  KeyOf(t, row_key, old);
  const Status found = cursor.Read(0, old);
  if (found == status::kOk) return cursor.Rewrite(record);
  if (found != status::kNotFound) return found;
  return cursor.Insert(record);
}

Status Remove(host::db::Database& db, const Table& t, std::string_view row_key) {
  if (!Fits(t)) return status::kInvalidValue;
  std::unique_ptr<host::db::Table> table;
  const Status opened = OpenSealedTable(db, t, false, &table);
  if (opened != status::kOk) return 0;  // no table: no row has a value
  host::db::Cursor cursor(*table);
  std::uint8_t record[kMaxRecordSize];
  KeyOf(t, row_key, record);
  const Status found = cursor.Read(0, record);
  if (found == status::kNotFound) return 0;
  if (found != status::kOk) return found;
  return cursor.Delete();
}

Status Reveal(host::db::Database& db, const Table& t, std::string_view row_key,
              std::string* out) {
  if (!Fits(t)) return status::kInvalidValue;
  std::unique_ptr<host::db::Table> table;
  if (OpenSealedTable(db, t, false, &table) != status::kOk) return status::kNotFound;
  host::db::Cursor cursor(*table);
  std::uint8_t record[kMaxRecordSize];
  KeyOf(t, row_key, record);
  if (const Status s = cursor.Read(0, record); s != status::kOk) return s;
  Key key;
  if (LoadKey(db, false, &key) != status::kOk) return status::kHostFailure;
  const bool opened = Open(t, key, record, record + t.key_size, out);
  OPENSSL_cleanse(key.data(), kKeySize);
  return opened ? status::kOk : status::kHostFailure;
}

}  // namespace qm::setup::sealed
