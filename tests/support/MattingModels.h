#pragma once

#include <QString>

namespace Tamrix::Test {

// Writes the stand-in background-removal models (tests/support/make_matting_models.py)
// into folder; false when the generator failed.
bool MakeMattingModels(const QString& folder);

} // namespace Tamrix::Test
