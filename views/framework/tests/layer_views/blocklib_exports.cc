// The field block exports of a test library.
#include "framework/blocklib.h"

QM_BLOCKLIB_EXPORTS
