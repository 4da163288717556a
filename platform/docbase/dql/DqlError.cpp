#include "dql/DqlError.h"

namespace docbase::dql {

DqlError::DqlError(std::string code, std::string message, int column)
    : DFCLib::Error("[" + code + "] " + message + " at column " + std::to_string(column)),
      code_(std::move(code)),
      message_(std::move(message)),
      column_(column) {}

void fail(const std::string& code, const std::string& message, int column) {
  throw DqlError(code, message, column);
}

}  // namespace docbase::dql
