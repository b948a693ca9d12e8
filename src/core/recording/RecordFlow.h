#pragma once

// The flow moved up to the services; this name stays until its last users
// include the new place.
#include "services/recording/RecordFlow.h"

namespace Ostrane::Core {
using Services::RecordFlow;
}
