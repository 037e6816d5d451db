// Placeholder definitions; replaced by the real ones.
#include "platform/error_numbers.h"
#include <type_traits>

int errorNumberForErrno(int) { return 0; }
