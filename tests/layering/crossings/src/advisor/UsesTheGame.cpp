// The advisor reaching into the game: the layering check must refuse it.
#include "game/Game.h"
