// Turns DQL text into a parse tree, and only that: no type or attribute is looked up here.
#pragma once

#include <memory>
#include <string>

#include "dql/Ast.h"

namespace docbase::dql {

// Throws DFCLib::Error "[DQL_E_SYNTAX] near "<token>" at column N" on bad input.
std::shared_ptr<const Statement> parse(const std::string& text);

}  // namespace docbase::dql
