// The consistency of a docbase, checked from its store alone: what the engine's rules promise
// and a damaged file, a bug or a hand-edit could break. Reads only.
#pragma once

#include <string>
#include <vector>

namespace docbase {

class Connection;

struct Finding {
  // store, catalogue, rows, position, path, link, acl, orphan-acl, sequence
  std::string kind;
  std::string detail;
};

// Every finding, in the order above; none for a sound docbase.
std::vector<Finding> checkDocbase(Connection& db);

}  // namespace docbase
