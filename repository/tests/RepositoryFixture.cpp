/*
 * Before each test, seeds a fresh fixture docbase and a new foncDocBase; after it, releases the
 * foncDocBase before the fixture it relies on.
 */
#include "RepositoryFixture.h"

namespace tolvane::testing {

void RepositoryTest::SetUp() {
  fixture_ = std::make_unique<FixtureDocbase>(kDocbase, std::vector<std::filesystem::path>{TOLVANE_REPOSITORY_FIXTURE});
  dir_ = fixture_->directory();
  owner_ = &fixture_->owner();
  docbase_ = std::make_unique<foncDocBase>(messages_);
}

void RepositoryTest::TearDown() {
  docbase_.reset();
  fixture_.reset();
}

}  // namespace tolvane::testing
