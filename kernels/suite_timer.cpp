// The suite's clock and its progress helper.

#include "kernels/suite_internal.h"
#include "platform/platform.h"

namespace SUITE_NAMESPACE {

double suite_timer() {
    return static_cast<double>(platform::tick_milliseconds()) / 1000.0;
}

void invoke_progress_hook(const kernel_progress_hook* hook, int kernel, int pass) {
    if (hook != nullptr && hook->function != nullptr) {
        hook->function(hook->user_data, kernel, pass);
    }
}

} // namespace SUITE_NAMESPACE
