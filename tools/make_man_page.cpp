// Writes the man page from its template and the program's own table of commands, so that a command
// added to the table is in the page without anyone editing it.
#include "commands/ManPage.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: make_man_page TEMPLATE VERSION DATE OUT\n");
        return EXIT_FAILURE;
    }
    QFile in(arguments[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_man_page: cannot read %s\n", qPrintable(arguments[1]));
        return EXIT_FAILURE;
    }
    const QString page = Commands::manPage(QString::fromUtf8(in.readAll()), arguments[2], arguments[3]);
    QSaveFile out(arguments[4]);
    if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "make_man_page: cannot write %s\n", qPrintable(arguments[4]));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
