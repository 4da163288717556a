// The rows a statement produced, with the names of its columns; read as DFCLib rows.
// Owned by the collection that hands the rows out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dfc/Collection.h"
#include "storage/SqlValue.h"

namespace docbase::dql {

struct ResultSet {
  std::vector<std::string> names;
  // A column that carries all values of a repeating attribute, joined by character 31.
  std::vector<bool> aggregated;
  std::vector<bool> repeating;
  std::vector<SqlRow> rows;
};

std::unique_ptr<DFCLib::Collection> makeCollection(ResultSet result);

// The separator of the values of an aggregated column.
constexpr char kValueSeparator = '\x1f';

}  // namespace docbase::dql
