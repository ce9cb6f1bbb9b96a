#include "AppWindows.h"

namespace appwindows {

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace appwindows
