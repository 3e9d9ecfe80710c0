// The operations of the console's steps and the field lookups they need.
#include <cctype>
#include <charconv>

#include "console.h"
#include "host/core/field_text.h"
#include "host/core/text.h"
#include "host/runtime/runtime.h"
#include "host/services/session.h"

namespace {

bool IsError(host::Status s) { return s > 0 && s != host::status::kWarning; }

// A field given by number: a whole number within 32 bits.
bool FieldNumber(const std::string& word, std::int32_t* out) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && end == word.data() + word.size();
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A view's 10-character name field without its padding.
std::string NameOf(const char* buffer, std::size_t size) {
  std::string name(buffer, size);
  const std::size_t end = name.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

host::Status Console::Send(const View& view, QmRequest& request) {
  return host::runtime::Run(view.handle, &request);
}

Console::View* Console::Find(const std::string& name, int line) {
  for (View& v : views_)
    if (v.name == name) return &v;
  Fail(line, "no open view named " + name);
  return nullptr;
}

void Console::DropLookupOutput() {
  on_.session().errors().Clear();
  trace_->Clear();
}

void Console::LoadFields(View& view) {
  if (view.fields_loaded) return;
  view.fields_loaded = true;
  std::int16_t count = 0;
  QmRequest r{};
  r.operation = QM_OP_FIELD_COUNT;
  r.ptr[0] = &count;
  if (IsError(Send(view, r))) return;
  for (std::int32_t i = 1; i <= count; ++i) {
    char name[10] = {};
    std::int32_t number = 0;
    QmRequest q{};
    q.operation = QM_OP_FIELD_BY_INDEX;
    q.word3 = i;
    q.ptr[0] = name;
    q.ptr[1] = &number;
    if (!IsError(Send(view, q))) view.fields.emplace_back(Upper(NameOf(name, sizeof name)), number);
  }
}

namespace {

// The pseudo fields that hold numbers (FieldInfo knows none of them): the
// revision cache switch, the instance word, the constant 1, the revision
// dirty flag and the instance mode. Every other pseudo field is text.
const host::core::FieldShape* PseudoFieldShape(std::int32_t number) {
  static const host::core::FieldShape kInt16{host::core::FieldType::kInt16, 2, 0};
  static const host::core::FieldShape kInt32{host::core::FieldType::kInt32, 4, 0};
  switch (number) {
    case 999999993: case 999999995: case 999999996: case 999999997: return &kInt16;
    case 999999994: return &kInt32;
    default: return nullptr;
  }
}

}  // namespace

bool Console::Resolve(View& view, const std::string& word, int line, Field* out) {
  LoadFields(view);
  Field f;
  f.name = word;
  if (FieldNumber(word, &f.number)) {
    for (const auto& [name, number] : view.fields)
      if (number == f.number) f.name = name;
  } else {
    bool found = false;
    for (const auto& [name, number] : view.fields)
      if (name == Upper(word)) {
        f.number = number;
        f.name = name;
        found = true;
      }
    if (!found) {
      DropLookupOutput();
      return Fail(line, "view " + view.name + " has no field named " + word);
    }
  }
  std::int16_t info[4] = {};
  QmRequest r{};
  r.operation = QM_OP_FIELD_INFO;
  r.word2 = f.number;
  r.ptr[0] = info;
  if (!IsError(Send(view, r)) && host::core::FieldTypeValid(info[0]) && info[1] > 0) {
    f.shaped = true;
    f.shape = {static_cast<host::core::FieldType>(info[0]), info[1], info[2]};
  } else if (const host::core::FieldShape* pseudo = PseudoFieldShape(f.number)) {
    f.shaped = true;
    f.shape = *pseudo;
  }
  DropLookupOutput();
  *out = f;
  return true;
}

host::Status Console::GetValue(View& view, const Field& field, std::vector<std::uint8_t>* value) {
  // A field without information (a pseudo field, a bad number) is read as
  // text, so that the view still answers for it.
  value->assign(field.shaped ? field.shape.size : 256, 0);
  QmRequest r{};
  r.operation = QM_OP_GET;
  r.word2 = field.number;
  r.word3 = static_cast<std::int32_t>(value->size());
  r.ptr[0] = value->data();
  return Send(view, r);
}

bool Console::DoCreate(const Step& step, host::Status* s) {
  host::runtime::LibraryHandle library = 0;
  const std::int32_t session = on_.session().id();
  *s = host::runtime::Load(step.args[0], session, &library);
  if (*s != 0) return true;
  QmRequest r{};
  r.operation = QM_OP_CREATE;
  r.word3 = session;
  r.word4 = on_.link();
  *s = host::runtime::Run({library, 0}, &r);
  host::runtime::Release(library);
  return true;
}

bool Console::DoOpen(const Step& step, host::Status* s) {
  const std::string& name = step.args[0];
  for (const View& v : views_)
    if (v.name == name) return Fail(step.line, "a view named " + name + " is open already");
  QmViewHandle handle{};
  *s = host::runtime::LoadAndOpen(step.args[1], on_.session().id(), on_.link(), {}, &handle);
  if (IsError(*s)) return true;
  View view;
  view.name = name;
  view.handle = handle;
  views_.push_back(std::move(view));
  return true;
}

bool Console::DoCompose(const Step& step, host::Status* s) {
  View* view = Find(step.args[0], step.line);
  if (view == nullptr) return false;
  std::vector<QmViewHandle> slots;
  for (std::size_t i = 1; i < step.args.size(); ++i) {
    if (step.args[i] == "-") {
      slots.push_back({0, 0});
      continue;
    }
    const View* slot = Find(step.args[i], step.line);
    if (slot == nullptr) return false;
    slots.push_back(slot->handle);
  }
  host::runtime::SetComposeHandleCount(view->handle, static_cast<std::int32_t>(slots.size()));
  QmRequest r{};
  r.operation = QM_OP_COMPOSE;
  r.ptr[0] = slots.data();
  *s = Send(*view, r);
  return true;
}

bool Console::DoPut(const Step& step, host::Status* s) {
  View* view = Find(step.args[0], step.line);
  Field field;
  if (view == nullptr || !Resolve(*view, step.args[1], step.line, &field)) return false;
  std::vector<std::uint8_t> value;
  std::string why;
  if (field.shaped) {
    if (!host::core::FieldFromText(field.shape, step.args[2], &value, &why))
      return Fail(step.line, "'" + step.args[2] + "' for " + view->name + "." + field.name +
                                 ": " + why);
  } else {
    std::string text;
    if (host::core::Utf8ToCp1252(step.args[2], &text) != 0)
      return Fail(step.line, "the value is not valid UTF-8");
    value.assign(text.begin(), text.end());
  }
  QmRequest r{};
  r.operation = QM_OP_PUT;
  r.word2 = field.number;
  r.word3 = static_cast<std::int32_t>(value.size());
  r.word4 = 1;
  r.ptr[0] = value.data();
  *s = Send(*view, r);
  return true;
}

bool Console::DoGet(const Step& step, host::Status* s, std::string* value_line) {
  View* view = Find(step.args[0], step.line);
  Field field;
  if (view == nullptr || !Resolve(*view, step.args[1], step.line, &field)) return false;
  std::vector<std::uint8_t> value;
  *s = GetValue(*view, field, &value);
  if (IsError(*s)) return true;
  const std::string text =
      field.shaped ? host::core::FieldToText(field.shape, value.data())
                   : host::core::Printable(host::core::TextGet(value.data(), static_cast<int>(value.size())));
  *value_line = view->name + "." + field.name + " = " + text;
  return true;
}

bool Console::DoBrowse(const Step& step, host::Status* s) {
  View* view = Find(step.args[0], step.line);
  if (view == nullptr) return false;
  std::string filter;
  if (host::core::Utf8ToCp1252(step.args[1], &filter) != 0)
    return Fail(step.line, "the filter is not valid UTF-8");
  QmRequest r{};
  r.operation = QM_OP_BROWSE;
  r.ptr[0] = filter.data();  // zero-terminated by std::string
  r.word4 = step.ascending ? 1 : 0;
  *s = Send(*view, r);
  return true;
}
