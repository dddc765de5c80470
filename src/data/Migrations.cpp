#include "data/Migrations.h"

#include "data/LookAlikes.h"
#include "data/Trash.h"
#include "data/WordIndex.h"

#include <cstdio>

const std::vector<Migrations::Migration>& Migrations::all()
{
    static const std::vector<Migration> steps = {
        // The browse list shows serial numbers and names by state and city: an index that holds
        // them serves it without reading the table. It starts with the columns of the index it
        // replaces, so it serves that one's queries as well.
        {1, QStringLiteral("an index for listing a state's records"),
            {QStringLiteral("CREATE INDEX MstReco_Browse ON MstReco (State, City, Id, Nm)"),
                QStringLiteral("DROP INDEX IF EXISTS MstReco_StateCity")},
            true},
        // The Entry window suggests cities and states whatever the letter case typed or stored:
        // its walk over the distinct values needs them in letter order, case variants side by side.
        {2, QStringLiteral("indexes for suggesting cities and states in any letter case"),
            {QStringLiteral("CREATE INDEX MstReco_CityAnyCase ON MstReco (City COLLATE NOCASE, City COLLATE BINARY)"),
                QStringLiteral(
                    "CREATE INDEX MstReco_StateAnyCase ON MstReco (State COLLATE NOCASE, State COLLATE BINARY)")},
            true},
        // The Find window finds a record by the beginnings of its words, as the operator types.
        {3, QStringLiteral("an index of the records' words, for finding them as you type"), WordIndex::creation(),
            true},
        // The Lists window orders the salutations. The order lives beside MstInit, whose columns
        // other programs fill by position; a salutation without a place comes last, by its number.
        // The first order is the one the rows were read in until now. A step run again keeps the
        // order it finds.
        {4, QStringLiteral("the order of the salutations"),
            {QStringLiteral(
                 "CREATE TABLE IF NOT EXISTS MstInitOrder (InitId INTEGER PRIMARY KEY, Position INTEGER NOT NULL)"),
                QStringLiteral("INSERT INTO MstInitOrder (InitId, Position)"
                               " SELECT InitId, MIN(rowid) FROM MstInit WHERE InitId IS NOT NULL GROUP BY InitId"
                               " ON CONFLICT (InitId) DO NOTHING")},
            true, {QStringLiteral("CREATE TEMP TABLE MstInitOrder (InitId INTEGER PRIMARY KEY, Position INTEGER)")}},
        // Deleted records wait in a trash of their own; a record that looks like one stored is found
        // at save by its folded name and city, or its mobile, each one indexed lookup.
        {5, QStringLiteral("the trash, and indexes for finding records that look the same"),
            LookAlikes::creation() + Trash::creation(), true},
        // A vCard's UID must stay the same across exports of one directory and differ from another
        // directory's: the file carries an identity of its own, drawn at random once.
        {6, QStringLiteral("an identity of the directory, for the cards it exports"),
            {QStringLiteral("CREATE TABLE MstDirectory (Uid TEXT NOT NULL)"),
                QStringLiteral("INSERT INTO MstDirectory (Uid) VALUES (lower(hex(randomblob(16))))")},
            true},
    };
    return steps;
}

int Migrations::latest()
{
    return all().empty() ? 0 : all().back().version;
}

void Migrations::StandardErrorObserver::starting(int step, int steps, const QString& what)
{
    std::fprintf(stderr, "kalvora: upgrading the directory file, step %d of %d: %s\n", step, steps, qPrintable(what));
}
