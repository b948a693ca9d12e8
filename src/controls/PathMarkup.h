#pragma once

// The markup reader lives with the theme resources, which parse geometry keys.
#include "themes/PathMarkup.h"
