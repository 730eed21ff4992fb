/*
 * Looks for a part number in an area's accepted list, front entry alone when ordered.
 */
#include "Config/SuccessArea.h"

#include <algorithm>

bool SuccessArea::wants(int32_t number) const {
    if (ordered) {
        return !acceptedItems.empty() && acceptedItems.front() == number;
    }
    return std::find(acceptedItems.begin(), acceptedItems.end(), number) != acceptedItems.end();
}
