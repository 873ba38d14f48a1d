// A back end that reaches into another back end: the layering check must refuse it.
#include "platform/window/Window.h"
