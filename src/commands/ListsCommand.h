#pragma once

#include "commands/Command.h"

// kalvora lists [--csv] | --import FILE.csv: the salutations, categories and sub-categories the
// windows choose from, printed, or added from a file under the Lists window's rules.
class ListsCommand : public Command {
public:
    ListsCommand();

protected:
    int execute(const QCommandLineParser& parser, Streams& streams) const override;

private:
    int print(Streams& streams, bool csv) const;
    int import(Streams& streams, const QString& file) const;
};
