// The window tests' X server session: the support library's, under its old name.
#pragma once

#include "support/X11Session.h"
