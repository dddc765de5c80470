#pragma once

#include <QObject>

// Records written other than by the windows' own saves (an import, a restore), told to the
// windows that show the newest record and lists made of the records.
namespace RecordsWritten {

// Tells each such write once it is committed, from whichever thread wrote it.
class Notifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void written();
};
Notifier& notifier();

} // namespace RecordsWritten
