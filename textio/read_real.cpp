#include "ioerror.h"
#include "numtoken.h"
#include "oserror.h"
#include "read.h"
#include "token.h"

namespace textio {

Real6 ReadReal(TextFile& f) {
  Token t;
  if (!TakeToken(f, kRealTokenMax, t)) return {};
  std::optional<Real6> v = ParseRealTokenReal6(t.view());
  if (!v) {
    SetIoError(kErrorInvalidNumber);
    return {};
  }
  return *v;
}

Extended ReadRealExtended(TextFile& f) {
  Token t;
  if (!TakeToken(f, kRealTokenMax, t)) return {};
  std::optional<Extended> v = ParseRealTokenExtended(t.view());
  if (!v) {
    SetIoError(kErrorInvalidNumber);
    return {};
  }
  return *v;
}

}  // namespace textio
