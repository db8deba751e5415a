// Process exit: the window closed first, then the process ends.
#include <cstdlib>

#include "win32/win32_backend.h"

namespace backend {

void exit_process(int status) {
    video_close();
    std::exit(status);
}

}  // namespace backend
