#include "screens/presentation/presentation.h"

namespace courseware {
void registerPresentationKinds(stage::Registry&) {}
}  // namespace courseware
