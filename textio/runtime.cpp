#include "runtime.h"

namespace textio {

namespace {
// At namespace scope, so reaching it needs no guard. Not constinit: clang 14
// cannot constant-initialize the std::string of libstdc++ 12.
RuntimeState state;
}  // namespace

RuntimeState& Runtime() { return state; }

}  // namespace textio
