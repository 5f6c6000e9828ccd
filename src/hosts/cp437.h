// The code page lives with the PC (its DOS names are spelt through it too); the hosts
// reach it under its old name.
#pragma once

#include "platform/cp437.h"
