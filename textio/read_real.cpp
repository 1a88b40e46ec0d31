#include <optional>

#include "ioerror.h"
#include "numtoken.h"
#include "oserror.h"
#include "read.h"
#include "token.h"

namespace textio {

namespace {

// One real token converted by `parse`; 0 when there is none, and 0 with 106
// when it does not convert.
template <class Value, class Parse>
Value ReadRealToken(TextFile& f, Parse parse) {
  Token t;
  if (!TakeToken(f, kRealTokenMax, t)) return {};
  std::optional<Value> v = parse(t.view());
  if (!v) {
    SetIoError(kErrorInvalidNumber);
    return {};
  }
  return *v;
}

}  // namespace

Real6 ReadReal(TextFile& f) { return ReadRealToken<Real6>(f, ParseRealTokenReal6); }

Extended ReadRealExtended(TextFile& f) {
  return ReadRealToken<Extended>(f, ParseRealTokenExtended);
}

}  // namespace textio
