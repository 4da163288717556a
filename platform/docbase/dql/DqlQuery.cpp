#include "dql/DqlQuery.h"

#include "dfc/Error.h"

namespace docbase {
namespace {

class DqlQuery final : public DFCLib::Query {
 public:
  void setDQL(std::string_view dql) override { dql_ = dql; }
  std::string getDQL() const override { return dql_; }
  std::unique_ptr<DFCLib::Collection> execute(DFCLib::Session&, int) override {
    throw DFCLib::Error("this docbase does not run DQL statements yet: '" + dql_ + "'");
  }

 private:
  std::string dql_;
};

}  // namespace

std::unique_ptr<DFCLib::Query> newDqlQuery() { return std::make_unique<DqlQuery>(); }

}  // namespace docbase
