#pragma once

// The outline lives with the theme painters, which draw menus with it.
#include "themes/ContinuousCorners.h"
