/*
 * Gives every caller the same notifier, built on first use.
 */
#include "data/RecordsWritten.h"

namespace RecordsWritten {

Notifier& notifier()
{
    static Notifier told;
    return told;
}

} // namespace RecordsWritten
