#include "statement_syntax.h"

#include <cstring>

namespace qm::matching::statements {
namespace {

bool IsBreak(int c) { return c == '\r' || c == '\n'; }

}  // namespace

bool StatementScanner::Fill() {
  if (source_done_ || !failed_.empty()) return false;
  size_ = source_.Read(buffer_, sizeof buffer_);
  at_ = 0;
  if (size_ == 0) {
    source_done_ = true;
    return false;
  }
  total_ += size_;
  if (total_ > limit_) {
    failed_ = "The statement file is larger than " + std::to_string(limit_) + " bytes.";
  } else if (std::memchr(buffer_, 0, size_) != nullptr) {
    // Text files hold no zero byte: a file that does is not a statement
    // file, and reading on would treat the byte as an end of text.
    failed_ = "The statement file holds a zero byte: it is not a text file.";
  }
  if (!failed_.empty()) {
    size_ = 0;
    return false;
  }
  return true;
}

int StatementScanner::Peek() {
  if (at_ >= size_ && !Fill()) return -1;
  return buffer_[at_];
}

void StatementScanner::ConsumeLineBreaks() {
  line_ended_ = true;
  while (IsBreak(Peek())) Take();
}

void StatementScanner::ReadLine(std::string* line, bool ofx_line_mode) {
  line->clear();
  line_ended_ = false;
  at_end_ = false;
  while (IsBreak(Peek())) Take();
  int c = Peek();
  if (c < 0) {
    at_end_ = true;
    return;
  }
  if (ofx_line_mode)
    while (c == ' ' || c == '\t') {
      Take();
      c = Peek();
    }
  while (c >= 0 && static_cast<int>(line->size()) < kMaxLine) {
    if (IsBreak(c)) {
      ConsumeLineBreaks();
      return;
    }
    if (ofx_line_mode && c == '<' && !line->empty()) return;
    line->push_back(static_cast<char>(c));
    Take();
    c = Peek();
  }
  if (c >= 0 && IsBreak(c)) ConsumeLineBreaks();
}

bool StatementScanner::ReadField(std::string* field, bool first) {
  field->clear();
  at_end_ = false;
  if (first)
    while (IsBreak(Peek())) Take();
  int c = Peek();
  if (c < 0) {
    at_end_ = true;
    return false;
  }
  if (c == '"') {
    Take();
    while ((c = Peek()) >= 0 && c != '"') {
      if (static_cast<int>(field->size()) < kMaxField) field->push_back(static_cast<char>(c));
      Take();
    }
    if (c == '"') {
      Take();
      const int after = Peek();
      if (after >= 0) {
        Take();
        if (IsBreak(after)) ConsumeLineBreaks();
      }
    }
  } else {
    while ((c = Peek()) >= 0) {
      if (IsBreak(c)) {
        Take();
        ConsumeLineBreaks();
        break;
      }
      Take();
      if (c == ',' || c == '\t') break;
      if (c == '\'') continue;
      if (static_cast<int>(field->size()) < kMaxField) field->push_back(static_cast<char>(c));
    }
  }
  const std::size_t lead = field->find_first_not_of(' ');
  field->erase(0, lead == std::string::npos ? field->size() : lead);
  if (static_cast<int>(field->size()) > kFieldKept) field->resize(kFieldKept);
  return true;
}

}  // namespace qm::matching::statements
