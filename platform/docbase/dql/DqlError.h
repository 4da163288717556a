// The error of a DQL statement: a code, what went wrong, and the column (in characters) where.
// A DFCLib::Error, so that callers of the client interface catch it like any other.
#pragma once

#include <string>

#include "dfc/Error.h"

namespace docbase::dql {

class DqlError : public DFCLib::Error {
 public:
  DqlError(std::string code, std::string message, int column);
  const std::string& code() const noexcept { return code_; }
  const std::string& message() const noexcept { return message_; }
  int column() const noexcept { return column_; }
  // The same error found at another column.
  DqlError movedTo(int column) const { return DqlError(code_, message_, column); }

 private:
  std::string code_;
  std::string message_;
  int column_;
};

[[noreturn]] void fail(const std::string& code, const std::string& message, int column);

}  // namespace docbase::dql
