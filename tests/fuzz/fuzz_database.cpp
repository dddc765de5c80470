// A damaged database file: the record layer reports it as an error, never crashes on it.
#include "data/Connection.h"
#include "data/Find.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;

void readAll(Connection& connection, const Query& query)
{
    try {
        Recordset rows = connection.execute(query);
        for (; !rows.eof(); rows.moveNext()) {
            for (int i = 0; i < rows.fieldCount(); ++i)
                rows.value(i).toString();
        }
    } catch (const RecordError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's SQL plugins need an application object; it lives as long as the process, and the
    // process ends without tearing it down.
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    Q_UNUSED(argc);
    static QCoreApplication* app = new QCoreApplication(appArgc, appArgv);
    Q_UNUSED(app);
    folder = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("Kalvora.db"));
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Connection connection;
    try {
        connection.open(path);
    } catch (const RecordError&) {
        return 0;
    }
    // What the windows read first, and a write.
    readAll(connection, Queries::newestRecord());
    readAll(connection, Queries::latinSalutations());
    readAll(connection, Queries::states());
    readAll(connection, Queries::categories());
    readAll(connection, Queries::citySuggestions(QStringLiteral("A")));
    readAll(connection, Queries::recordsOf(QStringLiteral("UP"), QString()));
    try {
        Find::run(connection, {QStringLiteral("A"), QStringLiteral("7")});
    } catch (const RecordError&) {
    }
    try {
        Recordset add = connection.execute(Queries::appendRecord());
        add.addNew();
        add.setValue(QStringLiteral("Id"), 7);
        add.setValue(QStringLiteral("Nm"), QStringLiteral("N "));
        add.update();
    } catch (const RecordError&) {
    }
    return 0;
}
