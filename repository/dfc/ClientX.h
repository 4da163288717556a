// The client factory: the starting point for every repository operation. Holds no state of its own;
// make one wherever needed with DFCLib::newClientX().
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dfc/CopyOperation.h"
#include "dfc/FormatRecognizer.h"
#include "dfc/Id.h"
#include "dfc/LocalClient.h"
#include "dfc/LoginInfo.h"
#include "dfc/Query.h"
#include "dfc/Session.h"
#include "dfc/Time.h"

namespace DFCLib {

class ClientX {
 public:
  virtual ~ClientX() = default;
  virtual LocalClient& getLocalClient() = 0;
  virtual std::unique_ptr<Query> getQuery() = 0;
  LoginInfo getLoginInfo() const { return LoginInfo(); }
  Id getId(std::string_view text) const { return Id(text); }
  Time getTime(std::string_view text, std::string_view pattern) const { return Time::parse(text, pattern); }
  virtual std::unique_ptr<FormatRecognizer> getFormatRecognizer(Session& session, const std::string& localPath,
                                                                std::string_view formatHint) = 0;
  virtual std::unique_ptr<CopyOperation> getCopyOperation(Session& session) = 0;
};

}  // namespace DFCLib
