#include "model/runtime/TROSerializer.h"

namespace model {

// Out of line so that the vtable is emitted in one place.
TROSerializer::~TROSerializer() = default;

} // namespace model
