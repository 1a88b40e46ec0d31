#include "runtime.h"

namespace textio {

RuntimeState& Runtime() {
  static RuntimeState state;
  return state;
}

}  // namespace textio
