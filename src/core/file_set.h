#pragma once
// Safe writes of one or several files now live with the rest of the data
// store; this name is kept for the callers that include it.
#include "core/storage/file_set.h"
